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
#include "models/model.h"
#include "models/model_load.h"
#include "models/texture.h"
#include "physics/actors.h"
#include "physics/nx_pose.h"
#include "physics/glider.h"
#include "physics/physics_world.h"
#include "physics/track.h"
#include "physics/user_data.h"
#include "platform/fbx/fbx_kit.h"
#include "platform/physics/nx_actor.h"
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

// Slots past modelCount stay null; appendModel only ever fills slot modelCount, so slots 0 to
// modelCount - 1 hold the drawables in load order.
Model* models[kMaxModels] = {};
int32_t modelCount = 0;

NxActor* trackActor = nullptr;
// Identity until placeTrack copies the track actor's pose in, so without a track actor the track
// is drawn at the origin.
float trackMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float* trackPositions = nullptr;

void appendModel(Model* model) {
  // When the list is full the model is dropped from it silently; it stays loaded but is never
  // drawn through models.
  if (modelCount < kMaxModels) models[modelCount++] = model;
}

void onExit() { releasePhysicsWorld(); }

// One bitmap font: 96 display lists for the characters 32..127 on the game window.
int32_t* makeFont(int height, int weight) {
  // The list base is kept in a heap cell; list base + (c - 32) draws character c, so 'A' (65) uses
  // base + 33.
  auto* cell = new int32_t(static_cast<int32_t>(glGenLists(96)));
  // A negative height asks GDI for that character height rather than cell height; startGame passes
  // -300, -60 and -20.
  HFONT font = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           FF_DONTCARE | DEFAULT_PITCH, "Tahoma");
  // The font must be selected into the window's DC while wglUseFontBitmapsA builds the glyph
  // lists; then the previous object is restored and the font deleted, since the lists no longer
  // need it.
  HGDIOBJ previous = SelectObject(gameWindowDC, font);
  wglUseFontBitmapsA(gameWindowDC, 32, 96, static_cast<DWORD>(*cell));
  SelectObject(gameWindowDC, previous);
  DeleteObject(font);
  return cell;
}

namespace {

// Loads one model and, unless it is positioning only, appends it to the drawable list.
Model* loadListedModel(const char* file, bool centre, const char* diffuse, const char* normalMap) {
  // Every model loaded through this helper is appended and so drawn; the positioning model is
  // loaded without it.
  Model* model = loadModel(new Model, fbxManager, file, centre, false, diffuse, normalMap);
  appendModel(model);
  return model;
}

}  // namespace

void loadTrackAndScenery() {
  trackPhysicsModel = loadListedModel("track_physics.fbx", false, "track_barrier.png", nullptr);
  // Created right after the physics model is loaded, since the track actor is cooked from
  // trackPhysicsModel; placeTrack later reads its pose back.
  trackActor = createTrackActor(Vector3{0.0f, 0.5f, 20.0f});
  trackRenderModel = loadListedModel("track_rendering.fbx", false, "track.png", "track_nm.tga");
  // Loaded with the fifth flag set and not appended, so the waypoints are never drawn;
  // trackPositions points into its positions vector, which must not be resized afterwards.
  trackPositionModel =
      loadModel(new Model, fbxManager, "track_positioning.fbx", false, true, nullptr, nullptr);
  trackPositions = trackPositionModel->positions.data();
  cubeModel = loadListedModel("cube.fbx", true, "cube.png", "cube_nm.tga");
  columnsModel = loadListedModel("columns.fbx", false, "columns.png", "columns_nm.tga");
  skyModel = loadListedModel("sky.fbx", false, "sky.png", nullptr);
  terrainModel = loadListedModel("terrain.fbx", false, "terrain.png", "terrain_nm.tga");
  antigravSphereModel = loadListedModel("antigrav_sphere.fbx", true, "gold.png", "antigrav_nm.tga");
  antigravRing1Model = loadListedModel("antigrav_ring1.fbx", true, "silver.png", "antigrav_nm.tga");
  antigravRing2Model = loadListedModel("antigrav_ring2.fbx", true, "gold.png", "antigrav_nm.tga");
  antigravRing3Model = loadListedModel("antigrav_ring3.fbx", true, "silver.png", "antigrav_nm.tga");
}

// Must run exactly once, after createGameWorld: each call maps the waypoints in place by p' = R p
// + t, so a second call would move them again. With an identity rotation and t = (0, 0.5, 20),
// waypoint (10, 0, 0) becomes (10, 0.5, 20).
void placeTrack() {
  if (trackActor == nullptr) return;
  const Pose pose = poseFromNx(trackActor->getGlobalPose());
  poseToMatrix(pose, trackMatrix);
  const float* r = pose.rotation;
  for (int32_t i = 0; i < trackPositionModel->positionCount; ++i) {
    float* p = trackPositions + 3 * i;
    // All three inputs are copied first because each output coordinate reads every input
    // coordinate.
    const float x = p[0], y = p[1], z = p[2];
    p[0] = r[0] * x + r[1] * y + r[2] * z + pose.position.x;
    p[1] = r[3] * x + r[4] * y + r[5] * z + pose.position.y;
    p[2] = r[6] * x + r[7] * y + r[8] * z + pose.position.z;
  }
}

namespace {

void createWorld() {
  auto* world = new PhysicsWorld;
  // Both handles start null for createPhysicsWorld to fill; a scene left null turns off the
  // frame's physics step and the user-data pass.
  world->sdk = nullptr;
  world->scene = nullptr;
  world->gravity = Vector3{0.0f, -19.8f, 0.0f};
  world->frameSeconds = 1.0f / 60.0f;
  createPhysicsWorld(world);
  // The global is set only after createPhysicsWorld has returned.
  physicsWorld = world;
}

}  // namespace

void initGlState() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Only the blend function is set here; GL_BLEND is not enabled by this function.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void createGameWorld() {
  // The FBX manager comes first because loadTrackAndScenery passes it to every model import.
  fbxManager = KFbxSdkManager::create();
  createWorld();
  laserTexture = loadTextureFile("laser.png", GL_LINEAR);
  glider = createGlider(new Glider, Vector3{200.0f, 52.0f, -100.0f},
                        Vector3{0.0f, 1.6584072f, 0.0f});
  // Appended before any track or scenery model, so the glider takes slot 0 of models.
  appendModel(glider->model);

  loadTrackAndScenery();
  buildBoxPyramid(pyramidBase1, pyramidActors1);
  buildBoxPyramid(pyramidBase2, pyramidActors2);
}

void startGame(int* argc, char** argv) {
  ilInit();
  iluInit();
  ilutInit();
  std::cout << "INITIALIZING VELOTREX ..." << std::endl;
  std::cout << "-------------------------" << std::endl;

  initWindow(argc, argv);

  // glewInit needs the GL context that initWindow has just made current, so it cannot move
  // earlier.
  const GLenum glewResult = glewInit();
  if (glewResult != GLEW_OK) {
    std::cerr << "GLEW Error: " << glewGetErrorString(glewResult);
    // Exit status 1; onExit is already registered by initWindow and finds no physics world yet.
    std::exit(1);
  }

  initGlState();

  shaderProgram = loadShaderProgram();
  initLights();

  initAudioSystem();

  menu = createMenu(new Menu);
  menu->onSelect = onMenuSelect;

  // The fonts need gameWindowDC and the GL context, both set up by initWindow above.
  fontLarge = makeFont(-300, FW_BOLD);
  fontMedium = makeFont(-60, FW_BOLD);
  fontSmall = makeFont(-20, FW_DONTCARE);

  createGameWorld();

  std::cout << "\nFINISHED! Enjoy ...\n" << std::endl;
  // createAudio already started the first title, so this stops it and plays the second; with a
  // single title nextTrackIndex wraps from 1 to 0 and that title restarts.
  playNextTrack(audioSystem);

  // Needs the track actor and the waypoints that createGameWorld has just made.
  placeTrack();
  // Only with a physics scene; by now the glider, track and crate actors have all been created.
  if (physicsWorld->scene != nullptr) attachActorUserData(physicsWorld->scene);
  stepPhysics(false);
  clearLapTimes();
}

int runGame(int* argc, char** argv) {
  startGame(argc, argv);
  // glutMainLoop does not return in practice, so the return is reached only if it does.
  glutMainLoop();
  return 0;
}
