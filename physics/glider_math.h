// The glider's per-frame arithmetic that needs no physics engine: the flight state
// (take-off, downforce, automatic reset), speed, steering limits, the input filters and
// clamps, the rear-wheel angle, the thrust cut-off, the roll wrap and 3x3 products.
// updateGlider (physics/glider_control.h) strings these together with the engine calls.
#pragma once

#include <cstdint>

#include "physics/types.h"

struct Glider;

// Impulses along the glider's own axes, each scaled by the frame time when applied.
constexpr float kTakeoffLiftImpulse = 2100.0f;
constexpr float kTakeoffForwardImpulse = 1000.0f;
constexpr float kDownforceImpulse = 1500.0f;
constexpr uint32_t kAirborneResetMs = 3000;      // in the air this long: reset
constexpr uint32_t kLowAirborneResetMs = 2000;   // ... or this long while below height 0
constexpr float kThrustForceFactor = 6.0f;
constexpr float kThrustCutoffSpeed = 110.0f;     // no thrust force at or above it
constexpr float kSteeringSpeedFactor = 0.6f;
constexpr float kThrustDecay = 200.0f;           // per frame without thrust input
constexpr float kSteerDecay = 30.0f;             // per frame without steering input
constexpr float kSteerForHalfTurn = 80000.0f;    // steering value that maps to the angle pi
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// What steps 2 and 3 of updateGlider ask of the engine this frame.
struct FlightActions {
  bool takeoff = false;    // the two take-off impulses
  bool reset = false;      // resetGlider to the respawn pose
  bool downforce = false;  // the grounded frame's downward impulse
};

// Steps 2 and 3 of updateGlider on the record alone, with `airborne` already decided for
// this frame: arms, fires and times take-offs and decides the automatic reset (which
// also clears `airborne` and restarts `takeoffTime`). `now` is read afresh at each use,
// as the millisecond clock is.
FlightActions updateFlightState(Glider& glider, uint32_t (*now)());

// An airborne glider is reset after more than 3000 ms, or more than 2000 ms while its
// height is below 0. Unsigned differences, so the clock's wrap-around is harmless.
bool airborneResetDue(uint32_t now, uint32_t takeoffTime, float height);

// The length of the velocity, but never below 1 (a glider at rest has speed 1).
float gliderSpeed(const Vector3& velocity);

// Step 5: minSteer and maxSteer from the base limits and `speed`.
void updateSteeringLimits(Glider& glider);

// Moves `value` by `step` toward zero without stopping at zero; exactly 0 stays 0.
float decayTowardZero(float value, float step);

// value + (target - value) / d, with d = 1.5 when value and target have opposite signs.
float filterToward(float value, float target, float sameSignDivisor);

// Steps 6 to 9: decay without input, filter toward the targets, clamp to the limits,
// then clear the targets (the held keys write them afresh after this).
void filterGliderInputs(Glider& glider);

// Step 10: pi x sqrt(|steer| / 80000), with the sign of steer.
float rearWheelAngle(float steer);

// Step 11: the thrust force is applied only below the cut-off speed.
bool thrustForceApplies(float speed);

// Folds a roll angle back into [-2 pi, 2 pi] by whole turns (7.0 becomes 0.7168, 6.0
// stays). A value that is not finite becomes 0, so one bad axle reading cannot stick.
float wrapRollAngle(float angle);

// Rotations about +Y and +X, row-major.
void rotationAboutY(float angle, float out[9]);
void rotationAboutX(float angle, float out[9]);

// The product a x b of two row-major 3x3 matrices into `result`, which may be a or b:
// all nine elements are computed before any is stored. Returns `result`.
float* multiplyMatrix33(const float a[9], const float b[9], float result[9]);
