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
#include "physics/glider.h"
#include "physics/glider_control.h"
#include "physics/nx_pose.h"
#include "physics/physics_world.h"
#include "physics/user_data.h"
#include "platform/physics/nx_actor.h"
#include "render/camera.h"
#include "render/scene.h"
#include "render/shader.h"
#include "tests/render/gl_window.h"

namespace render_test {

// Start-up's steps for everything the scene draws; the window must be open.
inline void buildGameScene() {
  static bool built = false;
  if (built) return;
  built = true;
  ilInit();
  initGlState();
  shaderProgram = loadShaderProgram();
  initLights();
  createGameWorld();
  placeTrack();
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

// Every scene test's start: the window with the scene in it, the options as the game
// starts them, and the camera on the glider where the physics holds it. Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void startSceneTest(int width, int height) {
  openGlWindow(width, height);
  buildGameScene();
  ASSERT_NE(glider, nullptr);
  ASSERT_NE(glider->actor, nullptr);
  resetOptions();
  aspectRatio = static_cast<float>(width) / height;
  glider->pose = poseFromNx(glider->actor->getGlobalPose());
  updateCameraFromPose(glider->pose);
}

// The scene as the frame driver draws it before the overlays, on black, read back.
inline Image drawSceneImage(int width, int height) {
  applyCameraView();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawScene();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return readImage(width, height);
}

}  // namespace render_test
