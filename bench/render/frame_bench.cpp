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
#include "audio/audio_system.h"
#include "physics/physics_world.h"
#include "platform/win32/win32.h"
#include "tests/render/scene_fixture.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;

// The game's bitmap fonts, made as start-up makes them, so that the heads-up display
// costs what it costs in the game.
int32_t* makeFont(int height, int weight) {
  auto* cell = new int32_t(static_cast<int32_t>(glGenLists(96)));
  HFONT font = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           FF_DONTCARE | DEFAULT_PITCH, "Tahoma");
  HGDIOBJ previous = SelectObject(gameWindowDC, font);
  wglUseFontBitmapsA(gameWindowDC, 32, 96, static_cast<DWORD>(*cell));
  SelectObject(gameWindowDC, previous);
  DeleteObject(font);
  return cell;
}

void startGame(int* argc, char** argv) {
  glutInit(argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ACCUM);
  glutInitWindowSize(kWidth, kHeight);
  glutCreateWindow("Velotrex frame benchmark");
  glewInit();
  gameWindowDC = GetDC(FindWindowA("GLUT", nullptr));
  render_test::buildGameScene();
  render_test::resetOptions();
  initAudioSystem();
  menu = createMenu(new Menu);
  fontLarge = makeFont(-300, FW_BOLD);
  fontMedium = makeFont(-60, FW_BOLD);
  fontSmall = makeFont(-20, FW_DONTCARE);
  onReshape(kWidth, kHeight);
  // A race under way: menu hidden, not paused, one physics step outstanding.
  menu->visible = false;
  paused = false;
  newRacePending = false;
  lapStartTime = timeGetTime();
  stepPhysics(false);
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
  startGame(&argc, argv);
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
