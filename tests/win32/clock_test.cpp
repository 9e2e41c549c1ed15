// timeGetTime: a monotonic millisecond clock that wraps like the Windows one.
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { setClockOffsetForTesting(0); }

  // Shifts the clock so that it reads about `value` now.
  static void setClockTo(DWORD value) {
    setClockOffsetForTesting(0);
    setClockOffsetForTesting(value - timeGetTime());
  }
};

TEST_F(ClockTest, OffsetIsKept) {
  setClockOffsetForTesting(12345u);
  EXPECT_EQ(clockOffsetForTesting(), 12345u);
}

TEST_F(ClockTest, ElapsedTimeIsRightAcrossEveryBoundary) {
  struct Case {
    const char* name;
    DWORD start;
    bool wraps;  // the later reading is numerically smaller
  };
  const Case cases[] = {
      {"ordinary", 1000000u, false},
      {"signed boundary", 0x7FFFFFFFu - 20u, false},
      {"32-bit wrap", 0xFFFFFFFFu - 20u, true},
  };
  const DWORD sleepMs = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setClockTo(c.start);
    const DWORD before = timeGetTime();
    EXPECT_LT(before - c.start, 5u);
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    const DWORD after = timeGetTime();
    EXPECT_GE(after - before, sleepMs);
    EXPECT_LT(after - before, sleepMs + 1000u);
    EXPECT_EQ(after < before, c.wraps);
  }
}

TEST_F(ClockTest, NeverStepsBack) {
  setClockTo(0xFFFFFFFFu - 2u);  // the readings run through the wrap
  DWORD previous = timeGetTime();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  while (std::chrono::steady_clock::now() < end) {
    const DWORD now = timeGetTime();
    // A step back would show as a huge unsigned difference.
    ASSERT_LT(now - previous, 1000u);
    previous = now;
  }
}

}  // namespace
