// The frame clock of elapsedFrameSeconds. Its own program: the first call is only first
// once per process.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "physics/physics_world.h"
#include "platform/win32/win32.h"

namespace {

TEST(FrameClock, FirstCallIsAboutZeroAndTheWrapIsHarmless) {
  EXPECT_LT(elapsedFrameSeconds(), 0.005f);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const float waited = elapsedFrameSeconds();
  EXPECT_GE(waited, 0.029f);
  EXPECT_LT(waited, 1.0f);

  // Just before the 32-bit clock wraps, then across it.
  setClockOffsetForTesting(0);
  setClockOffsetForTesting(0xFFFFFFF0u - timeGetTime());
  elapsedFrameSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_LT(timeGetTime(), 0x1000u);  // wrapped
  const float across = elapsedFrameSeconds();
  EXPECT_GE(across, 0.039f);
  EXPECT_LT(across, 1.0f);
  setClockOffsetForTesting(0);
}

}  // namespace
