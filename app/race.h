// Race state: the pause, the start countdown, laps and lap times. Times are clock values
// of timeGetTime (milliseconds, unsigned 32-bit).
#pragma once

#include <cstdint>

extern bool paused;             // the race does not run; true at start
extern bool newRacePending;     // the next Enter on item 0 starts a countdown; true at start
extern int32_t countdown;       // 4 down to 0 once a second; the race starts at 0
extern int32_t currentLap;      // 1..3
extern int32_t lapTimes[3];     // milliseconds; entry currentLap - 1 runs
extern uint32_t lapStartTime;   // moved forward by pauses
extern uint32_t pauseStartTime;
extern bool halfwayPassed;      // the middle waypoint was reached in the running lap
extern int32_t currentWaypoint; // last result of the track progress

// Start-up's last step before the main loop.
void clearLapTimes();
