// A physics world like the game's for the glider tests, stepped the way the frame driver
// steps it but with a fixed frame of 1/60 s and a game clock that follows simulated time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "models/model.h"
#include "physics/glider.h"
#include "physics/glider_control.h"
#include "physics/physics_world.h"
#include "physics/user_data.h"
#include "platform/physics/nx_physics.h"
#include "platform/win32/win32.h"

namespace glidertest {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kStartHeading = 1.6584072f;
const Vector3 kStartPosition{200.0f, 52.0f, -100.0f};

inline NxVec3 toNx(const Vector3& v) { return NxVec3(v.x, v.y, v.z); }

// Makes timeGetTime() read `ms` from now on (until real time moves it on a little).
inline void setGameClock(uint32_t ms) {
  setClockOffsetForTesting(0);
  setClockOffsetForTesting(ms - timeGetTime());
}

class GliderWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    physicsWorld = new PhysicsWorld;
    physicsWorld->gravity = Vector3{0.0f, -19.8f, 0.0f};
    physicsWorld->frameSeconds = kFrameSeconds;
    createPhysicsWorld(physicsWorld);
    ASSERT_NE(physicsWorld->scene, nullptr);
  }

  void TearDown() override {
    releasePhysicsWorld();
    delete physicsWorld;
    physicsWorld = nullptr;
    glider = nullptr;
    setClockOffsetForTesting(0);
  }

  NxScene* scene() const { return physicsWorld->scene; }

  // A static box whose top face is at height `top`, centred at (x, z) under it.
  NxActor* addGroundBox(float x, float z, float top, float halfX, float halfZ) {
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(halfX, 1.0f, halfZ);
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    desc.globalPose.t = NxVec3(x, top - 1.0f, z);
    return scene()->createActor(desc);
  }

  // The glider record around a hand-made model of the given size, as createGlider
  // builds it but without loading a file.
  Glider* buildGlider(const float size[3], const Vector3& position, const Vector3& angles) {
    model_.boundingBoxSize[0] = size[0];
    model_.boundingBoxSize[1] = size[1];
    model_.boundingBoxSize[2] = size[2];
    glider_ = Glider();
    initGliderRecord(&glider_);
    glider_.model = &model_;
    assembleGlider(&glider_, position, angles);
    glider = &glider_;
    return glider;
  }

  // One running frame: collect the step, update the glider, the input (in place of the
  // held keys), start the next step of 1/60 s; then the camera's pose read. The game
  // clock moves on with the simulated time.
  void runFrame(const std::function<void()>& input = nullptr) {
    waitForPhysicsStep(physicsWorld);
    // Set just before the glider reads it, so real time spent elsewhere does not count.
    gameMs_ = kClockBase + static_cast<uint32_t>(std::lround(frames_ * 1000.0 / 60.0));
    setGameClock(gameMs_);
    updateGlider();
    if (input) input();
    physicsWorld->frameSeconds = kFrameSeconds;
    scene()->simulate(kFrameSeconds);
    scene()->flushStream();
    ++frames_;
    fetchGliderPose();
  }

  // The start-up step that the first running frame collects.
  void startStepping() {
    attachActorUserData(scene());
    scene()->simulate(kFrameSeconds);
    scene()->flushStream();
  }

  // Close below the 32-bit wrap, so that every drive crosses it.
  static constexpr uint32_t kClockBase = 0xFFFFFFFFu - 5000u;

  Model model_;
  Glider glider_;
  int64_t frames_ = 0;
  uint32_t gameMs_ = 0;
};

}  // namespace glidertest
