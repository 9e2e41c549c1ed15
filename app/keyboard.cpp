// Keyboard callbacks: the held-key table, the one-shot commands and option toggles on
// key release, and the held-key step of each running frame.
#include "app/keyboard.h"

#include <GL/glew.h>

#include "app/menu.h"
#include "app/options.h"
#include "app/race.h"
#include "app/startup.h"
#include "audio/audio_system.h"
#include "models/model.h"
#include "physics/actors.h"
#include "physics/glider.h"
#include "physics/glider_control.h"
#include "physics/physics_world.h"
#include "platform/physics/nx_physics.h"
#include "render/camera.h"

uint8_t keyState[256] = {};
bool upKeyHeld = false;
bool downKeyHeld = false;
bool leftKeyHeld = false;
bool rightKeyHeld = false;
int32_t laserCount = 0;
NxActor* laserActors[kLaserSlots] = {};

namespace {

constexpr unsigned char kKeyEsc = 27;
constexpr unsigned char kKeySpace = 32;
constexpr int kKeyF2 = 2, kKeyF3 = 3, kKeyF4 = 4, kKeyF5 = 5, kKeyF6 = 6, kKeyF9 = 9;
constexpr int kKeyLeft = 100, kKeyUp = 101, kKeyRight = 102, kKeyDown = 103;

const char* const kFilterMessages[] = {"Texture filtering: ANISOTROPIC",
                                       "Texture filtering: NEAREST NEIGHBOUR"};
const char* const kMipMapMessages[] = {"Mip mapping: LINEAR", "Mip mapping: NEAREST NEIGHBOUR",
                                       "Mip mapping: OFF"};
const char* const kRenderModeMessages[] = {"Render mode: VBO", "Render mode: Vertex arrays",
                                           "Render mode: Immediate mode",
                                           "Render mode: Display Lists"};

// The special keys of the classic GLUT set: F1..F12 and the arrow and navigation block.
// freeglut also reports Num Lock, Delete, Shift, Ctrl, Alt and Super (109..119), whose
// codes would alias the held letters p..w: Alt would reset the glider every frame and
// right Ctrl would brake. Those never reach the table.
bool isGameSpecialKey(int key) { return (key >= 1 && key <= 12) || (key >= 100 && key <= 108); }

bool menuShown() { return menu != nullptr && menu->visible; }

void setStatus(const char* text) {
  statusMessage = text;
  statusMessageVisible = true;
}

void toggle(bool& flag, const char* onText, const char* offText) {
  flag = !flag;
  setStatus(flag ? onText : offText);
}

// The laser loop plays silently from start-up; the fire key only turns it up and down.
void setLaserVolume(float volume) {
  if (audioSystem != nullptr && audioSystem->laserChannel != nullptr) {
    audioSystem->laserChannel->setVolume(volume);
  }
}

void selectCamera(int32_t mode, float followDivisor, float airVolume) {
  cameraMode = mode;
  cameraFollowDivisor = followDivisor;
  setAirVolume(airVolume);
}

void resetLookDirection() { lookDirection = Vector3{0.0f, 0.0f, -1.0f}; }

// Camera keys 1..5: the cockpit-near modes 1 and 2 keep the look direction and play the
// air louder; the chase modes 3..5 look ahead again.
void cameraKey(unsigned char key) {
  if (key == '1' || key == '2') {
    selectCamera(key - '0', 2.0f, 1.0f);
    return;
  }
  resetLookDirection();
  selectCamera(key - '0', key == '5' ? 4.0f : 2.0f, 0.6f);
}

// Key l may come while a physics step runs; the engine queues the releases and
// creations and applies them when the frame collects the step.
void rebuildPyramids() {
  buildBoxPyramid(pyramidBase1, pyramidActors1);
  buildBoxPyramid(pyramidBase2, pyramidActors2);
}

void characterCommand(unsigned char key) {
  switch (key) {
    case kKeyEsc:
    case 'p': togglePause(); break;
    case kKeySpace: setLaserVolume(0.0f); break;
    case '0': playNextTrack(audioSystem); break;
    case '9': toggleMusicPause(); break;
    case '1': case '2': case '3': case '4': case '5': cameraKey(key); break;
    case 'r': resetLookDirection(); break;
    case 'b': toggle(shadingEnabled, "Shading - ON", "Shading - OFF"); break;
    case 'c': toggle(normalMappingEnabled, "Normal mapping - ON", "Normal mapping - OFF"); break;
    case 'x':
      toggle(parallaxMappingEnabled, "Parallax mapping - ON", "Parallax mapping - OFF");
      break;
    case 'y':
      toggle(diffuseMappingEnabled, "Diffuse mapping - ON", "Diffuse mapping - OFF");
      break;
    case 'v': glossEnabled = !glossEnabled; break;
    case 'm': motionBlurEnabled = !motionBlurEnabled; break;
    case 'u': fixedTimeStep = !fixedTimeStep; break;
    case 'z': physicsDebugDraw = !physicsDebugDraw; break;
    case 'l': rebuildPyramids(); break;
    default: break;
  }
}

// The render options reach the drawing only through the listed models.
void copyRenderOptions() {
  for (int32_t i = 0; i < modelCount; ++i) {
    Model* model = models[i];
    if (model == nullptr) continue;
    model->filterMode = textureFilterMode;
    model->mipMode = mipMapMode;
    model->renderMode = static_cast<RenderMode>(currentRenderMode);
  }
}

void toggleWireframe() {
  toggle(wireframeEnabled, "Wireframe mode - ON", "Wireframe mode - OFF");
  glPolygonMode(GL_FRONT_AND_BACK, wireframeEnabled ? GL_LINE : GL_FILL);
}

void specialCommand(int key) {
  switch (key) {
    case kKeyF2: showFps = !showFps; break;
    case kKeyF3: toggleWireframe(); break;
    case kKeyF4:
      textureFilterMode = (textureFilterMode + 1) % 2;
      setStatus(kFilterMessages[textureFilterMode]);
      copyRenderOptions();
      break;
    case kKeyF5:
      mipMapMode = (mipMapMode + 1) % 3;
      setStatus(kMipMapMessages[mipMapMode]);
      copyRenderOptions();
      break;
    case kKeyF6:
      currentRenderMode = (currentRenderMode + 1) % 4;
      setStatus(kRenderModeMessages[currentRenderMode]);
      copyRenderOptions();
      break;
    case kKeyF9: toggle(alphaBlendingEnabled, "Alpha blending - ON", "Alpha blending - OFF"); break;
    case kKeyLeft: leftKeyHeld = false; break;
    case kKeyUp: upKeyHeld = false; break;
    case kKeyRight: rightKeyHeld = false; break;
    case kKeyDown: downKeyHeld = false; break;
    default: break;
  }
}

// Step 1 of the held keys: the letters, in ascending code order (so w beats s and d
// beats a), ignored while the menu shows.
void heldLetter(int code) {
  switch (code) {
    case kKeySpace: fireLaserSphere(); break;
    case 'a': glider->steerTarget = glider->minSteer; break;
    case 'd': glider->steerTarget = glider->maxSteer; break;
    case 's': glider->thrustTarget = glider->minThrust; break;
    case 't': resetGlider(glider, getRespawnPose(glider)); break;
    case 'w': glider->thrustTarget = glider->maxThrust; break;
    default: break;
  }
}

}  // namespace

void onKeyDown(unsigned char key, int, int) {
  keyState[key] = 1;
  if (handleMenuKey(key)) return;
  if (key == kKeySpace) setLaserVolume(1.0f);
}

void onKeyUp(unsigned char key, int, int) {
  keyState[key] = 0;
  if (menuShown()) return;
  characterCommand(key);
}

void onSpecialDown(int key, int, int) {
  if (!isGameSpecialKey(key)) return;
  keyState[key] = 1;
  if (handleMenuKey(key)) return;
  if (key == kKeyLeft) leftKeyHeld = true;
  if (key == kKeyUp) upKeyHeld = true;
  if (key == kKeyRight) rightKeyHeld = true;
  if (key == kKeyDown) downKeyHeld = true;
}

void onSpecialUp(int key, int, int) {
  if (!isGameSpecialKey(key)) return;
  keyState[key] = 0;
  specialCommand(key);
}

void processHeldKeys() {
  if (glider == nullptr) return;
  if (!menuShown()) {
    for (int code = 0; code < 256; ++code) {
      if (keyState[code] == 1) heldLetter(code);
    }
  }
  if (upKeyHeld) glider->thrustTarget = glider->maxThrust;
  if (downKeyHeld) glider->thrustTarget = glider->minThrust;
  if (leftKeyHeld) glider->steerTarget = glider->minSteer;
  if (rightKeyHeld) glider->steerTarget = glider->maxSteer;
}

void fireLaserSphere() {
  // Unsigned, so the slot stays inside the ring whatever the count.
  const uint32_t slot = static_cast<uint32_t>(laserCount) % kLaserSlots;
  NxActor*& actor = laserActors[slot];
  if (actor != nullptr && physicsWorld != nullptr && physicsWorld->scene != nullptr) {
    physicsWorld->scene->releaseActor(*actor);
  }
  actor = createSphereActor(1.0f, 10.0f);
  if (actor != nullptr) {
    const double speed = glider != nullptr ? glider->speed : 1.0;
    const auto v = static_cast<float>(speed * 3.0 + 200.0);
    actor->setLinearVelocity(NxVec3(gliderForward.x * v, gliderForward.y * v, gliderForward.z * v));
  }
  laserCount += 1;
}
