// The running game's steady frame (race running, menu hidden, every option at its start
// value, camera mode 4, the glider settled on the start straight), drawn by the frame
// driver in a 1024 x 768 window, next to the floor of this machine: a frame that only
// clears, blends the accumulation buffer and swaps. Each frame is timed on its own, from
// one buffer swap to the next, because a frame rate hides the long frames: the summary
// lines give the median, the 90th percentile and the longest frame of each, and the
// ratio of the medians.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/menu.h"
#include "app/race.h"
#include "app/startup.h"
#include "app/window.h"
#include "physics/glider.h"
#include "platform/win32/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kWidth = 1024;
const int kHeight = 768;
const int kTimedFrames = 300;

// Settling: the glider drops from its spawn and bounces; it counts as settled once it has
// stayed on its wheels within a small distance of one place for this many frames. (It
// keeps bobbing a little on its springs, so its speed is no guide.)
const int kSettledFrames = 30;
const float kRestDistance = 0.1f;
const double kSettleLimitSeconds = 180.0;

std::vector<double> gameFrameMs;
std::vector<double> floorFrameMs;

// The game's own start-up in the run directory, then a race under way: menu hidden, not
// paused, the start-up step outstanding as the first running frame expects it.
void startRace(int* argc, char** argv) {
  startGame(argc, argv);
  onReshape(kWidth, kHeight);
  menu->visible = false;
  paused = false;
  newRacePending = false;
  lapStartTime = timeGetTime();
}

// Runs the race untimed until the glider has settled (or the time limit passes).
void settleRace() {
  const Clock::time_point start = Clock::now();
  int frames = 0;
  int atRest = 0;
  Vector3 restPlace{};
  while (glider != nullptr && atRest < kSettledFrames) {
    onDisplay();
    ++frames;
    const Vector3 p = glider->pose.position;
    const float dx = p.x - restPlace.x, dy = p.y - restPlace.y, dz = p.z - restPlace.z;
    if (!glider->airborne && dx * dx + dy * dy + dz * dz < kRestDistance * kRestDistance) {
      ++atRest;
    } else {
      atRest = 0;
      restPlace = p;
    }
    if (std::chrono::duration<double>(Clock::now() - start).count() > kSettleLimitSeconds) {
      std::printf("the glider did not settle in %.0f s; timing from here\n", kSettleLimitSeconds);
      return;
    }
  }
  std::printf("settled after %d untimed frames (%.1f s)\n", frames,
              std::chrono::duration<double>(Clock::now() - start).count());
}

// Times each iteration of `frame` from the end of the one before it, that is from swap
// to swap, into `frameMs`.
template <typename Frame>
void timeFrames(benchmark::State& state, std::vector<double>& frameMs, Frame frame) {
  frameMs.clear();
  frameMs.reserve(static_cast<size_t>(state.max_iterations));
  Clock::time_point last = Clock::now();
  for (auto _ : state) {
    frame();
    const Clock::time_point now = Clock::now();
    frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}

void BM_GameFrame(benchmark::State& state) {
  settleRace();
  timeFrames(state, gameFrameMs, [] { onDisplay(); });
}
BENCHMARK(BM_GameFrame)->UseRealTime()->Iterations(kTimedFrames);

void BM_ClearBlendSwapFrame(benchmark::State& state) {
  timeFrames(state, floorFrameMs, [] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glAccum(GL_MULT, 0.55f / 120.0f);
    glAccum(GL_ACCUM, 1.0f - 0.55f / 120.0f);
    glAccum(GL_RETURN, 1.0f);
    glFlush();
    glutSwapBuffers();
  });
}
BENCHMARK(BM_ClearBlendSwapFrame)->UseRealTime()->Iterations(kTimedFrames);

// Prints the median (the mean of the middle two for an even count), the 90th percentile
// by nearest rank and the longest of the frames, and returns the median; 0 without frames.
double printSummary(const char* name, std::vector<double> frameMs) {
  if (frameMs.empty()) return 0.0;
  std::sort(frameMs.begin(), frameMs.end());
  const size_t n = frameMs.size();
  const double median = n % 2 == 1 ? frameMs[n / 2] : (frameMs[n / 2 - 1] + frameMs[n / 2]) / 2.0;
  const size_t rank = static_cast<size_t>(std::ceil(0.9 * static_cast<double>(n)));
  std::printf("%s: median %.1f ms, p90 %.1f ms, max %.1f ms over %zu frames\n", name, median,
              frameMs[std::max<size_t>(rank, 1) - 1], frameMs.back(), n);
  return median;
}

}  // namespace

int main(int argc, char** argv) {
  startRace(&argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double gameMedian = printSummary("game frame", gameFrameMs);
  const double floorMedian = printSummary("floor frame", floorFrameMs);
  if (gameMedian > 0.0 && floorMedian > 0.0) {
    std::printf("game frame median takes %.1f times the floor frame median\n",
                gameMedian / floorMedian);
  }
  benchmark::Shutdown();
  return 0;
}
