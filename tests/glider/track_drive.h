// What the drives on the generated track share: the track and glider models, imported
// once per test program from the run directory (without their textures: no window
// needed), and a fixture that builds the generated glider and clears the game's track
// globals after each test.
#pragma once

#include "app/startup.h"
#include "models/model.h"
#include "models/model_load.h"
#include "physics/track.h"
#include "platform/fbx/fbx_kit.h"
#include "tests/glider/autopilot.h"
#include "tests/glider/glider_world.h"

namespace glidertest {

struct RunData {
  Model track;      // "track_physics.fbx"
  Model positions;  // "track_positioning.fbx", the waypoints in the track frame
  Model glider;     // "glider.fbx"
};

inline const RunData& runData() {
  static const RunData* data = [] {
    auto* d = new RunData;
    KFbxSdkManager* manager = KFbxSdkManager::create();
    importFbxMesh(&d->track, manager, "track_physics.fbx", false, false, nullptr, nullptr);
    importFbxMesh(&d->positions, manager, "track_positioning.fbx", false, true, nullptr,
                  nullptr);
    importFbxMesh(&d->glider, manager, "glider.fbx", true, false, nullptr, nullptr);
    return d;
  }();
  return *data;
}

class GeneratedGliderTest : public GliderWorldTest {
 protected:
  void TearDown() override {
    GliderWorldTest::TearDown();
    trackPhysicsModel = nullptr;
    trackPositionModel = nullptr;
    trackPositions = nullptr;
    trackActor = nullptr;
  }

  // The generated glider, built as createGlider builds it, from the start-up step on.
  Glider* startGlider(const Vector3& position, float heading) {
    model_ = runData().glider;
    glider_ = Glider();
    initGliderRecord(&glider_);
    glider_.model = &model_;
    assembleGlider(&glider_, position, Vector3{0.0f, heading, 0.0f});
    glider = &glider_;
    startStepping();
    return glider;
  }

  // The track actor as start-up makes it, and its waypoints moved into world space.
  void loadTrack() {
    trackPhysicsModel = const_cast<Model*>(&runData().track);
    trackActor = createTrackActor(Vector3{0.0f, 0.5f, 20.0f});
    ASSERT_NE(trackActor, nullptr);
    waypoints_ = runData().positions;
    trackPositionModel = &waypoints_;
    trackPositions = waypoints_.positions.data();
    placeTrack();
  }

  autopilot::Route route() const {
    return autopilot::Route(waypoints_.positions.data(), waypoints_.positionCount);
  }

  Model waypoints_;  // the placed waypoints, in world space after loadTrack
};

}  // namespace glidertest
