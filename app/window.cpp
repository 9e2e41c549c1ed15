// The window, its callbacks and the frame driver.
#include "app/window.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "app/frame_math.h"
#include "app/hud.h"
#include "app/key_repeat.h"
#include "app/keyboard.h"
#include "app/menu.h"
#include "app/mouse.h"
#include "app/race.h"
#include "app/options.h"
#include "app/startup.h"
#include "audio/audio_system.h"
#include "physics/glider.h"
#include "physics/glider_control.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/scene.h"
#include "platform/win32/win32.h"

void* gameWindowDC = nullptr;
int32_t windowWidth = 0;
int32_t windowHeight = 0;
float aspectRatio = 1.0f;
int32_t frameCount = 0;
int32_t framesPerSecond = 0;
uint32_t fpsWindowStart = initFpsClock();

uint32_t initFpsClock() {
  fpsWindowStart = timeGetTime();
  return fpsWindowStart;
}

namespace {

void openGameWindow() {
  glutGameModeString("1024x768:32@60");
  glutInitWindowPosition(200, 200);
  glutInitWindowSize(1024, 768);
  if (glutEnterGameMode() != 0) return;
  // Many X servers (Xvfb among them) cannot switch video modes; freeglut then opens no
  // window at all. An ordinary window made full screen serves instead: it takes the
  // screen's own size, not 1024 x 768.
  std::fprintf(stderr, "Game mode unavailable; using a full-screen window instead.\n");
  // Without a window manager freeglut's full-screen move is taken relative to the initial
  // position, so start the window at the origin.
  glutInitWindowPosition(0, 0);
  glutCreateWindow("Velotrex");
  glutFullScreen();
}

// Frame step 1: at most one pending GL error per frame.
void reportGlError() {
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    std::fprintf(stderr, "GL Error: %s\n", reinterpret_cast<const char*>(gluErrorString(error)));
    std::fflush(stderr);
  }
}

// Frame step 3: the air sound's pitch follows the glider's speed.
void setAirPitch() {
  if (audioSystem == nullptr || audioSystem->airChannel == nullptr) return;
  audioSystem->airChannel->setFrequency(airFrequency(glider != nullptr ? glider->speed : 1.0f));
}

// Frame step 4: the glider's nudge through the sound barrier.
void supersonicPush() {
  if (glider == nullptr || !inSupersonicBand(glider->speed)) return;
  playSupersonicSound();
  applyScaledForce(glider->actor, physicsWorld, Vector3{1.0f, 0.0f, 0.0f}, 5000.0f, 1);
}

// Frame step 5: the one-second window.
void oneSecondTick(uint32_t now) {
  if (!oneSecondTickDue(now, fpsWindowStart)) return;
  framesPerSecond = frameCount;
  frameCount = 0;
  fpsWindowStart = now;
  advanceCountdown();
}

// Frame step 6, only with a physics scene.
void physicsFrame() {
  if (physicsWorld == nullptr || physicsWorld->scene == nullptr) return;
  if (!paused) {
    waitForPhysicsStep(physicsWorld);
    updateGlider();
    processHeldKeys();
  }
  stepPhysics(paused);
  updateCamera();
}

// Frame step 8: keep g of the previous image, blend in 1 - g of this one.
void motionBlur() {
  if (!motionBlurEnabled) return;
  const float g = motionBlurWeight(glider != nullptr ? glider->speed : 1.0f);
  glAccum(GL_MULT, g);
  glAccum(GL_ACCUM, 1.0f - g);
  glAccum(GL_RETURN, 1.0f);
}

// An X server reports each repeat of a held key as a release and a press; on the
// keyboard the game was made for, a held key repeats only its press. Where the server
// cannot be asked to do so, the repeat's release stops here.
void keyUpOnceReleased(unsigned char key, int x, int y) {
  if (!isRepeatRelease()) onKeyUp(key, x, y);
}

void specialUpOnceReleased(int key, int x, int y) {
  if (!isRepeatRelease()) onSpecialUp(key, x, y);
}

}  // namespace

void initWindow(int* argc, char** argv) {
  glutInit(argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ACCUM);
  openGameWindow();
  gameWindowDC = GetDC(FindWindowA("GLUT", nullptr));
  initKeyRepeat();

  glutDisplayFunc(onDisplay);
  glutReshapeFunc(onReshape);
  glutIdleFunc(onIdle);
  glutKeyboardFunc(onKeyDown);
  glutKeyboardUpFunc(keyUpOnceReleased);
  glutSpecialFunc(onSpecialDown);
  glutSpecialUpFunc(specialUpOnceReleased);
  glutMouseFunc(onMouse);
  glutMotionFunc(onMotion);
  glutPassiveMotionFunc(onPassiveMotion);

  std::atexit(onExit);
  onMotion(0, 0);
}

void onDisplay() {
  reportGlError();
  const uint32_t now = timeGetTime();
  updateLapClock(now);
  setAirPitch();
  frameCount += 1;
  supersonicPush();
  oneSecondTick(now);
  physicsFrame();
  applyCameraView();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawScene();
  motionBlur();
  drawHud();
  drawMenu();
  glFlush();
  glutSwapBuffers();
}

void onReshape(int width, int height) {
  glClearAccum(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_ACCUM_BUFFER_BIT);
  glViewport(0, 0, width, height);
  windowWidth = width;
  windowHeight = height;
  aspectRatio = aspectFor(width, height);
}

void onIdle() {
  // No title has played yet when the play-list is empty; that counts as not playing.
  bool playing = false;
  if (audioSystem != nullptr && audioSystem->musicChannel != nullptr) {
    audioSystem->musicChannel->isPlaying(&playing);
  }
  if (!playing && audioSystem != nullptr) playNextTrack(audioSystem);
  glutPostRedisplay();
}
