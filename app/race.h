// Race state: the pause, the start countdown, laps and lap times, and where the glider is
// on the track. Times are clock values of timeGetTime (milliseconds, unsigned 32-bit,
// compared by unsigned subtraction). Everything runs on the main thread.
//
//   state                   paused  newRacePending  menu    countdown
//   waiting (start, finish) set     set             shown   0
//   countdown               set     clear           hidden  4 .. 1
//   running                 clear   clear           hidden  0
//   paused during a race    set     clear           shown   0
#pragma once

#include <cstdint>

#include "physics/types.h"

extern bool paused;             // the race does not run; true at start
extern bool newRacePending;     // the next Enter on item 0 starts a countdown; true at start
extern int32_t countdown;       // 4 down to 0 once a second; the race starts at 0
extern int32_t currentLap;      // 1..3; stays 3 after the finish
extern int32_t lapTimes[3];     // milliseconds; entry currentLap - 1 runs
extern uint32_t lapStartTime;   // clock at the running lap's start, moved forward by pauses
extern uint32_t pauseStartTime; // clock at the last recorded pause
extern bool halfwayPassed;      // the middle waypoint was reached in the running lap
extern int32_t currentWaypoint; // last result of updateTrackProgress; the camera stores it

constexpr int32_t kRaceLaps = 3;

// Start-up's last step before the main loop.
void clearLapTimes();

// The menu's selection callback: item 0 starts a countdown (new race) or resumes the
// paused one with the lap clock shifted past the pause; item 1 ends the program with
// status 0; other items do nothing.
void onMenuSelect(int32_t item);

// Esc and p while the menu is hidden: flips paused (recording the pause start when it
// becomes set) and shows the menu.
void togglePause();

// Frame step: while the race runs, the running lap's time = now - lapStartTime.
void updateLapClock(uint32_t now);

// The frame driver's once-a-second step: counts the countdown down; at 0 the laps are
// cleared, lap 1 starts now and the race runs.
void advanceCountdown();

// The index of the track position nearest to the pose's position, with three stretches
// of the list folded onto the position before them. When the index changes and the
// glider is grounded, its respawn pose moves 4 above that position, facing the next one.
// Counts a lap when the index is exactly the middle and later exactly the last position;
// after lap 3 the race ends (paused, menu shown, times kept). With no track positions
// the current waypoint is returned and nothing is counted.
int32_t updateTrackProgress(Pose pose);

// The stretches of the track list that the respawn pose skips: an index in one of them
// becomes the index just before it; every other index is returned unchanged.
int32_t foldWaypoint(int32_t index);
