// Runs round the generated track as a player drives them: the autopilot steering, thrust
// held (or held back to keep a speed). Checks that every jump's landing fits the flight at
// the speeds a player reaches there, that slow gliders still clear each gap, and that a
// respawn at rest before each fold can finish the lap. Runs in the run directory without a
// window. Prints the measured figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/race.h"
#include "app/startup.h"
#include "physics/track.h"
#include "tests/glider/autopilot.h"
#include "tests/glider/glider_world.h"
#include "tests/glider/track_drive.h"

namespace glidertest {
namespace {

constexpr int kFramesPerSecond = 60;
constexpr int32_t kFoldStarts[] = {167, 280, 330};  // the respawn poses of falls in the folds
constexpr size_t kJumps = 3;
// The speed from which every jump is cleared (the slow-lap test proves it); a respawned
// glider must reach each lip well above it.
constexpr float kClearingSpeed = 35.0f;
constexpr double kPitchTolerance = 5.0;    // degrees between the glider and the road at touchdown
constexpr double kLongestLiftSeconds = 0.3;
constexpr int kBounceWindowFrames = kFramesPerSecond;  // a bounce shows within a second

using autopilot::distance;
using autopilot::forwardOf;
using autopilot::kPi;

double degrees(double radians) { return radians * 180.0 / kPi; }

// Degrees above the horizontal of a direction.
double elevation(float x, float y, float z) { return degrees(std::atan2(y, std::hypot(x, z))); }

struct Landing {
  float takeoffSpeed = 0.0f;
  double pitchAgainstRoad = 0.0;  // degrees, glider minus road, at the front wheels' touchdown
  double longestLift = 0.0;       // seconds any wheel stayed off the road in the next second
};

struct Drive {
  bool lapEnded = false;
  bool reset = false;
  double seconds = 0.0;
  std::vector<Landing> landings;
};

class TrackRunTest : public GeneratedGliderTest {
 protected:
  void SetUp() override {
    GliderWorldTest::SetUp();
    ASSERT_GT(runData().track.indexCount, 0) << "track_physics.fbx missing from the run directory";
    ASSERT_GT(runData().positions.positionCount, 0);
    currentWaypoint = 0;
    currentLap = 1;
    halfwayPassed = false;
    loadTrack();
  }

  // Drives to the end of the lap (or the first reset), the autopilot steering and thrust
  // held while the speed is below `heldSpeed`; records every landing after a take-off.
  Drive driveToLapEnd(float heldSpeed) {
    Glider* g = glider;
    const autopilot::Route r = route();
    Drive run;
    Vector3 last = g->pose.position;
    int32_t reached = r.nearest(last);
    int grounded = 0, sinceTouchdown = -1;
    int lift[4] = {0, 0, 0, 0};
    float takeoffSpeed = 0.0f;
    bool flying = false;
    for (int frame = 0; frame < 240 * kFramesPerSecond && !run.lapEnded; ++frame) {
      runFrame([&] {
        if (g->speed < heldSpeed) g->thrustTarget = g->maxThrust;
        g->steerTarget = autopilot::steerTargetOf(*g, autopilot::steerAlong(r, *g));
      });
      currentWaypoint = updateTrackProgress(g->pose);
      run.seconds = (frame + 1) / static_cast<double>(kFramesPerSecond);
      if (distance(g->pose.position, last) > 10.0f) {  // driving moves it about 2 a frame
        run.reset = true;
        break;
      }
      last = g->pose.position;
      if (g->airborne && !flying && grounded > kFramesPerSecond) {  // off a lip
        flying = true;
        takeoffSpeed = g->speed;
      } else if (!g->airborne && flying) {
        flying = false;
        run.landings.push_back(touchdown(*g, takeoffSpeed));
        sinceTouchdown = 0;
        std::fill(lift, lift + 4, 0);
      }
      grounded = g->airborne ? 0 : grounded + 1;
      if (sinceTouchdown >= 0 && sinceTouchdown++ < kBounceWindowFrames) {
        for (int w = 0; w < 4; ++w) {
          NxWheelContactData contact;
          lift[w] = g->wheels[w]->getContact(contact) == nullptr ? lift[w] + 1 : 0;
          run.landings.back().longestLift = std::max(
              run.landings.back().longestLift, lift[w] / static_cast<double>(kFramesPerSecond));
        }
      }
      const int32_t n = r.nearest(g->pose.position);
      if (n > reached && n <= reached + 10) reached = n;
      run.lapEnded = reached == r.count() - 1 && n < 10;
    }
    return run;
  }

  // The front wheels are down again: the glider's pitch against the road under the front
  // left wheel, along the way it rolls.
  static Landing touchdown(const Glider& g, float takeoffSpeed) {
    Landing landing;
    landing.takeoffSpeed = takeoffSpeed;
    NxWheelContactData contact;
    g.wheels[2]->getContact(contact);
    NxVec3 along = contact.longitudinalDirection;
    const Vector3 f = forwardOf(g.pose);
    if (along.x * f.x + along.y * f.y + along.z * f.z < 0.0f) along = -along;
    landing.pitchAgainstRoad = elevation(f.x, f.y, f.z) - elevation(along.x, along.y, along.z);
    return landing;
  }
};

// From the start, once round at a held speed: 60 is about what a glider has a few
// seconds after a respawn, 111 is full thrust (the cut-off lets it overshoot 110).
TEST_F(TrackRunTest, EveryLandingMeetsTheFlightAtThePlayersSpeeds) {
  const float speeds[] = {60.0f, 75.0f, 90.0f, 111.0f};
  double worstPitch = 0.0, longestLift = 0.0;
  for (float speed : speeds) {
    TearDown();
    SetUp();
    startGlider(kStartPosition, kStartHeading);
    for (int i = 0; i < 2 * kFramesPerSecond; ++i) runFrame(nullptr);
    const Drive run = driveToLapEnd(speed);
    EXPECT_TRUE(run.lapEnded && !run.reset) << "speed " << speed << ": reset at " << run.seconds << " s";
    EXPECT_EQ(run.landings.size(), kJumps) << "speed " << speed;
    for (const Landing& l : run.landings) {
      std::printf("held %.0f: take-off at %.1f, pitch against the road %+.1f degrees, longest "
                  "wheel lift %.2f s\n", speed, l.takeoffSpeed, l.pitchAgainstRoad, l.longestLift);
      EXPECT_LE(std::fabs(l.pitchAgainstRoad), kPitchTolerance) << "take-off at " << l.takeoffSpeed;
      EXPECT_LE(l.longestLift, kLongestLiftSeconds) << "take-off at " << l.takeoffSpeed;
      worstPitch = std::max(worstPitch, std::fabs(l.pitchAgainstRoad));
      longestLift = std::max(longestLift, l.longestLift);
    }
  }
  std::printf("worst landing: %.1f degrees against the road, longest wheel lift %.2f s\n",
              worstPitch, longestLift);
}

// A glider coming to a lip slowly still clears the gap and drives on.
TEST_F(TrackRunTest, AGliderAtTheClearingSpeedClearsEveryGap) {
  startGlider(kStartPosition, kStartHeading);
  for (int i = 0; i < 2 * kFramesPerSecond; ++i) runFrame(nullptr);
  const Drive run = driveToLapEnd(kClearingSpeed);
  EXPECT_TRUE(run.lapEnded && !run.reset) << "reset at " << run.seconds << " s";
  ASSERT_EQ(run.landings.size(), kJumps);
  for (const Landing& l : run.landings) EXPECT_LT(l.takeoffSpeed, kClearingSpeed + 3.0f);
}

// Respawned at rest before a fold (the pose a fall inside it leads to), thrust held: the
// glider clears the jump ahead with speed to spare and finishes the lap without a reset.
TEST_F(TrackRunTest, ARespawnBeforeEachFoldClearsTheJumpAndFinishesTheLap) {
  for (int32_t fold : kFoldStarts) {
    TearDown();
    SetUp();
    Glider* g = startGlider(kStartPosition, kStartHeading);
    runFrame(nullptr);
    Pose at{};
    at.position = route().waypoint(fold);
    currentWaypoint = fold - 1;
    g->airborne = false;
    ASSERT_EQ(updateTrackProgress(at), fold);
    waitForPhysicsStep(physicsWorld);
    resetGlider(g, getRespawnPose(g));
    scene()->simulate(kFrameSeconds);
    scene()->flushStream();
    fetchGliderPose();
    const Drive run = driveToLapEnd(kThrustCutoffSpeed + 10.0f);
    const float takeoff = run.landings.empty() ? 0.0f : run.landings.front().takeoffSpeed;
    std::printf("respawn at %d: took off at %.1f, %s the lap end after %.1f s\n", fold,
                takeoff, run.lapEnded ? "reached" : "did not reach", run.seconds);
    EXPECT_GE(takeoff, 1.25f * kClearingSpeed) << "respawn at " << fold;
    EXPECT_TRUE(run.lapEnded && !run.reset)
        << "respawn at " << fold << ": reset after " << run.seconds << " s";
  }
}

}  // namespace
}  // namespace glidertest
