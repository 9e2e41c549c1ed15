// Helpers for tests of the game's physics: the world as main makes it, a hand-made
// Model of flat ground, frames as the frame driver runs them (with a fixed 1/60 s).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/startup.h"
#include "models/model.h"
#include "physics/actors.h"
#include "physics/physics_world.h"
#include "physics/track.h"
#include "platform/physics/nx_physics.h"

namespace gametest {

constexpr float kFrame = 1.0f / 60.0f;

// Flat squares of ground, each `cells` x `cells` quads of edge `cell` at height y around
// (cx, cz), as a Model's triangle list (every corner its own control point, as the FBX
// import gives them).
inline void addFlatSquare(Model& model, float cx, float y, float cz, int cells, float cell) {
  const float start = -0.5f * float(cells) * cell;
  const auto corner = [&](int i, int j) {
    model.vertices.insert(model.vertices.end(),
                          {cx + start + float(i) * cell, y, cz + start + float(j) * cell});
    model.indices.push_back(model.controlPointCount++);
  };
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      corner(i, j); corner(i, j + 1); corner(i + 1, j + 1);
      corner(i, j); corner(i + 1, j + 1); corner(i + 1, j);
    }
  model.indexCount = int32_t(model.indices.size());
}

class GameWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.gravity = Vector3{0.0f, -19.8f, 0.0f};
    createPhysicsWorld(&world_);
    ASSERT_NE(world_.scene, nullptr);
    physicsWorld = &world_;
  }
  void TearDown() override {
    releasePhysicsWorld();
    physicsWorld = nullptr;
    trackPhysicsModel = nullptr;
    for (int i = 0; i < kPyramidCrates; ++i) pyramidActors1[i] = pyramidActors2[i] = nullptr;
  }

  NxScene* scene() const { return world_.scene; }

  // Running frames: start a step of 1/60 s, wait for it.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      world_.scene->simulate(kFrame);
      world_.scene->flushStream();
      waitForPhysicsStep(&world_);
    }
  }

  // Cooks `model` into the track actor at the origin.
  NxActor* track(Model& model) {
    trackPhysicsModel = &model;
    return createTrackActor(Vector3{0.0f, 0.0f, 0.0f});
  }

  PhysicsWorld world_;
};

}  // namespace gametest
