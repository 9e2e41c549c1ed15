// Triangle-mesh creation from a cooked stream (tree, inner-edge information) for a
// well-spread terrain and for the same number of triangles stacked on one another, the
// case where the inner-edge pass would meet every pair of triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "physics/memory_stream.h"
#include "platform/physics/nx_physics.h"

namespace {

struct Mesh {
  std::vector<float> points;
  std::vector<uint32_t> triangles;
};

// A rippled square grid of about `count` triangles.
Mesh terrain(int count) {
  Mesh m;
  const int n = int(std::sqrt(count / 2.0));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      m.points.insert(m.points.end(), {2.0f * i, std::sin(0.3f * i) * std::cos(0.2f * j), 2.0f * j});
  const auto at = [n](int i, int j) { return uint32_t(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      m.triangles.insert(m.triangles.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j),
                                             at(i + 1, j + 1), at(i + 1, j)});
  return m;
}

// One triangle `count` times over.
Mesh stacked(int count) {
  Mesh m{{0, 0, 0, 0, 0, 1, 1, 0, 0}, {}};
  for (int i = 0; i < count; ++i) m.triangles.insert(m.triangles.end(), {0, 1, 2});
  return m;
}

void createMesh(benchmark::State& state, const Mesh& mesh) {
  NxTriangleMeshDesc desc;
  desc.numVertices = uint32_t(mesh.points.size() / 3);
  desc.numTriangles = uint32_t(mesh.triangles.size() / 3);
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 12;
  desc.points = mesh.points.data();
  desc.triangles = mesh.triangles.data();
  MemoryWriteBuffer cooked;
  if (!NxCookTriangleMesh(desc, cooked)) {
    state.SkipWithError("cooking failed");
    return;
  }
  NxPhysicsSDK* sdk =
      NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
  for (auto _ : state) {
    MemoryReadBuffer in(cooked.data, cooked.length);
    benchmark::DoNotOptimize(sdk->createTriangleMesh(in));
    state.PauseTiming();
    sdk->release();  // the meshes go with the SDK
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(),
                             nullptr);
    state.ResumeTiming();
  }
  sdk->release();
  state.counters["triangles"] = double(desc.numTriangles);
}

void BM_CreateTerrainMesh(benchmark::State& state) {
  createMesh(state, terrain(int(state.range(0))));
}
void BM_CreateStackedMesh(benchmark::State& state) {
  createMesh(state, stacked(int(state.range(0))));
}

BENCHMARK(BM_CreateTerrainMesh)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateStackedMesh)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
