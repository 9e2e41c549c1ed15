// Race state and its transitions.
#include "app/race.h"

bool paused = true;
bool newRacePending = true;
int32_t countdown = 0;
int32_t currentLap = 1;
int32_t lapTimes[3] = {0, 0, 0};
uint32_t lapStartTime = 0;
uint32_t pauseStartTime = 0;
bool halfwayPassed = false;
int32_t currentWaypoint = 0;

void clearLapTimes() {
  for (int32_t& t : lapTimes) t = 0;
}
