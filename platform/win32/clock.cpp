// timeGetTime on a monotonic clock, with a test hook to move it across the wrap-around.
#include "platform/win32/win32.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<DWORD> clockOffset{0};
}

DWORD timeGetTime() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // Truncation to 32 bits is the point: the value wraps like the Windows clock.
  return static_cast<DWORD>(static_cast<uint64_t>(ms)) + clockOffset.load();
}

void setClockOffsetForTesting(DWORD offset) { clockOffset.store(offset); }

DWORD clockOffsetForTesting() { return clockOffset.load(); }
