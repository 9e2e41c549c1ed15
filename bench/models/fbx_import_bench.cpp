// Import of a large binary FBX (a terrain of 100,352 triangles in the game's layout:
// every corner its own control point, a normal and a UV per corner) through our FBX kit,
// through the whole model import, and through Assimp, in the same run. Prints the
// medians and our speed-up over Assimp.
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

#include "models/model_load.h"
#include "platform/fbx/fbx_kit.h"
#include "platform/fbx/fbx_writer.h"

namespace {

const int kGrid = 224;  // 224 x 224 quads, two triangles each

FbxMeshData terrain() {
  FbxMeshData mesh;
  mesh.name = "Terrain";
  auto height = [](int x, int y) { return 40.0 * std::sin(x * 0.13) * std::cos(y * 0.07) + 0.37 * ((x * 7919 + y * 104729) % 101); };
  const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  int index = 0;
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      for (int c = 0; c < 6; ++c) {
        int px = x + corners[c][0], py = y + corners[c][1];
        mesh.controlPoints.insert(mesh.controlPoints.end(), {px * 12.5, py * 12.5, height(px, py)});
        mesh.polygonVertexIndex.push_back(c % 3 == 2 ? -(index + 1) : index);
        double nx = std::sin(px * 0.3), ny = std::cos(py * 0.2);
        double length = std::sqrt(nx * nx + ny * ny + 1.0);
        mesh.normals.insert(mesh.normals.end(), {nx / length, ny / length, 1.0 / length});
        mesh.uvs.insert(mesh.uvs.end(), {px / 16.0, py / 16.0});
        ++index;
      }
    }
  }
  return mesh;
}

const char* largeFile(bool compress) {
  return compress ? "bench_terrain_deflated.fbx" : "bench_terrain_raw.fbx";
}

void ourKit(benchmark::State& state) {
  const char* path = largeFile(state.range(0) != 0);
  static KFbxSdkManager* manager = KFbxSdkManager::create();
  for (auto _ : state) {
    auto importer = KFbxImporter::create(*manager, "");
    auto scene = KFbxScene::create(*manager, "");
    if (!importer->initialize(path) || !importer->import(*scene)) state.SkipWithError("import failed");
    KFbxMesh* mesh = scene->getRootNode()->getChild(0)->getMesh();
    benchmark::DoNotOptimize(mesh->getControlPoints());
  }
}

void ourModelImport(benchmark::State& state) {
  const char* path = largeFile(state.range(0) != 0);
  static KFbxSdkManager* manager = KFbxSdkManager::create();
  std::ostringstream report;
  std::streambuf* saved = std::cout.rdbuf(report.rdbuf());
  for (auto _ : state) {
    Model model;
    importFbxMesh(&model, manager, path, false, false, nullptr, nullptr);
    if (model.indexCount != 6 * kGrid * kGrid) state.SkipWithError("import failed");
    report.str("");
  }
  std::cout.rdbuf(saved);
}

void assimp(benchmark::State& state) {
  const char* path = largeFile(state.range(0) != 0);
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || scene->mNumMeshes != 1) state.SkipWithError("Assimp import failed");
    benchmark::DoNotOptimize(scene);
  }
}

// The console output plus, at the end, each of our medians against Assimp's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") medians_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* arrays : {"deflated", "raw"}) {
      std::string suffix = std::string("/") + (arrays[0] == 'd' ? "1" : "0") + "/repeats:9_median";
      double theirs = medians_["assimp" + suffix];
      for (const char* ours : {"ourKit", "ourModelImport"}) {
        double mine = medians_[ours + suffix];
        if (mine > 0 && theirs > 0) {
          std::printf("%s arrays: %s median %.2f ms, Assimp median %.2f ms, %.1fx faster\n", arrays,
                      ours, mine, theirs, theirs / mine);
        }
      }
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

BENCHMARK(ourKit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(ourModelImport)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(assimp)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(9);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FbxMeshData mesh = terrain();
  for (bool compress : {true, false}) {
    if (!writeFbxBinary(largeFile(compress), {mesh}, 7400, compress)) return 1;
  }
  // Keep freed memory in the process: otherwise whichever reader runs first pays for
  // fresh pages and the order of the benchmarks decides the comparison.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
