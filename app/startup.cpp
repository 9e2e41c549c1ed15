// Start-up in its fixed order, and the exit routine.
#include "app/startup.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/menu.h"
#include "app/race.h"
#include "app/window.h"
#include "audio/audio_system.h"
#include "physics/glider.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/shader.h"
#include "platform/win32/win32.h"

uint32_t shaderProgram = 0;
KFbxSdkManager* fbxManager = nullptr;
uint32_t laserTexture = 0;
int32_t* fontLarge = nullptr;
int32_t* fontMedium = nullptr;
int32_t* fontSmall = nullptr;

Model* trackPhysicsModel = nullptr;
Model* trackRenderModel = nullptr;
Model* trackPositionModel = nullptr;
Model* cubeModel = nullptr;
Model* columnsModel = nullptr;
Model* skyModel = nullptr;
Model* terrainModel = nullptr;
Model* antigravSphereModel = nullptr;
Model* antigravRing1Model = nullptr;
Model* antigravRing2Model = nullptr;
Model* antigravRing3Model = nullptr;

Model* models[kMaxModels] = {};
int32_t modelCount = 0;

NxActor* trackActor = nullptr;
float trackMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float* trackPositions = nullptr;

void appendModel(Model* model) {
  if (modelCount < kMaxModels) models[modelCount++] = model;
}

void onExit() { releasePhysicsWorld(); }

namespace {

// One bitmap font: 96 display lists for the characters 32..127 on the game window.
int32_t* makeFont(int height, int weight) {
  auto* cell = new int32_t(static_cast<int32_t>(glGenLists(96)));
  HFONT font = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           FF_DONTCARE | DEFAULT_PITCH, "Tahoma");
  HGDIOBJ previous = SelectObject(gameWindowDC, font);
  wglUseFontBitmapsA(gameWindowDC, 32, 96, static_cast<DWORD>(*cell));
  SelectObject(gameWindowDC, previous);
  DeleteObject(font);
  return cell;
}

void createWorld() {
  auto* world = new PhysicsWorld;
  world->sdk = nullptr;
  world->scene = nullptr;
  world->gravity = Vector3{0.0f, -19.8f, 0.0f};
  world->frameSeconds = 1.0f / 60.0f;
  createPhysicsWorld(world);
  physicsWorld = world;
}

}  // namespace

int runGame(int* argc, char** argv) {
  ilInit();
  iluInit();
  ilutInit();
  std::cout << "INITIALIZING VELOTREX ..." << std::endl;
  std::cout << "-------------------------" << std::endl;

  initWindow(argc, argv);

  const GLenum glewResult = glewInit();
  if (glewResult != GLEW_OK) {
    std::cerr << "GLEW Error: " << glewGetErrorString(glewResult);
    std::exit(1);
  }

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  shaderProgram = loadShaderProgram();
  initLights();

  initAudioSystem();

  menu = createMenu(new Menu);
  menu->onSelect = onMenuSelect;

  fontLarge = makeFont(-300, FW_BOLD);
  fontMedium = makeFont(-60, FW_BOLD);
  fontSmall = makeFont(-20, FW_DONTCARE);

  createWorld();
  glider = createGlider(new Glider, Vector3{200.0f, 52.0f, -100.0f},
                        Vector3{0.0f, 1.6584072f, 0.0f});
  appendModel(glider->model);

  std::cout << "\nFINISHED! Enjoy ...\n" << std::endl;
  playNextTrack(audioSystem);

  stepPhysics(false);
  clearLapTimes();
  glutMainLoop();
  return 0;
}
