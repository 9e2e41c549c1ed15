// Cooked streams that once crashed, hung or misled mesh creation, replayed through the
// cooked-mesh fuzzer's own trial: each must come out as no mesh, or as a mesh made in
// bounded time, and a scene on it must step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fuzz/cooked_mesh_trial.h"
#include "platform/physics/engine.h"
#include "tests/physics/engine_support.h"

namespace {

using fuzzcooked::meshPartsInput;
using fuzzcooked::runCookedMeshTrial;

fuzzcooked::TrialResult replay(const std::vector<uint8_t>& input) {
  return runCookedMeshTrial(input.data(), input.size());
}

const std::vector<float> kTrianglePoints = {0, 0, 0, 0, 0, 1, 1, 0, 0};

TEST(CookedHostile, AWellFormedTriangleMakesAMeshWithInnerEdges) {
  const auto result = replay(meshPartsInput(NX_MF_HARDWARE_MESH, kTrianglePoints, {0, 1, 2}));
  EXPECT_TRUE(result.meshMade);
  EXPECT_TRUE(result.innerEdges);
  EXPECT_TRUE(result.roundTrips);
}

// Flag bits the cooker never writes: a 16-bit or flipped stream would be described as
// such by saveToDesc while its arrays hold 32-bit triangles as cooked.
TEST(CookedHostile, FlagsTheCookerNeverWritesMakeNoMesh) {
  for (uint32_t flags : {uint32_t(NX_MF_16_BIT_INDICES), uint32_t(NX_MF_FLIPNORMALS),
                         uint32_t(NX_MF_HARDWARE_MESH | NX_MF_16_BIT_INDICES), 1u << 8, 1u << 31})
    EXPECT_FALSE(replay(meshPartsInput(flags, kTrianglePoints, {0, 1, 2})).meshMade)
        << "flags " << flags;
}

// Points so far out that the tree's one-unit padding of the mesh's box is lost in float
// precision: the box has no size and quantizing into it divides by zero.
TEST(CookedHostile, PointsBeyondTheTreesReachMakeNoMesh) {
  // The fuzzer's finding: mesh parts of one point at x = 3.5e13, one triangle (0, 0, 0).
  const std::vector<uint8_t> found = {0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x56,
                                      0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0e,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x56};
  EXPECT_FALSE(replay(found).meshMade);
  struct Case {
    float x;
    bool made;
  };
  for (const Case& c : {Case{3.0e7f, false}, Case{-3.0e7f, false}, Case{3.0e38f, false},
                        Case{1.0e6f, true}, Case{-1.0e6f, true}}) {
    const std::vector<float> points = {c.x, 0, 0, c.x, 0, 1, c.x, 1, 0};
    EXPECT_EQ(replay(meshPartsInput(0, points, {0, 1, 2})).meshMade, c.made) << "x " << c.x;
  }
}

// Bullet's tree keeps 21 bits of triangle index: one triangle more would alias triangle 0
// of a part that does not exist.
TEST(CookedHostile, MoreTrianglesThanTheTreeCanIndexMakeNoMesh) {
  constexpr uint32_t kCells = 1024;  // 2 * 1024^2 = 2^21 triangles, then one more
  enginetest::FlatGrid grid(0, 0, 0, kCells, 1.0f);
  grid.triangles.insert(grid.triangles.end(), {0, 1, kCells + 2});
  enginetest::VectorStream stream;
  nxbullet::writeCookedTriangleMesh(stream, 0, 0.001f, uint32_t(grid.points.size() / 3),
                                    grid.points.data(), uint32_t(grid.triangles.size() / 3),
                                    grid.triangles.data());
  EXPECT_FALSE(replay(stream.bytes).meshMade);
}

// A stream that stops short of what its header claims is given up within a block of
// values, not read (and stored) to the header's counts.
TEST(CookedHostile, AShortStreamIsNotReadFarPastItsEnd) {
  struct CountingStream : enginetest::VectorStream {
    size_t requested = 0;
    void getBytes(void* to, uint32_t size) override {
      requested += size;
      VectorStream::getBytes(to, size);
    }
  };
  const std::vector<float> points(3 * 100000, 1.0f);
  CountingStream stream;
  nxbullet::writeCookedTriangleMesh(stream, 0, 0.001f, 100000, points.data(), 1,
                                    std::vector<uint32_t>{0, 1, 2}.data());
  stream.bytes.resize(1000);
  NxPhysicsSDK* sdk =
      NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
  EXPECT_EQ(sdk->createTriangleMesh(stream), nullptr);
  EXPECT_LE(stream.requested, 1000u + 4 * 4097);
  sdk->release();
}

// Many triangles on top of each other: every one overlaps every other, so the inner-edge
// pass would be quadratic in their number. The mesh is made, without inner-edge smoothing.
TEST(CookedHostile, StackedTrianglesMakeAMeshWithoutInnerEdges) {
  std::vector<uint16_t> stacked;
  for (int i = 0; i < 20000; ++i) stacked.insert(stacked.end(), {0, 1, 2});
  const auto result = replay(meshPartsInput(0, kTrianglePoints, stacked));
  EXPECT_TRUE(result.meshMade);
  EXPECT_FALSE(result.innerEdges);
}

// A fine, long road: thin triangles whose boxes overlap their neighbours' keep the
// inner-edge smoothing.
TEST(CookedHostile, ADenseRoadKeepsItsInnerEdges) {
  std::vector<float> points;
  std::vector<uint16_t> triangles;
  constexpr int kSections = 4000;
  for (int i = 0; i <= kSections; ++i) {
    const float angle = 0.002f * i, radius = 300.0f;
    for (float side : {-6.0f, 6.0f})
      points.insert(points.end(), {(radius + side) * std::cos(angle), 0.01f * i,
                                   (radius + side) * std::sin(angle)});
  }
  for (int i = 0; i < kSections; ++i) {
    const auto a = uint16_t(2 * i);
    triangles.insert(triangles.end(), {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3),
                                       uint16_t(a + 2)});
  }
  const auto result = replay(meshPartsInput(0, points, triangles));
  EXPECT_TRUE(result.meshMade);
  EXPECT_TRUE(result.innerEdges);
}

}  // namespace
