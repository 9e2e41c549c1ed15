// The glider's per-frame arithmetic, apart from the engine.
#include "physics/glider_math.h"

#include <cmath>

#include "physics/glider.h"

namespace {

// Opposite signs make the filter catch up faster, so a reversed input bites at once.
constexpr float kOppositeSignDivisor = 1.5f;
// Thrust closes half the gap per frame, steering a third: thrust 0 toward 6000 goes 3000, then
// 4500.
constexpr float kThrustFilterDivisor = 2.0f;
constexpr float kSteerFilterDivisor = 3.0f;

}  // namespace

// A grounded glider only gets downforce and is rearmed; the first airborne frame after that fires
// the take-off and starts its timer.
FlightActions updateFlightState(Glider& glider, uint32_t (*now)()) {
  FlightActions actions;
  if (!glider.airborne) {
    actions.downforce = true;
    glider.takeoffArmed = true;
    return actions;
  }
  if (glider.takeoffArmed) {
    glider.takeoffTime = now();
    glider.takeoffArmed = false;
    actions.takeoff = true;
  }
  // takeoffArmed stays false after a reset, so a glider still airborne afterwards gets no new
  // take-off impulses and is timed again from the reset.
  if (airborneResetDue(now(), glider.takeoffTime, glider.pose.position.y)) {
    glider.airborne = false;
    glider.takeoffTime = now();
    actions.reset = true;
  }
  return actions;
}

// Take-off at 1000 ms, now 3500 ms: 2500 ms elapsed, so a reset only when the height is below 0.
bool airborneResetDue(uint32_t now, uint32_t takeoffTime, float height) {
  const uint32_t elapsed = now - takeoffTime;
  return elapsed > kAirborneResetMs || (elapsed > kLowAirborneResetMs && height < 0.0f);
}

float gliderSpeed(const Vector3& velocity) {
  const float length =
      std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
  return length < 1.0f ? 1.0f : length;
}

// The limits shrink as speed rises: at speed 1 they are ±2000 / 0.6, about 3333; at speed 50,
// ±2000 / 30, about 66.7.
void updateSteeringLimits(Glider& glider) {
  glider.minSteer = glider.baseMinSteer / (kSteeringSpeedFactor * glider.speed);
  glider.maxSteer = glider.baseMaxSteer / (kSteeringSpeedFactor * glider.speed);
}

float decayTowardZero(float value, float step) {
  if (value > 0.0f) return value - step;
  if (value < 0.0f) return value + step;
  return value;
}

// Value 100, target -300: opposite signs, so 100 + (-400) / 1.5, about -166.7; a zero value or
// target uses the same-sign divisor.
float filterToward(float value, float target, float sameSignDivisor) {
  const float divisor = value * target < 0.0f ? kOppositeSignDivisor : sameSignDivisor;
  return value + (target - value) / divisor;
}

// Without thrust input both steps run: thrust 1000 decays to 800, then filters to 800 + (0 - 800)
// / 2 = 400.
void filterGliderInputs(Glider& glider) {
  if (glider.thrustTarget == 0.0f) glider.thrust = decayTowardZero(glider.thrust, kThrustDecay);
  if (glider.steerTarget == 0.0f) glider.steer = decayTowardZero(glider.steer, kSteerDecay);

  glider.thrust = filterToward(glider.thrust, glider.thrustTarget, kThrustFilterDivisor);
  glider.steer = filterToward(glider.steer, glider.steerTarget, kSteerFilterDivisor);

  if (glider.thrust > glider.maxThrust) glider.thrust = glider.maxThrust;
  if (glider.thrust < glider.minThrust) glider.thrust = glider.minThrust;
  if (glider.steer < glider.minSteer) glider.steer = glider.minSteer;
  if (glider.steer > glider.maxSteer) glider.steer = glider.maxSteer;

  glider.thrustTarget = 0.0f;
  glider.steerTarget = 0.0f;
}

float rearWheelAngle(float steer) {
  const float angle = kPi * std::sqrt(std::fabs(steer) / kSteerForHalfTurn);
  return steer < 0.0f ? -angle : angle;
}

bool thrustForceApplies(float speed) { return speed < kThrustCutoffSpeed; }

float wrapRollAngle(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  // Subtracting 2 pi from a huge float changes nothing; reduce such values first.
  if (std::fabs(angle) > 1000.0f) angle = std::fmod(angle, kTwoPi);
  while (angle > kTwoPi) angle -= kTwoPi;
  while (angle < -kTwoPi) angle += kTwoPi;
  return angle;
}

void rotationAboutY(float angle, float out[9]) {
  const float c = std::cos(angle), s = std::sin(angle);
  out[0] = c;     out[1] = 0.0f; out[2] = s;
  out[3] = 0.0f;  out[4] = 1.0f; out[5] = 0.0f;
  out[6] = -s;    out[7] = 0.0f; out[8] = c;
}

void rotationAboutX(float angle, float out[9]) {
  const float c = std::cos(angle), s = std::sin(angle);
  out[0] = 1.0f; out[1] = 0.0f; out[2] = 0.0f;
  out[3] = 0.0f; out[4] = c;    out[5] = -s;
  out[6] = 0.0f; out[7] = s;    out[8] = c;
}

float* multiplyMatrix33(const float a[9], const float b[9], float result[9]) {
  // The product is built in a local array so that `result` may alias `a` or `b`.
  float product[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      product[i * 3 + j] =
          a[i * 3 + 0] * b[0 * 3 + j] + a[i * 3 + 1] * b[1 * 3 + j] + a[i * 3 + 2] * b[2 * 3 + j];
    }
  }
  for (int k = 0; k < 9; ++k) result[k] = product[k];
  return result;
}
