// The race machine: start, countdown, laps, pause and finish, and the track progress
// that keeps the respawn pose and counts the laps.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/game_flow_fixture.h"

namespace {

class RaceTest : public GameFlowTest {
 protected:
  void expectState(bool isPaused, bool isPending, bool menuShown, int32_t digits) {
    EXPECT_EQ(paused, isPaused);
    EXPECT_EQ(newRacePending, isPending);
    EXPECT_EQ(menu->visible, menuShown);
    EXPECT_EQ(countdown, digits);
  }

  // Enter on item 0 and four one-second ticks: lap 1 runs.
  void startRace() {
    onMenuSelect(0);
    for (int i = 0; i < 4; ++i) advanceCountdown();
    ASSERT_FALSE(paused);
  }

  // Drives once around the track from the start: middle, then last waypoint.
  void driveLap(int32_t count) {
    for (int32_t i = 1; i < count; ++i) driveTo(i);
  }
};

// Clock readings taken a few instructions apart may differ by the real time between them.
constexpr int32_t kClockSlackMs = 50;

TEST_F(RaceTest, WalksEveryStateOfTheRace) {
  expectState(true, true, true, 0);  // waiting: program start
  EXPECT_EQ(currentLap, 1);

  lapTimes[0] = 777;  // a previous race's time, kept until the countdown ends
  onMenuSelect(0);
  expectState(true, false, false, 4);  // countdown

  const int32_t digits[] = {3, 2, 1};
  for (int32_t d : digits) {
    advanceCountdown();
    expectState(true, false, false, d);
    EXPECT_EQ(lapTimes[0], 777);
  }
  advanceCountdown();
  expectState(false, false, false, 0);  // running
  EXPECT_EQ(currentLap, 1);
  EXPECT_EQ(lapTimes[0], 0);
  EXPECT_LE(timeGetTime() - lapStartTime, static_cast<uint32_t>(kClockSlackMs));

  advanceCountdown();  // further ticks leave a running race alone
  expectState(false, false, false, 0);

  togglePause();
  expectState(true, false, true, 0);  // paused during a race
  EXPECT_LE(timeGetTime() - pauseStartTime, static_cast<uint32_t>(kClockSlackMs));

  onMenuSelect(0);
  expectState(false, false, false, 0);  // running again

  onMenuSelect(5);  // no such item
  expectState(false, false, false, 0);
}

TEST_F(RaceTest, LapClockRunsOnlyWhileTheRaceRunsAndSurvivesTheClockWrap) {
  lapTimes[0] = 5;
  lapStartTime = 0xFFFFFF00u;
  updateLapClock(0x100u);
  EXPECT_EQ(lapTimes[0], 5) << "paused: the clock stands";

  paused = false;
  currentLap = 2;
  updateLapClock(0x100u);
  EXPECT_EQ(lapTimes[1], 0x200);
}

TEST_F(RaceTest, TenSecondPauseLeavesTheLapTimeAsItWas) {
  startRace();
  currentLap = 2;
  lapStartTime = timeGetTime() - 20000;
  updateLapClock(timeGetTime());
  const int32_t before = lapTimes[1];

  onKeyUp('p', 0, 0);
  ASSERT_TRUE(paused);
  advanceClock(10000);
  updateLapClock(timeGetTime());
  EXPECT_EQ(lapTimes[1], before) << "the clock stands while paused";

  onKeyDown(13, 0, 0);  // Enter on the highlighted item 0 resumes
  ASSERT_FALSE(paused);
  EXPECT_NEAR(lapTimes[1], before, kClockSlackMs);
  advanceClock(3000);
  updateLapClock(timeGetTime());
  EXPECT_NEAR(lapTimes[1], before + 3000, kClockSlackMs) << "and runs on from there";
}

TEST_F(RaceTest, EscDuringTheCountdownShowsTheMenuWhileTheCountdownGoesOn) {
  onMenuSelect(0);
  advanceCountdown();
  pauseStartTime = 1234;

  onKeyUp(27, 0, 0);
  EXPECT_FALSE(paused);
  EXPECT_TRUE(menu->visible);
  EXPECT_EQ(pauseStartTime, 1234u) << "no pause start is recorded";

  onKeyUp(27, 0, 0);  // the menu shows: Esc does nothing now
  EXPECT_FALSE(paused);

  advanceCountdown();
  advanceCountdown();
  advanceCountdown();
  EXPECT_EQ(countdown, 0);
  EXPECT_FALSE(paused);
  EXPECT_EQ(currentLap, 1);

  // Item 0 now takes the resume path: the menu goes, the clock moves past the "pause".
  const uint32_t start = lapStartTime;
  onMenuSelect(0);
  EXPECT_FALSE(menu->visible);
  EXPECT_FALSE(newRacePending);
  EXPECT_EQ(countdown, 0);
  EXPECT_NEAR(static_cast<double>(lapStartTime - start), static_cast<double>(timeGetTime() - 1234u),
              kClockSlackMs)
      << "shifted by the time since pauseStartTime";
}

TEST_F(RaceTest, ExitItemEndsTheProgramWithStatusZero) {
  EXPECT_EXIT(onMenuSelect(1), ::testing::ExitedWithCode(0), "");
  paused = false;
  newRacePending = false;
  togglePause();
  EXPECT_EXIT(onKeyDown(103, 0, 0); onKeyDown(13, 0, 0), ::testing::ExitedWithCode(0), "");
}

TEST_F(RaceTest, LapCountsOnlyAfterTheMiddleThenTheLast) {
  useCircleTrack(500);
  startRace();

  driveTo(499);  // the finish before the middle counts nothing
  EXPECT_EQ(currentLap, 1);
  EXPECT_FALSE(halfwayPassed);

  driveTo(250);
  EXPECT_TRUE(halfwayPassed);
  driveTo(498);
  EXPECT_EQ(currentLap, 1);

  advanceClock(40000);
  driveTo(499);
  EXPECT_EQ(currentLap, 2);
  EXPECT_FALSE(halfwayPassed);
  EXPECT_LE(timeGetTime() - lapStartTime, static_cast<uint32_t>(kClockSlackMs));

  driveTo(499);  // standing on the finish counts once
  driveTo(0);
  driveTo(499);
  EXPECT_EQ(currentLap, 2);
}

TEST_F(RaceTest, ThreeLapsEndTheRaceWithTheMenuShownAndTheTimesKept) {
  useCircleTrack(500);
  currentWaypoint = driveTo(0);
  startRace();
  for (int32_t lap = 1; lap <= 3; ++lap) {
    advanceClock(30000 + 1000 * static_cast<uint32_t>(lap));
    updateLapClock(timeGetTime());  // the frame stores the time before the finish is seen
    driveLap(500);
    if (lap < 3) {
      EXPECT_EQ(currentLap, lap + 1);
      EXPECT_FALSE(paused);
    }
  }
  expectState(true, true, true, 0);
  EXPECT_EQ(currentLap, 3);
  EXPECT_EQ(lapStartTime, 0u);
  const int32_t expected[] = {31000, 32000, 33000};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(lapTimes[i], expected[i], kClockSlackMs) << i;

  updateLapClock(timeGetTime() + 5000);  // paused: the times stay for the display
  EXPECT_NEAR(lapTimes[2], 33000, kClockSlackMs);

  startRace();  // the next race's countdown end clears them
  EXPECT_EQ(currentLap, 1);
  for (int32_t t : lapTimes) EXPECT_EQ(t, 0);
}

TEST_F(RaceTest, FoldsThreeStretchesOntoThePositionBeforeThem) {
  const struct {
    int32_t raw, folded;
  } cases[] = {{0, 0},     {167, 167}, {168, 167}, {200, 167}, {219, 167}, {220, 220},
               {280, 280}, {281, 280}, {329, 280}, {330, 330}, {331, 330}, {364, 330},
               {365, 365}, {499, 499}};
  for (const auto& c : cases) EXPECT_EQ(foldWaypoint(c.raw), c.folded) << c.raw;

  useCircleTrack(500);
  EXPECT_EQ(driveTo(200), 167);
  EXPECT_EQ(driveTo(330), 330);
  EXPECT_EQ(driveTo(340), 330);
}

// The glider's forward axis (the rotation's first column) and the level heading from
// waypoint `from` to waypoint `to`.
void expectFacing(const Pose& pose, const Vector3& from, const Vector3& to) {
  const float* r = pose.rotation;
  float hx = to.x - from.x, hz = to.z - from.z;
  const float length = std::sqrt(hx * hx + hz * hz);
  hx /= length;
  hz /= length;
  EXPECT_NEAR(r[0], hx, 1e-5f);
  EXPECT_NEAR(r[3], 0.0f, 1e-6f);
  EXPECT_NEAR(r[6], hz, 1e-5f);
  EXPECT_NEAR(r[4], 1.0f, 1e-6f) << "level: up stays up";
}

TEST_F(RaceTest, RespawnPoseSitsAboveTheFoldedWaypointFacingTheNextOne) {
  useCircleTrack(500);
  driveTo(200);
  const Pose& pose = glider->respawnPose;
  EXPECT_FLOAT_EQ(pose.position.x, waypoint(167).x);
  EXPECT_FLOAT_EQ(pose.position.y, waypoint(167).y + 4.0f);
  EXPECT_FLOAT_EQ(pose.position.z, waypoint(167).z);
  expectFacing(pose, waypoint(167), waypoint(168));

  driveTo(499);  // the last waypoint faces the first
  EXPECT_FLOAT_EQ(pose.position.x, waypoint(499).x);
  expectFacing(pose, waypoint(499), waypoint(0));
}

TEST_F(RaceTest, RespawnPoseStaysWhileAirborneOrOnTheSameWaypoint) {
  useCircleTrack(500);
  driveTo(10);
  glider->respawnPose.position.y = -77.0f;  // marker
  driveTo(10);
  EXPECT_EQ(glider->respawnPose.position.y, -77.0f) << "same waypoint: not rewritten";

  glider->airborne = true;
  EXPECT_EQ(driveTo(20), 20);
  EXPECT_EQ(glider->respawnPose.position.y, -77.0f) << "airborne: kept";

  glider->airborne = false;
  driveTo(21);
  EXPECT_FLOAT_EQ(glider->respawnPose.position.y, waypoint(21).y + 4.0f);
}

TEST_F(RaceTest, NearestWaypointKeepsTheLowerIndexOnATie) {
  useTrack({100, 10, 0, 0, 10, 100, -100, 10, 0, 0, 10, -100});
  Pose pose;
  pose.position = Vector3{50.0f, 10.0f, 50.0f};  // as near to 0 as to 1
  currentWaypoint = 3;
  EXPECT_EQ(updateTrackProgress(pose), 0);
}

TEST_F(RaceTest, AFoldedMiddleNeverCompletesALap) {
  useCircleTrack(400);  // half is 200, which folds to 167
  startRace();
  for (int lap = 0; lap < 2; ++lap) driveLap(400);
  EXPECT_EQ(currentLap, 1);
}

TEST_F(RaceTest, NoTrackPositionsKeepTheWaypointAndCountNothing) {
  startRace();
  currentWaypoint = 42;
  halfwayPassed = true;
  glider->respawnPose.position.y = -77.0f;
  Pose pose;

  EXPECT_EQ(updateTrackProgress(pose), 42) << "no positioning model";

  useCircleTrack(0);
  EXPECT_EQ(updateTrackProgress(pose), 42) << "a positioning model with no positions";

  useCircleTrack(10);
  pose.position = Vector3{6e6f, 0.0f, 0.0f};
  EXPECT_EQ(updateTrackProgress(pose), 42) << "nothing within the search limit";

  EXPECT_EQ(currentLap, 1);
  EXPECT_TRUE(halfwayPassed);
  EXPECT_EQ(glider->respawnPose.position.y, -77.0f);
}

TEST_F(RaceTest, TrackProgressWorksWithoutAGlider) {
  useCircleTrack(500);
  glider = nullptr;
  EXPECT_EQ(driveTo(200), 167);
}

}  // namespace
