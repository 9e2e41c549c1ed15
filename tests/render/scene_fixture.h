// The game's scene as start-up builds it, from the generated run directory, in a test's
// window: shader program, light, physics world, laser texture, glider at its start pose,
// the track and scenery models with the track actor, and the two crate pyramids. Built
// once per process (as the game does), with the camera following the glider.
#pragma once

#include <GL/glew.h>
#include <IL/il.h>

#include "app/options.h"
#include "app/startup.h"
#include "app/window.h"
#include "models/model.h"
#include "models/model_load.h"
#include "models/texture.h"
#include "physics/actors.h"
#include "physics/glider.h"
#include "physics/glider_control.h"
#include "physics/nx_pose.h"
#include "physics/physics_world.h"
#include "physics/track.h"
#include "physics/user_data.h"
#include "platform/fbx/fbx_kit.h"
#include "platform/physics/nx_actor.h"
#include "render/camera.h"
#include "render/shader.h"

namespace render_test {

inline Model* loadSceneModel(const char* file, bool centre, const char* diffuse,
                             const char* normalMap) {
  Model* model = loadModel(new Model, fbxManager, file, centre, false, diffuse, normalMap);
  appendModel(model);
  return model;
}

// Start-up's steps for everything the scene draws; the window must be open.
inline void buildGameScene() {
  static bool built = false;
  if (built) return;
  built = true;
  ilInit();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  shaderProgram = loadShaderProgram();
  initLights();
  fbxManager = KFbxSdkManager::create();

  auto* world = new PhysicsWorld;
  world->gravity = Vector3{0.0f, -19.8f, 0.0f};
  createPhysicsWorld(world);
  physicsWorld = world;
  laserTexture = loadTextureFile("laser.png", GL_LINEAR);

  glider = createGlider(new Glider, Vector3{200.0f, 52.0f, -100.0f},
                        Vector3{0.0f, 1.6584072f, 0.0f});
  appendModel(glider->model);
  trackPhysicsModel = loadSceneModel("track_physics.fbx", false, "track_barrier.png", nullptr);
  trackActor = createTrackActor(Vector3{0.0f, 0.5f, 20.0f});
  trackRenderModel = loadSceneModel("track_rendering.fbx", false, "track.png", "track_nm.tga");
  cubeModel = loadSceneModel("cube.fbx", true, "cube.png", "cube_nm.tga");
  columnsModel = loadSceneModel("columns.fbx", false, "columns.png", "columns_nm.tga");
  skyModel = loadSceneModel("sky.fbx", false, "sky.png", nullptr);
  terrainModel = loadSceneModel("terrain.fbx", false, "terrain.png", "terrain_nm.tga");
  antigravSphereModel = loadSceneModel("antigrav_sphere.fbx", true, "gold.png", "antigrav_nm.tga");
  antigravRing1Model = loadSceneModel("antigrav_ring1.fbx", true, "silver.png", "antigrav_nm.tga");
  antigravRing2Model = loadSceneModel("antigrav_ring2.fbx", true, "gold.png", "antigrav_nm.tga");
  antigravRing3Model = loadSceneModel("antigrav_ring3.fbx", true, "silver.png", "antigrav_nm.tga");
  buildBoxPyramid(pyramidBase1, pyramidActors1);
  buildBoxPyramid(pyramidBase2, pyramidActors2);
  if (trackActor != nullptr) poseToMatrix(poseFromNx(trackActor->getGlobalPose()), trackMatrix);
  attachActorUserData(physicsWorld->scene);
  updateWheelVisuals(glider);  // the wheels' visual poses, as a running frame writes them
}

// The options and camera as the game starts them.
inline void resetOptions() {
  shadingEnabled = diffuseMappingEnabled = normalMappingEnabled = true;
  parallaxMappingEnabled = motionBlurEnabled = alphaBlendingEnabled = true;
  glossEnabled = physicsDebugDraw = fixedTimeStep = false;
  cameraMode = 4;
  cameraFollowDivisor = 2.0f;
  lookDirection = Vector3{0.0f, 0.0f, -1.0f};
}

}  // namespace render_test
