// A whole race in the real game: the real start-up in the run directory, then the
// window system's loop run frame by frame by this test, which plays the player: Enter on
// the menu, then three laps with w held and a and d pressed and released through the
// key callbacks by an autopilot that steers toward a point a little ahead on the track.
//
// The game's millisecond clock timeGetTime is linked to this test (-Wl,--wrap): here it
// advances by 1000/60 ms with every frame drawn and stands still within one. The race
// then runs in game time at a steady 60 frames a second however slowly the machine
// draws them (a software renderer takes far longer), and the lap times, the countdown,
// the physics step and the glider's flight clock all follow that game time.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/keyboard.h"
#include "app/menu.h"
#include "app/race.h"
#include "app/startup.h"
#include "app/window.h"
#include "models/model.h"
#include "physics/glider.h"
#include "platform/win32/win32.h"
#include "tests/app/no_anisotropy_gl.h"  // the race is not about filtering
#include "tests/glider/autopilot.h"

namespace {

// What the driver saw, checked by the test after start-up returns.
struct RaceRecord {
  bool menuAtStart = false;
  bool pausedAtStart = false;
  std::vector<int32_t> countdownSeen;  // distinct values, in order
  uint32_t startDelayMs = 0;           // from Enter to the race running
  std::vector<uint32_t> lapEndMs;      // clock when each lap was counted
  uint32_t raceStartMs = 0;
  int32_t respawns = 0;                // frames that moved the glider over 10 units
  bool finished = false;
  int32_t lapAtEnd = 0;
  int32_t lapTimesAtEnd[3] = {0, 0, 0};
  int32_t lapTimesLater[3] = {0, 0, 0};
};
RaceRecord record;

// Game time. A clean lap takes about a minute; the second crate pyramid stands beside the
// line the autopilot takes, and a lap that meets it takes longer (the glider may be left
// stuck among the crates until the game respawns it).
constexpr uint32_t kRaceLimitMs = 480000;

double gameClockMs = 1000000.0;

// The display callback as the test installs it: one frame of game time per frame drawn.
void raceDisplay() {
  gameClockMs += 1000.0 / 60.0;
  onDisplay();
}

// One turn of the window system's loop: the idle call asks for a redisplay, then the
// pending events (the redisplay among them) are handled.
void frame() {
  onIdle();
  glutMainLoopEvent();
}

void tap(unsigned char key) {
  onKeyDown(key, 0, 0);
  onKeyUp(key, 0, 0);
}

void holdKey(unsigned char key, bool held) {
  if (held && keyState[key] == 0) onKeyDown(key, 0, 0);
  if (!held && keyState[key] == 1) onKeyUp(key, 0, 0);
}

// A player's hands: w held, and a, d or neither as the autopilot steers.
void autopilotKeys(const autopilot::Route& route) {
  const autopilot::SteerKey key = autopilot::steerAlong(route, *glider);
  holdKey('w', true);
  holdKey('a', key == autopilot::SteerKey::kLeft);
  holdKey('d', key == autopilot::SteerKey::kRight);
}

void releaseAll() {
  for (unsigned char key : {'w', 'a', 'd'}) holdKey(key, false);
}

void waitForStart() {
  for (int i = 0; i < 10; ++i) frame();
  record.menuAtStart = menu != nullptr && menu->visible;
  record.pausedAtStart = paused;
  const uint32_t enter = timeGetTime();
  tap(13);  // Enter on the highlighted item 0
  while (paused && timeGetTime() - enter < 10000) {
    if (record.countdownSeen.empty() || record.countdownSeen.back() != countdown) {
      record.countdownSeen.push_back(countdown);
    }
    frame();
  }
  record.startDelayMs = timeGetTime() - enter;
  record.raceStartMs = timeGetTime();
}

void driveRace() {
  const autopilot::Route route(trackPositions, trackPositionModel->positionCount);
  int32_t lap = currentLap;
  while (timeGetTime() - record.raceStartMs < kRaceLimitMs) {
    autopilotKeys(route);
    const Vector3 before = glider->pose.position;
    frame();
    if (autopilot::distance(before, glider->pose.position) > 10.0f) ++record.respawns;
    if (currentLap != lap) {
      lap = currentLap;
      record.lapEndMs.push_back(timeGetTime());
    }
    if (paused && newRacePending && menu->visible) {
      record.lapEndMs.push_back(timeGetTime());
      record.finished = true;
      break;
    }
  }
  releaseAll();
  record.lapAtEnd = currentLap;
  std::copy(lapTimes, lapTimes + 3, record.lapTimesAtEnd);
  for (int i = 0; i < 30; ++i) frame();  // the finished race stands under the menu
  std::copy(lapTimes, lapTimes + 3, record.lapTimesLater);
}

}  // namespace

// timeGetTime is a C++ function: its linker name is the mangled one.
extern "C" DWORD __wrap__Z11timeGetTimev() { return static_cast<DWORD>(gameClockMs); }

TEST(RaceEndToEnd, ThreeLapsFromTheMenuToTheFinish) {
  int argc = 1;
  char name[] = "velotrex";
  char* argv[] = {name, nullptr};
  startGame(&argc, argv);
  ASSERT_NE(glider, nullptr);
  ASSERT_NE(trackPositionModel, nullptr) << "track_positioning.fbx missing from the run directory";
  ASSERT_GT(trackPositionModel->positionCount, 0);
  glutDisplayFunc(raceDisplay);
  // A small window draws faster; the game follows the reshape like any other.
  glutReshapeWindow(320, 240);

  waitForStart();
  ASSERT_FALSE(paused) << "the countdown did not start the race";
  driveRace();

  EXPECT_TRUE(record.menuAtStart);
  EXPECT_TRUE(record.pausedAtStart);
  EXPECT_EQ(record.countdownSeen, (std::vector<int32_t>{4, 3, 2, 1}));
  EXPECT_GE(record.startDelayMs, 3000u);
  EXPECT_LE(record.startDelayMs, 4500u);

  ASSERT_TRUE(record.finished) << "laps counted: " << record.lapEndMs.size();
  EXPECT_TRUE(paused);
  EXPECT_TRUE(newRacePending);
  EXPECT_TRUE(menu->visible);
  EXPECT_EQ(record.lapAtEnd, 3);
  ASSERT_EQ(record.lapEndMs.size(), 3u);
  std::printf("respawns: %d\n", record.respawns);
  uint32_t previous = record.raceStartMs;
  for (int i = 0; i < 3; ++i) {
    const int32_t t = record.lapTimesAtEnd[i];
    std::printf("lap %d: %d ms\n", i + 1, t);
    // Each lap's stored time is its clock up to the frame that counted it.
    EXPECT_NEAR(t, static_cast<int32_t>(record.lapEndMs[i] - previous), 250) << "lap " << i + 1;
    EXPECT_GT(t, 40000) << "lap " << i + 1;
    EXPECT_LT(t, 150000) << "lap " << i + 1;
    EXPECT_EQ(record.lapTimesLater[i], t) << "times kept after the finish, lap " << i + 1;
    previous = record.lapEndMs[i];
  }
}
