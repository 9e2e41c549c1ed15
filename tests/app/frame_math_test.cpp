/*
 * Checks the frame arithmetic against fixed inputs: the one-second tick across a wrapping
 * millisecond counter, the half-open supersonic speed band, the motion-blur weight and its cap,
 * the air frequency and speed readout at rest, and an aspect ratio that stays finite and positive
 * for a zero height.
 */
#include "app/frame_math.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FrameMath, OneSecondTickComesOnlyAfterMoreThan1000ms) {
  struct Case { uint32_t start, now; bool due; };
  // From 0xFFFFFE00 it is 0x200 = 512 ms to the wrap, plus 0x1E8 = 488, so the first wrap case is
  // exactly 1000 ms.
  const Case cases[] = {
      {5000, 6000, false},              // exactly 1000 ms: not yet
      {5000, 6001, true},
      {0xFFFFFE00u, 0x000001E8u, false},  // 1000 ms across the wrap
      {0xFFFFFE00u, 0x000001E9u, true},   // 1001 ms across the wrap
      {100, 100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oneSecondTickDue(c.now, c.start), c.due) << c.start << " -> " << c.now;
  }
}

TEST(FrameMath, SupersonicBandIsHalfOpen) {
  struct Case { float speed; bool in; };
  const Case cases[] = {{124.4f, false}, {124.5f, true}, {124.9f, true}, {125.0f, false}, {1.0f, false}};
  for (const Case& c : cases) EXPECT_EQ(inSupersonicBand(c.speed), c.in) << c.speed;
}

TEST(FrameMath, MotionBlurWeightGrowsWithSpeedUpTo120) {
  EXPECT_FLOAT_EQ(motionBlurWeight(1.0f), 0.55f / 120.0f);
  // 60 is half of 120, so the weight is half of 0.55.
  EXPECT_FLOAT_EQ(motionBlurWeight(60.0f), 0.275f);
  EXPECT_FLOAT_EQ(motionBlurWeight(120.0f), 0.55f);
  EXPECT_FLOAT_EQ(motionBlurWeight(500.0f), 0.55f);
}

TEST(FrameMath, AirFrequencyAndSpeedReadoutAtRest) {
  EXPECT_FLOAT_EQ(airFrequency(1.0f), 30800.0f);
  EXPECT_FLOAT_EQ(speedKmh(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(airFrequency(100.0f), 110000.0f);
}

TEST(FrameMath, AspectStaysFiniteForZeroHeight) {
  EXPECT_FLOAT_EQ(aspectFor(1024, 768), 1024.0f / 768.0f);
  EXPECT_TRUE(std::isfinite(aspectFor(1024, 0)));
  EXPECT_GT(aspectFor(1024, 0), 0.0f);
}
