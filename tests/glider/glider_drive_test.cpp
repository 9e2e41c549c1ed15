// The glider driven in the real physics world, with the generated glider model: settling
// at the start, thrust and its cut-off, full steering on flat ground, an autopilot lap of
// the generated track and the automatic respawn. Runs in the run directory without a
// window (the models are imported without their textures). Prints the measured figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
constexpr float kRoadAtStart = 48.0f;  // the level home straight under the start

using autopilot::distance;
using autopilot::forwardOf;
using autopilot::kPi;
using autopilot::turnAngle;
using autopilot::upOf;

class DriveTest : public GeneratedGliderTest {
 protected:
  void SetUp() override {
    GliderWorldTest::SetUp();
    const RunData& data = runData();
    ASSERT_GT(data.track.indexCount, 0) << "track_physics.fbx missing from the run directory";
    ASSERT_GT(data.positions.positionCount, 0);
    ASSERT_GT(data.glider.boundingBoxSize[0], 0.0);
    currentWaypoint = 0;
    currentLap = 1;
    halfwayPassed = false;
  }

  // A running frame, then the camera's track progress as the frame driver runs them.
  void driveFrame(const std::function<void()>& input) {
    runFrame(input);
    if (trackPositionModel != nullptr) currentWaypoint = updateTrackProgress(glider->pose);
  }

  int32_t waypointCount() const { return waypoints_.positionCount; }
  Vector3 waypoint(int32_t i) const { return route().waypoint(i); }
  int32_t nearestWaypoint(const Vector3& p) const { return route().nearest(p); }

  // Thrust held; the steering key the autopilot chooses.
  void pilot(Glider* g) {
    g->thrustTarget = g->maxThrust;
    g->steerTarget = autopilot::steerTargetOf(*g, autopilot::steerAlong(route(), *g));
  }

  static void steerToward(Glider* g, const Vector3& target) {
    g->steerTarget = autopilot::steerTargetOf(*g, autopilot::steerToward(*g, target));
  }

  struct LapResult {
    bool done = false;
    bool reset = false;
    int frames = 0;
    int32_t reached = 0;    // furthest waypoint reached in order
    int32_t unvisited = 0;  // waypoints never nearest
    double worstLandingPitch = 0.0;  // degrees nose-down against the road, steepest landing
  };

  // The autopilot from `start` once round, stopping at the first reset: a reset moves the
  // glider far in one frame, where driving moves it about 2 units.
  LapResult driveLap(const Vector3& start, float heading) {
    Glider* g = startGlider(start, heading);
    for (int i = 0; i < 2 * kFramesPerSecond; ++i) driveFrame(nullptr);
    const int32_t count = waypointCount();
    std::vector<bool> visited(count, false);
    LapResult lap;
    Vector3 last = g->pose.position;
    int airFrames = 0;
    while (lap.frames < 120 * kFramesPerSecond && !lap.done) {
      driveFrame([&] { pilot(g); });
      ++lap.frames;
      if (distance(g->pose.position, last) > 10.0f) {
        lap.reset = true;
        break;
      }
      last = g->pose.position;
      const int32_t n = nearestWaypoint(g->pose.position);
      if (airFrames > 20 && !g->airborne) {
        lap.worstLandingPitch = std::max(lap.worstLandingPitch, noseDownAgainstRoad(g->pose, n));
      }
      airFrames = g->airborne ? airFrames + 1 : 0;
      visited[n] = true;
      if (n > lap.reached && n <= lap.reached + 10) lap.reached = n;
      lap.done = lap.reached == count - 1 && n < 10;
    }
    lap.unvisited = static_cast<int32_t>(std::count(visited.begin(), visited.end(), false));
    return lap;
  }

  // Degrees the nose points below the road's slope at waypoint n (negative: nose up).
  double noseDownAgainstRoad(const Pose& p, int32_t n) const {
    const Vector3 a = waypoint(n), b = waypoint(n + 1);
    const double road = std::atan2(b.y - a.y, std::hypot(b.x - a.x, b.z - a.z));
    const Vector3 f = forwardOf(p);
    const double nose = std::atan2(f.y, std::hypot(f.x, f.z));
    return (road - nose) * 180.0 / kPi;
  }
};

TEST_F(DriveTest, SettlesOnItsFourWheelsAtTheStartAndStaysThere) {
  loadTrack();
  Glider* g = startGlider(kStartPosition, kStartHeading);
  for (int i = 0; i < 2 * kFramesPerSecond; ++i) driveFrame(nullptr);
  EXPECT_FALSE(g->airborne);
  EXPECT_LT(g->speed, 1.1f);
  for (NxWheelShape* w : g->wheels) {
    NxWheelContactData contact;
    EXPECT_NE(w->getContact(contact), nullptr);
  }
  const Vector3 settled = g->pose.position;
  for (int i = 0; i < 5 * kFramesPerSecond; ++i) {
    driveFrame(nullptr);
    ASSERT_FALSE(g->airborne) << "frame " << i;
    ASSERT_LT(g->speed, 1.1f) << "frame " << i;
  }
  EXPECT_LT(distance(g->pose.position, settled), 0.2f);
  EXPECT_GT(upOf(g->pose).y, 0.999f);
  const float bottom = g->pose.position.y - 0.5f * g->size[1];
  std::printf("ride height at rest: box bottom %.2f above the road, origin %.2f\n",
              bottom - kRoadAtStart, g->pose.position.y - kRoadAtStart);
  EXPECT_GT(bottom, kRoadAtStart + 0.5f);  // carried by its wheels, clear of the road
}

TEST_F(DriveTest, HoldingThrustFromTheStartPassesSpeed100) {
  loadTrack();
  Glider* g = startGlider(kStartPosition, kStartHeading);
  for (int i = 0; i < 2 * kFramesPerSecond; ++i) driveFrame(nullptr);
  int frames = 0;
  while (g->speed < 100.0f && frames < 20 * kFramesPerSecond) {
    driveFrame([&] {
      g->thrustTarget = g->maxThrust;
      if (!g->airborne) steerToward(g, waypoint(nearestWaypoint(g->pose.position) + 4));
    });
    ++frames;
  }
  std::printf("from rest to speed 100: %.2f s\n", frames / 60.0);
  EXPECT_GE(g->speed, 100.0f);
}

TEST_F(DriveTest, AutopilotDrivesALapThroughEveryWaypointWithoutAReset) {
  loadTrack();
  const LapResult lap = driveLap(kStartPosition, kStartHeading);
  std::printf("autopilot lap: %.2f s, steepest landing %.1f degrees nose-down\n",
              lap.frames / 60.0, lap.worstLandingPitch);
  EXPECT_TRUE(lap.done) << "reached waypoint " << lap.reached << " of " << waypointCount();
  EXPECT_FALSE(lap.reset) << "reset at " << lap.frames / 60.0 << " s";
  EXPECT_EQ(lap.unvisited, 0);
  EXPECT_EQ(currentLap, 2);  // the race counted it: the middle, then the last waypoint
}

// A player never starts twice the same way: a little to either side of the start, turned
// a little, the lap still goes round without a reset.
TEST_F(DriveTest, AutopilotLapHoldsFromSlightlyDifferentStarts) {
  const float across[] = {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f, -2.0f, 2.0f};
  const float turned[] = {-0.03f, 0.0f, 0.03f};
  int resets = 0, laps = 0;
  double slowest = 0.0, steepest = 0.0;
  for (float side : across) {
    for (float turn : turned) {
      TearDown();
      SetUp();
      loadTrack();
      // Sideways is along the start heading's right: (0.9962, 0, -0.0875).
      const Vector3 start{kStartPosition.x + 0.9962f * side, kStartPosition.y,
                          kStartPosition.z - 0.0875f * side};
      const LapResult lap = driveLap(start, kStartHeading + turn);
      EXPECT_TRUE(lap.done && !lap.reset)
          << "start " << side << ", " << turn << ": reached " << lap.reached << ", reset at "
          << lap.frames / 60.0 << " s";
      resets += lap.reset ? 1 : 0;
      laps += lap.done ? 1 : 0;
      slowest = std::max(slowest, lap.frames / 60.0);
      steepest = std::max(steepest, lap.worstLandingPitch);
    }
  }
  std::printf("varied starts: %d laps, %d resets, slowest %.2f s, steepest landing %.1f "
              "degrees nose-down\n", laps, resets, slowest, steepest);
}

TEST_F(DriveTest, PushedOffTheRoadItIsResetToItsRespawnPose) {
  loadTrack();
  Glider* g = startGlider(kStartPosition, kStartHeading);
  for (int i = 0; i < 7 * kFramesPerSecond; ++i) driveFrame([&] { pilot(g); });
  ASSERT_FALSE(g->airborne);
  const Pose respawn = g->respawnPose;
  ASSERT_GT(respawn.position.y, 0.0f);  // kept on the track by the track progress

  // Thrown sideways over the barrier: nothing below but the drawn terrain.
  waitForPhysicsStep(physicsWorld);
  g->actor->addLocalForce(NxVec3(0.0f, 30.0f, 60.0f) * g->actor->getMass(), NX_IMPULSE);
  int airborneFrames = 0;
  bool reset = false;
  while (!reset && airborneFrames < 10 * kFramesPerSecond) {
    const Vector3 before = g->pose.position;
    driveFrame(nullptr);
    ++airborneFrames;
    reset = distance(g->pose.position, before) > 10.0f;
  }
  ASSERT_TRUE(reset);
  // 3 s after the take-off, which the front-left wheel reports a few frames after the push.
  EXPECT_LE(airborneFrames, 3 * kFramesPerSecond + 10);
  EXPECT_LT(distance(g->pose.position, respawn.position), 0.5f);
  EXPECT_EQ(std::memcmp(g->respawnPose.rotation, respawn.rotation, sizeof respawn.rotation), 0);
  for (int i = 0; i < kFramesPerSecond && g->airborne; ++i) driveFrame(nullptr);
  EXPECT_FALSE(g->airborne);  // back on the road, just below its respawn point
  EXPECT_LT(distance(g->pose.position, respawn.position), 6.0f);
}

// On a flat plain the size of the track, clear of walls and slopes.
class FlatDriveTest : public DriveTest {
 protected:
  Glider* startOnPlain() {
    addGroundBox(0.0f, 0.0f, 0.0f, 4000.0f, 4000.0f);
    Glider* g = startGlider(Vector3{-3000.0f, 4.0f, 0.0f}, 0.0f);  // nose along +x
    for (int i = 0; i < 2 * kFramesPerSecond; ++i) runFrame(nullptr);
    return g;
  }
  // Thrust held, and the steering key of `steer` (+1 right, -1 left, 0 none) held.
  void thrustFor(Glider* g, int frames, int steer) {
    for (int i = 0; i < frames; ++i) {
      runFrame([&] {
        g->thrustTarget = g->maxThrust;
        if (steer != 0) g->steerTarget = steer > 0 ? g->maxSteer : g->minSteer;
      });
    }
  }
};

TEST_F(FlatDriveTest, TheThrustCutOffHoldsTheSpeedOnTheFlat) {
  Glider* g = startOnPlain();
  float top = 0.0f, sum = 0.0f;
  const int frames = 25 * kFramesPerSecond, lastTen = 10 * kFramesPerSecond;
  for (int i = 0; i < frames; ++i) {
    thrustFor(g, 1, 0);
    const float speed = g->actor->getLinearVelocity().magnitude();
    top = std::max(top, speed);
    if (i >= frames - lastTen) sum += speed;
  }
  std::printf("speed on the flat under thrust: top %.2f, mean of the last 10 s %.2f\n", top,
              sum / lastTen);
  // The cut-off reads the speed of the box's origin, which rocks by about one unit per
  // second around the centre of mass; the body itself stays within that of 110.
  EXPECT_LT(top, kThrustCutoffSpeed + 1.5f);
  EXPECT_NEAR(sum / lastTen, kThrustCutoffSpeed, 1.0f);
}

// Held full lock at the speeds a player turns at; above about 70 a glider on these
// rigid tyres leans and spins within a few seconds of full lock (see the report).
TEST_F(FlatDriveTest, FullSteeringAtSpeedTurnsWithoutRollingOverOrSliding) {
  struct Case {
    int thrustFrames;  // before steering
    int direction;     // +1 right, -1 left
  };
  const Case cases[] = {{7 * kFramesPerSecond, -1}, {8 * kFramesPerSecond, 1}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Glider* g = startOnPlain();
    thrustFor(g, c.thrustFrames, 0);
    const float speed = g->speed;
    const Vector3 heading = forwardOf(g->pose);
    float lowestUp = 1.0f, widestSlip = 0.0f;
    for (int i = 0; i < 3 * kFramesPerSecond; ++i) {
      const Vector3 before = g->pose.position;
      thrustFor(g, 1, c.direction);
      ASSERT_LT(distance(g->pose.position, before), 5.0f) << "reset at speed " << speed;
      lowestUp = std::min(lowestUp, upOf(g->pose).y);
      const NxVec3 v = g->actor->getLinearVelocity();
      widestSlip = std::max(widestSlip,
                            std::fabs(turnAngle(forwardOf(g->pose), Vector3{v.x, 0.0f, v.z})));
    }
    const float turned = turnAngle(heading, forwardOf(g->pose));
    std::printf("full steering at speed %.0f: turned %.2f rad in 3 s, lowest up %.2f, "
                "widest slip %.3f rad\n", speed, turned, lowestUp, widestSlip);
    EXPECT_GT(c.direction * turned, 1.5f) << speed;
    EXPECT_GT(lowestUp, 0.6f) << speed;   // leans into the turn, never over
    EXPECT_LT(widestSlip, 0.3f) << speed;  // its velocity follows its nose
  }
}

}  // namespace
}  // namespace glidertest
