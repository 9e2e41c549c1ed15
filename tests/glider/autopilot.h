// The test drivers' autopilot: a player's hands on the glider. Thrust is held the whole
// lap (the track's bends are wide enough and its jumps gentle enough to take at full
// speed: no braking anywhere) and the steering keys are pressed and released so that the
// filtered steering follows a pure-pursuit arc to a waypoint a little ahead.
//
// It only chooses keys; the glider tests write the matching steering target themselves
// and the whole-race test presses the real keys through the game's key callbacks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "physics/glider.h"
#include "physics/glider_math.h"
#include "physics/types.h"
#include "platform/physics/nx_actor.h"

namespace autopilot {

constexpr float kPi = 3.14159265f;

inline float distance(const Vector3& a, const Vector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// The pose's axes: its first column is forward, its second up.
inline Vector3 forwardOf(const Pose& p) { return Vector3{p.rotation[0], p.rotation[3], p.rotation[6]}; }
inline Vector3 upOf(const Pose& p) { return Vector3{p.rotation[1], p.rotation[4], p.rotation[7]}; }

// Angle from a to b about +Y, seen from above; positive turns toward the glider's right.
inline float turnAngle(const Vector3& a, const Vector3& b) {
  return std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z);
}

// The steering keys: none, a (full left) or d (full right).
enum class SteerKey { kNone, kLeft, kRight };

// The steering target a held key writes.
inline float steerTargetOf(const Glider& g, SteerKey key) {
  switch (key) {
    case SteerKey::kLeft: return g.minSteer;
    case SteerKey::kRight: return g.maxSteer;
    default: return 0.0f;
  }
}

// The waypoints in world space, taken round the loop (count > 0).
class Route {
 public:
  Route(const float* positions, int32_t count) : positions_(positions), count_(count) {}

  int32_t count() const { return count_; }

  Vector3 waypoint(int32_t i) const {
    const float* p = positions_ + 3 * (i % count_);
    return Vector3{p[0], p[1], p[2]};
  }

  // The raw nearest waypoint (the race's own index is folded over the jumps).
  int32_t nearest(const Vector3& p) const {
    int32_t best = 0;
    for (int32_t i = 1; i < count_; ++i) {
      if (distance(waypoint(i), p) < distance(waypoint(best), p)) best = i;
    }
    return best;
  }

  // The point pursued: the first waypoint past the look-ahead distance, which grows with
  // the speed.
  Vector3 target(const Glider& g) const {
    const Vector3 at = g.pose.position;
    const int32_t from = nearest(at);
    const float look = std::max(kMinLookahead, kLookaheadSeconds * g.speed);
    int32_t ahead = from + 1;
    while (distance(waypoint(ahead), at) < look && ahead < from + 50) ++ahead;
    return waypoint(ahead);
  }

 private:
  static constexpr float kMinLookahead = 20.0f;  // world units
  static constexpr float kLookaheadSeconds = 0.6f;

  const float* positions_;
  int32_t count_;
};

// Pure pursuit: the rear-wheel angle that curves the glider onto the target, less what
// its turning already does; then the key (or none) that brings the filtered steering
// nearest to the value of that angle.
inline SteerKey steerToward(const Glider& g, const Vector3& target) {
  constexpr float kWheelbase = 6.0f;
  const Pose& p = g.pose;
  const Vector3 toTarget{target.x - p.position.x, 0.0f, target.z - p.position.z};
  const float alpha = turnAngle(forwardOf(p), toTarget);
  const float length = std::max(1.0f, std::hypot(toTarget.x, toTarget.z));
  const float curvature = 2.0f * std::sin(alpha) / length;
  const float turning = g.actor != nullptr ? -g.actor->getAngularVelocity().y : 0.0f;  // + = right
  const float angle = std::atan(kWheelbase * curvature) +
                      (g.speed * curvature - turning) / std::max(g.speed, 10.0f);
  const float ratio = angle / kPi;
  float wanted = std::copysign(kSteerForHalfTurn * ratio * ratio, angle);
  if (std::fabs(alpha) > 1.5f) wanted = alpha > 0.0f ? g.maxSteer : g.minSteer;
  SteerKey chosen = SteerKey::kNone;
  float best = 1e30f;
  for (SteerKey key : {SteerKey::kNone, SteerKey::kRight, SteerKey::kLeft}) {
    Glider trial = g;
    trial.steerTarget = steerTargetOf(g, key);
    filterGliderInputs(trial);
    if (std::fabs(trial.steer - wanted) < best) {
      best = std::fabs(trial.steer - wanted);
      chosen = key;
    }
  }
  return chosen;
}

// This frame's key along the route. Nothing to steer with in the air: the rear wheels
// straighten.
inline SteerKey steerAlong(const Route& route, const Glider& g) {
  if (g.airborne) return SteerKey::kNone;
  return steerToward(g, route.target(g));
}

}  // namespace autopilot
