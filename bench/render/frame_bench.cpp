// Frames per second of the running game (race running, menu hidden, every option at its
// start value, camera mode 4, the glider at rest on the start straight), drawn by the
// frame driver in a 1024 x 768 window, next to the floor of this machine: a frame that
// only clears, blends the accumulation buffer and swaps. Both in one run, with their ratio.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "app/menu.h"
#include "app/race.h"
#include "app/startup.h"
#include "app/window.h"
#include "platform/win32/win32.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;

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

void BM_GameFrame(benchmark::State& state) {
  for (auto _ : state) onDisplay();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameFrame)->UseRealTime()->MinTime(5.0);

void BM_ClearBlendSwapFrame(benchmark::State& state) {
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glAccum(GL_MULT, 0.55f / 120.0f);
    glAccum(GL_ACCUM, 1.0f - 0.55f / 120.0f);
    glAccum(GL_RETURN, 1.0f);
    glFlush();
    glutSwapBuffers();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearBlendSwapFrame)->UseRealTime()->MinTime(5.0);

// Keeps each benchmark's seconds per frame for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) secondsPerFrame[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> secondsPerFrame;
};

}  // namespace

int main(int argc, char** argv) {
  startRace(&argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto game = reporter.secondsPerFrame.find("BM_GameFrame/min_time:5.000/real_time");
  const auto floor = reporter.secondsPerFrame.find("BM_ClearBlendSwapFrame/min_time:5.000/real_time");
  if (game != reporter.secondsPerFrame.end() && floor != reporter.secondsPerFrame.end()) {
    std::printf("game frame takes %.1f times the clear-blend-swap frame\n",
                game->second / floor->second);
  }
  benchmark::Shutdown();
  return 0;
}
