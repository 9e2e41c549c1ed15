// Race state and its transitions, and the track progress that counts the laps.
#include "app/race.h"

#include <cmath>
#include <cstdlib>

#include "app/menu.h"
#include "app/startup.h"
#include "models/model.h"
#include "physics/glider.h"
#include "platform/win32/win32.h"

bool paused = true;
bool newRacePending = true;
int32_t countdown = 0;
int32_t currentLap = 1;
int32_t lapTimes[3] = {0, 0, 0};
uint32_t lapStartTime = 0;
uint32_t pauseStartTime = 0;
bool halfwayPassed = false;
int32_t currentWaypoint = 0;

namespace {

// Farther than any track position can lie; a position must be nearer to be found.
constexpr float kSearchLimit = 5000000.0f;
constexpr float kHalfPi = 1.5707964f;
// The respawn point floats this far above the waypoint so the wheels drop onto the track.
constexpr float kRespawnHeight = 4.0f;

void showMenu() {
  if (menu != nullptr) menu->visible = true;
}

int32_t trackPositionCount() {
  if (trackPositionModel == nullptr || trackPositions == nullptr) return 0;
  return trackPositionModel->positionCount;
}

Vector3 trackPosition(int32_t index) {
  const float* p = trackPositions + 3 * index;
  return Vector3{p[0], p[1], p[2]};
}

// The nearest position to p (ties keep the lower index), or -1 when none is nearer than
// the search limit (an empty list included).
int32_t nearestTrackPosition(const Vector3& p, int32_t count) {
  float best = kSearchLimit;
  int32_t index = -1;
  for (int32_t i = 0; i < count; ++i) {
    const Vector3 q = trackPosition(i);
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return index;
}

// Level, 4 above the waypoint, the glider's forward axis (+x) toward the next waypoint.
void setRespawnPose(int32_t index, int32_t count) {
  const Vector3 cur = trackPosition(index);
  const Vector3 nxt = trackPosition(index + 1 == count ? 0 : index + 1);
  const float a = std::atan2(nxt.x - cur.x, nxt.z - cur.z) - kHalfPi;
  const float c = std::cos(a), s = std::sin(a);
  Pose& pose = glider->respawnPose;
  const float rotation[9] = {c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c};
  for (int i = 0; i < 9; ++i) pose.rotation[i] = rotation[i];
  pose.position = Vector3{cur.x, cur.y + kRespawnHeight, cur.z};
}

void finishRace() {
  paused = true;
  newRacePending = true;
  showMenu();
  lapStartTime = 0;
}

// A lap counts when the middle position and then the last one were found, exactly.
void countLaps(int32_t index, int32_t count) {
  if (index == count / 2) {
    halfwayPassed = true;
  } else if (!halfwayPassed) {
    return;
  }
  if (index != count - 1) return;
  halfwayPassed = false;
  if (currentLap >= kRaceLaps) {
    finishRace();
  } else {
    currentLap += 1;
    lapStartTime = timeGetTime();
  }
}

void resumeRace() {
  paused = false;
  lapStartTime += timeGetTime() - pauseStartTime;
  lapTimes[currentLap - 1] = static_cast<int32_t>(timeGetTime() - lapStartTime);
}

}  // namespace

void clearLapTimes() {
  for (int32_t& t : lapTimes) t = 0;
}

void onMenuSelect(int32_t item) {
  if (item == 1) std::exit(0);
  if (item != 0) return;
  if (menu != nullptr) menu->visible = false;
  if (newRacePending) {
    countdown = 4;
    newRacePending = false;
  } else {
    resumeRace();
  }
}

void togglePause() {
  paused = !paused;
  if (paused) pauseStartTime = timeGetTime();
  showMenu();
}

void updateLapClock(uint32_t now) {
  if (!paused) lapTimes[currentLap - 1] = static_cast<int32_t>(now - lapStartTime);
}

void advanceCountdown() {
  if (countdown == 0) return;
  countdown -= 1;
  if (countdown != 0) return;
  clearLapTimes();
  currentLap = 1;
  lapStartTime = timeGetTime();
  paused = false;
}

int32_t foldWaypoint(int32_t index) {
  if (index >= 168 && index <= 219) return 167;
  if (index >= 281 && index <= 329) return 280;
  if (index >= 331 && index <= 364) return 330;
  return index;
}

int32_t updateTrackProgress(Pose pose) {
  const int32_t count = trackPositionCount();
  int32_t index = nearestTrackPosition(pose.position, count);
  // Nothing found (no positions, or all impossibly far): stay where we were.
  if (index < 0) return currentWaypoint;
  if (index != currentWaypoint) {
    index = foldWaypoint(index);
    if (glider != nullptr && !glider->airborne) setRespawnPose(index, count);
  }
  countLaps(index, count);
  return index;
}
