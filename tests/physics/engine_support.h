// Helpers for tests of the engine layer alone: an SDK and scene, simple actors, a stream
// in a vector, a cooked mesh.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/physics/nx_physics.h"

namespace enginetest {

// This is both the default frame length for frames() and the sub-step length the scene's fixed
// step is measured against.
constexpr float kStep = 1.0f / 60.0f;

// An NxStream over a growing byte vector, read from the front.
class VectorStream : public NxStream {
 public:
  // Written bytes are appended here, and reads consume them from readAt forward.
  std::vector<uint8_t> bytes;
  size_t readAt = 0;

  uint8_t getByte() override { return get<uint8_t>(); }
  uint16_t getWord() override { return get<uint16_t>(); }
  uint32_t getDword() override { return get<uint32_t>(); }
  float getFloat() override { return get<float>(); }
  double getDouble() override { return get<double>(); }
  // Reading past the end yields zero bytes and leaves readAt at the end, so a truncated stream
  // reads as if padded with zeros instead of failing.
  void getBytes(void* to, uint32_t size) override {
    for (uint32_t i = 0; i < size; ++i)
      static_cast<uint8_t*>(to)[i] = readAt < bytes.size() ? bytes[readAt++] : 0;
  }
  NxStream& putByte(uint8_t v) override { return putBytes(&v, 1); }
  NxStream& putWord(uint16_t v) override { return putBytes(&v, 2); }
  NxStream& putDword(uint32_t v) override { return putBytes(&v, 4); }
  NxStream& putFloat(float v) override { return putBytes(&v, 4); }
  NxStream& putDouble(double v) override { return putBytes(&v, 8); }
  // Values are stored as their raw in-memory bytes: 1, 2, 4, 4 and 8 bytes for byte, word, dword,
  // float and double.
  NxStream& putBytes(const void* from, uint32_t size) override {
    const auto* p = static_cast<const uint8_t*>(from);
    bytes.insert(bytes.end(), p, p + size);
    return *this;
  }

 private:
  // Each typed read fills a value of sizeof(T) bytes through getBytes, so it shares getBytes' zero
  // padding at the end.
  template <typename T>
  T get() {
    T v;
    getBytes(&v, sizeof v);
    return v;
  }
};

// A flat square grid of cells x cells quads of `cell` units at height y, centred on
// (cx, cz), wound to face up.
struct FlatGrid {
  std::vector<float> points;
  std::vector<uint32_t> triangles;

  // The grid has (cells + 1)² points, with i stepping along x and j along z. start shifts it onto
  // the centre: with 2 cells of 1, x runs from cx - 1 to cx + 1.
  FlatGrid(float cx, float y, float cz, int cells, float cell) {
    const float start = -0.5f * cells * cell;
    for (int i = 0; i <= cells; ++i)
      for (int j = 0; j <= cells; ++j)
        points.insert(points.end(), {cx + start + i * cell, y, cz + start + j * cell});
    // Points are stored row by row with cells + 1 per row, so at(i, j) is i·(cells + 1) + j.
    const auto at = [cells](int i, int j) { return uint32_t(i * (cells + 1) + j); };
    // Each cell gives two triangles, 2·cells² in all. For the first one the edges are (0, 0, cell)
    // and (cell, 0, cell), and their cross product is (0, cell², 0), which points up.
    for (int i = 0; i < cells; ++i)
      for (int j = 0; j < cells; ++j)
        triangles.insert(triangles.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j),
                                           at(i + 1, j + 1), at(i + 1, j)});
  }

  // The descriptor points into this grid's vectors, so the grid must outlive any cooking that uses
  // it; both strides are three 4-byte values.
  NxTriangleMeshDesc desc() const {
    NxTriangleMeshDesc d;
    d.numVertices = uint32_t(points.size() / 3);
    d.numTriangles = uint32_t(triangles.size() / 3);
    d.pointStrideBytes = 12;
    d.triangleStrideBytes = 12;
    d.points = points.data();
    d.triangles = triangles.data();
    return d;
  }
};

class SceneTest : public ::testing::Test {
 protected:
  // Each test gets its own SDK and a software scene; gravity() is virtual so a subclass can change
  // it before the scene is made.
  void SetUp() override {
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(),
                             nullptr);
    ASSERT_NE(sdk, nullptr);
    sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
    NxSceneDesc desc;
    desc.gravity = gravity();
    desc.simType = NX_SIMULATION_SW;
    scene = sdk->createScene(desc);
    ASSERT_NE(scene, nullptr);
  }
  void TearDown() override {
    // Only the SDK is released here; the tests rely on that release taking any scenes still in it,
    // including scenes a test made itself.
    if (sdk != nullptr) sdk->release();
  }
  virtual NxVec3 gravity() const { return NxVec3(0.0f, -10.0f, 0.0f); }

  // Each frame is one simulate call, then a flush, then a non-blocking fetch repeated until the
  // rigid-body results are in, so the state can be read as soon as the call returns.
  void frames(int count, float seconds = kStep) {
    for (int i = 0; i < count; ++i) {
      scene->simulate(seconds);
      scene->flushStream();
      while (!scene->fetchResults(NX_RIGID_BODY_FINISHED, false)) {
      }
    }
  }

  // half is passed as half-extents. A static box gets no body and density 0, because a body needs
  // a positive density to have mass.
  NxActor* box(const NxVec3& at, const NxVec3& half, bool dynamic = true,
               NxMaterialIndex material = 0, float density = 1.0f) {
    NxBoxShapeDesc shape;
    shape.dimensions = half;
    shape.materialIndex = material;
    NxBodyDesc body;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    desc.body = dynamic ? &body : nullptr;
    desc.density = dynamic ? density : 0.0f;
    desc.globalPose.t = at;
    return scene->createActor(desc);
  }

  NxActor* sphere(const NxVec3& at, float radius, float density = 1.0f) {
    NxSphereShapeDesc shape;
    shape.radius = radius;
    NxBodyDesc body;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    desc.body = &body;
    desc.density = density;
    desc.globalPose.t = at;
    return scene->createActor(desc);
  }

  // The mesh is cooked into an in-memory stream and read straight back; a cooking failure gives
  // null.
  NxTriangleMesh* cook(const NxTriangleMeshDesc& desc) {
    VectorStream stream;
    if (!NxCookTriangleMesh(desc, stream)) return nullptr;
    return sdk->createTriangleMesh(stream);
  }

  NxActor* staticMesh(NxTriangleMesh* mesh, uint32_t meshFlags = 3) {
    NxTriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    shape.meshFlags = meshFlags;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    return scene->createActor(desc);
  }

  NxPhysicsSDK* sdk = nullptr;
  NxScene* scene = nullptr;
};

}  // namespace enginetest
