// The glider's per-frame arithmetic without an engine: input filters and decay, clamps,
// speed-dependent steering, the thrust cut-off, take-off and reset decisions, the roll
// wrap and the 3x3 product.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/glider.h"
#include "physics/glider_math.h"

namespace {

// A clock the test sets; updateFlightState reads it through a plain function pointer.
uint32_t fakeNow = 0;
uint32_t fakeClock() { return fakeNow; }

Glider restingGlider() {
  Glider g;
  g.speed = 1.0f;
  updateSteeringLimits(g);
  return g;
}

TEST(GliderFilter, ThrustAndSteeringAlternateAroundZeroWithoutInput) {
  Glider g = restingGlider();
  g.thrust = 100.0f;
  g.steer = 100.0f;
  const float thrusts[] = {-50.0f, 75.0f, -62.5f};
  for (float expected : thrusts) {
    filterGliderInputs(g);
    EXPECT_FLOAT_EQ(g.thrust, expected);
  }
  for (int i = 0; i < 60; ++i) filterGliderInputs(g);
  // Settles into a swing between +-200/3 and +-12 instead of resting at 0.
  EXPECT_NEAR(std::fabs(g.thrust), 200.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(g.steer), 12.0f, 1e-3f);
  const float before = g.thrust;
  filterGliderInputs(g);
  EXPECT_NEAR(g.thrust, -before, 1e-3f);

  Glider still = restingGlider();  // exactly 0 (after a reset) stays 0
  filterGliderInputs(still);
  EXPECT_EQ(still.thrust, 0.0f);
  EXPECT_EQ(still.steer, 0.0f);
}

TEST(GliderFilter, OppositeSignsCatchUpFaster) {
  struct Case {
    float value, target, sameSignDivisor, expected;
  };
  const Case cases[] = {
      {3000.0f, -6000.0f, 2.0f, -3000.0f},  // 3000 + (-9000) / 1.5
      {3000.0f, 6000.0f, 2.0f, 4500.0f},    // 3000 + 3000 / 2
      {-300.0f, 600.0f, 3.0f, 300.0f},      // steering, opposite: 1.5
      {300.0f, 600.0f, 3.0f, 400.0f},       // steering, same sign: 3
      {0.0f, 600.0f, 3.0f, 200.0f},         // zero is not opposite
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(filterToward(c.value, c.target, c.sameSignDivisor), c.expected)
        << c.value << " -> " << c.target;
  }
}

TEST(GliderFilter, ClampsToTheLimitsAndClearsTheTargets) {
  Glider g = restingGlider();
  g.thrust = 6000.0f;
  g.thrustTarget = 6000.0f;
  g.steer = -3000.0f;
  g.steerTarget = -1.0e6f;  // far past the limit
  filterGliderInputs(g);
  EXPECT_FLOAT_EQ(g.thrust, 6000.0f);
  EXPECT_NEAR(g.steer, -2000.0f / 0.6f, 0.01f);
  EXPECT_EQ(g.thrustTarget, 0.0f);
  EXPECT_EQ(g.steerTarget, 0.0f);

  for (int i = 0; i < 4; ++i) {
    g.thrustTarget = -1.0e6f;
    filterGliderInputs(g);
  }
  EXPECT_FLOAT_EQ(g.thrust, -6000.0f);
}

TEST(GliderSteering, LimitsAndLargestRearAngleFallWithSpeed) {
  struct Case {
    float speed, limit, largestAngle;
  };
  const Case cases[] = {{1.0f, 3333.33f, 0.6413f}, {100.0f, 33.333f, 0.0641f}};
  for (const Case& c : cases) {
    Glider g;
    g.speed = c.speed;
    updateSteeringLimits(g);
    EXPECT_NEAR(g.minSteer, -c.limit, c.limit * 1e-4f);
    EXPECT_NEAR(g.maxSteer, c.limit, c.limit * 1e-4f);
    EXPECT_NEAR(rearWheelAngle(g.maxSteer), c.largestAngle, 1e-4f);
    EXPECT_NEAR(rearWheelAngle(g.minSteer), -c.largestAngle, 1e-4f);
  }
  EXPECT_EQ(rearWheelAngle(0.0f), 0.0f);
}

TEST(GliderSpeed, NeverBelowOneAndThrustStopsAt110) {
  EXPECT_EQ(gliderSpeed(Vector3{0.0f, 0.0f, 0.0f}), 1.0f);
  EXPECT_EQ(gliderSpeed(Vector3{0.3f, 0.4f, 0.0f}), 1.0f);
  EXPECT_FLOAT_EQ(gliderSpeed(Vector3{30.0f, 0.0f, -40.0f}), 50.0f);
  EXPECT_TRUE(thrustForceApplies(109.99f));
  EXPECT_FALSE(thrustForceApplies(110.0f));
  EXPECT_FALSE(thrustForceApplies(500.0f));
}

TEST(GliderFlight, ResetOnlyAfterStrictlyMoreThanTheLimits) {
  struct Case {
    uint32_t elapsed;
    float height;
    bool reset;
  };
  const Case cases[] = {
      {3000, 10.0f, false}, {3001, 10.0f, true},  {2500, 0.0f, false},
      {2500, -0.1f, true},  {2000, -5.0f, false}, {2001, -5.0f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(airborneResetDue(1000u + c.elapsed, 1000u, c.height), c.reset)
        << c.elapsed << " ms at height " << c.height;
    // The same across the clock's wrap-around.
    const uint32_t start = 0xFFFFFFFFu - 500u;
    EXPECT_EQ(airborneResetDue(start + c.elapsed, start, c.height), c.reset);
  }
  EXPECT_FALSE(airborneResetDue(5u, 0xFFFFFFF0u, -1.0f));  // 21 ms across the wrap
}

TEST(GliderFlight, TakeoffImpulsesOncePerTakeoffAndDownforceWhileGrounded) {
  Glider g;
  g.pose.position.y = 20.0f;
  fakeNow = 0xFFFFFF00u;  // the wrap-around lies inside this flight
  struct Frame {
    bool airborne;
    uint32_t advanceMs;
    bool takeoff, reset, downforce;
  };
  const std::vector<Frame> frames = {
      {false, 16, false, false, true},  // grounded: pressed down, armed
      {true, 16, true, false, false},   // leaves the ground: take-off impulses
      {true, 16, false, false, false},  // still in the air: nothing more
      {false, 16, false, false, true},  // lands for one frame: armed again
      {true, 16, true, false, false},   // next take-off gets them again
      {true, 3000, false, false, false},// exactly 3000 ms: no reset yet
      {true, 1, false, true, false},    // 3001 ms: reset
      {true, 16, false, false, false},  // still airborne after the reset: not armed
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    fakeNow += f.advanceMs;
    g.airborne = f.airborne;
    const FlightActions actions = updateFlightState(g, fakeClock);
    EXPECT_EQ(actions.takeoff, f.takeoff) << "frame " << i;
    EXPECT_EQ(actions.reset, f.reset) << "frame " << i;
    EXPECT_EQ(actions.downforce, f.downforce) << "frame " << i;
    if (f.reset) {
      EXPECT_FALSE(g.airborne);
      EXPECT_EQ(g.takeoffTime, fakeNow);  // the reset restarts the flight clock
    }
  }
  EXPECT_FALSE(g.takeoffArmed);
}

TEST(GliderWheels, RollAngleWrapsByWholeTurns) {
  EXPECT_NEAR(wrapRollAngle(7.0f), 0.7168145f, 1e-5f);
  EXPECT_EQ(wrapRollAngle(6.0f), 6.0f);
  EXPECT_EQ(wrapRollAngle(-6.0f), -6.0f);
  EXPECT_NEAR(wrapRollAngle(-7.0f), -0.7168145f, 1e-5f);
  EXPECT_NEAR(wrapRollAngle(20.0f), 20.0f - 3.0f * kTwoPi, 1e-5f);
  EXPECT_EQ(wrapRollAngle(INFINITY), 0.0f);
  EXPECT_EQ(wrapRollAngle(NAN), 0.0f);
  const float huge = wrapRollAngle(1.0e12f);  // must end, inside the range
  EXPECT_LE(std::fabs(huge), kTwoPi);
}

TEST(GliderMatrix, ProductMayOverwriteEitherOperand) {
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float ry[9], rx[9];
  rotationAboutY(0.7f, ry);
  rotationAboutX(1.1f, rx);

  float result[9];
  multiplyMatrix33(identity, ry, result);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(result[k], ry[k]);

  float yx[9], xy[9];
  multiplyMatrix33(ry, rx, yx);
  multiplyMatrix33(rx, ry, xy);
  float difference = 0.0f;
  for (int k = 0; k < 9; ++k) difference += std::fabs(yx[k] - xy[k]);
  EXPECT_GT(difference, 0.1f);  // rotations about different axes do not commute

  float left[9], right[9];
  for (int k = 0; k < 9; ++k) left[k] = right[k] = ry[k];
  EXPECT_EQ(multiplyMatrix33(left, rx, left), left);  // result in the left operand
  multiplyMatrix33(ry, right, right);                  // and in the right one
  float ryry[9];
  multiplyMatrix33(ry, ry, ryry);
  for (int k = 0; k < 9; ++k) {
    EXPECT_FLOAT_EQ(left[k], yx[k]);
    EXPECT_NEAR(right[k], ryry[k], 1e-6f);
  }
  // Element (i, j) = row i of a times column j of b.
  const float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const float b[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  const float expected[9] = {30, 24, 18, 84, 69, 54, 138, 114, 90};
  multiplyMatrix33(a, b, result);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(result[k], expected[k]);
}

}  // namespace
