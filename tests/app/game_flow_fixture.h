// Puts the game-flow globals (race, menu, keys, options, the glider and the track) back
// to their start values, with a test's own glider, menu and track, and moves the clock
// by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/keyboard.h"
#include "app/menu.h"
#include "app/options.h"
#include "app/race.h"
#include "app/startup.h"
#include "app/window.h"
#include "models/model.h"
#include "physics/glider.h"
#include "platform/win32/win32.h"

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paused = true;
    newRacePending = true;
    countdown = 0;
    currentLap = 1;
    clearLapTimes();
    lapStartTime = 0;
    pauseStartTime = 0;
    halfwayPassed = false;
    currentWaypoint = 0;

    for (uint8_t& k : keyState) k = 0;
    upKeyHeld = downKeyHeld = leftKeyHeld = rightKeyHeld = false;
    laserCount = 0;
    for (NxActor*& a : laserActors) a = nullptr;

    shadingEnabled = diffuseMappingEnabled = normalMappingEnabled = true;
    parallaxMappingEnabled = motionBlurEnabled = alphaBlendingEnabled = true;
    glossEnabled = physicsDebugDraw = fixedTimeStep = showFps = wireframeEnabled = false;
    textureFilterMode = mipMapMode = currentRenderMode = 0;
    cameraMode = 4;
    cameraFollowDivisor = 2.0f;
    lookDirection = Vector3{0.0f, 0.0f, -1.0f};
    statusMessage = "";
    statusMessageVisible = false;
    modelCount = 0;

    testMenu_ = Menu{};
    testMenu_.onSelect = onMenuSelect;
    menu = &testMenu_;
    testGlider_ = Glider{};
    glider = &testGlider_;
    trackPositionModel = nullptr;
    trackPositions = nullptr;
    setClockOffsetForTesting(0);
  }

  void TearDown() override {
    menu = nullptr;
    glider = nullptr;
    trackPositionModel = nullptr;
    trackPositions = nullptr;
    modelCount = 0;
    setClockOffsetForTesting(0);
  }

  // Moves the game clock forward without waiting.
  static void advanceClock(uint32_t ms) {
    setClockOffsetForTesting(clockOffsetForTesting() + ms);
  }

  // `count` waypoints on a level circle of radius 100, in track order.
  void useCircleTrack(int32_t count) {
    std::vector<float> points;
    for (int32_t i = 0; i < count; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
      points.insert(points.end(), {100.0f * std::cos(a), 10.0f, 100.0f * std::sin(a)});
    }
    useTrack(points);
  }

  // Waypoints as the positioning model holds them: 3 floats each, world space.
  void useTrack(const std::vector<float>& points) {
    trackPoints_ = points;
    trackModel_ = Model{};
    trackModel_.positions = trackPoints_;
    trackModel_.positionCount = static_cast<int32_t>(points.size() / 3);
    trackPositionModel = &trackModel_;
    trackPositions = trackModel_.positions.data();
  }

  Vector3 waypoint(int32_t i) const {
    return Vector3{trackPoints_[3 * i], trackPoints_[3 * i + 1], trackPoints_[3 * i + 2]};
  }

  // One frame's track progress with the glider at waypoint i, as the camera update runs it.
  int32_t driveTo(int32_t i) {
    Pose pose;
    pose.position = waypoint(i);
    currentWaypoint = updateTrackProgress(pose);
    return currentWaypoint;
  }

  Menu testMenu_;
  Glider testGlider_;
  Model trackModel_;
  std::vector<float> trackPoints_;
};
