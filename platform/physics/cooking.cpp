// Cooking: a triangle-mesh description written into an NxStream, and read back into a
// mesh. The cooked form is points and 32-bit triangles between a checked header and a
// checksum, with the running checksum also after every block, so that a short, cut or
// damaged stream yields no mesh rather than a wrong one; the bounding-volume tree is
// rebuilt from it when the mesh is made.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/physics/engine.h"

namespace nxbullet {
namespace {

constexpr uint32_t kMagic = 0x4D545856u;  // "VXTM"
constexpr uint32_t kVersion = 2;
// Far above any game mesh; keeps a forged header from asking for gigabytes.
constexpr uint32_t kMaxVertices = 1u << 22;
// Bullet's quantized tree keeps a triangle's index in 21 bits of a leaf (the rest is the
// part id), so a mesh of more triangles would alias them.
constexpr uint32_t kMaxTriangles = 1u << 21;
// Bullet's tree pads the mesh's box by one unit and quantizes within it; a float loses
// that unit from 2^24 on, and the box then has no size. A million units is far beyond
// any track and well inside.
constexpr float kMaxCoordinate = 1048576.0f;
// The only mesh flag a cooked stream keeps: winding and index width are settled in the
// points and triangles themselves.
constexpr uint32_t kCookedFlags = NX_MF_HARDWARE_MESH;
// After every block of this many values the stream carries the running checksum, so that
// a stream shorter than its header claims fails within one block, before the arrays
// grow much beyond the bytes actually there.
constexpr uint32_t kBlockValues = 4096;

// FNV-1a over every byte that passes, in the order it passes.
struct Checksum {
  uint32_t value = 2166136261u;
  void add(const void* bytes, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 16777619u;
  }
};

struct CheckedWriter {
  NxStream& stream;
  Checksum sum;
  uint32_t values = 0;
  void dword(uint32_t v) { sum.add(&v, 4); stream.putDword(v); }
  void real(float v) { sum.add(&v, 4); stream.putFloat(v); }
  void bodyDword(uint32_t v) { dword(v); counted(); }
  void bodyReal(float v) { real(v); counted(); }
  void counted() {
    if (++values % kBlockValues == 0) stream.putDword(sum.value);
  }
};

struct CheckedReader {
  NxStream& stream;
  Checksum sum;
  uint32_t values = 0;
  uint32_t dword() { uint32_t v = stream.getDword(); sum.add(&v, 4); return v; }
  float real() { float v = stream.getFloat(); sum.add(&v, 4); return v; }
  // Body values: false when a block's checksum does not match.
  bool bodyDword(uint32_t& v) { v = dword(); return counted(); }
  bool bodyReal(float& v) { v = real(); return counted(); }
  bool counted() { return ++values % kBlockValues != 0 || stream.getDword() == sum.value; }
};

// Finite and within reach of the tree.
bool usableCoordinate(float v) { return std::fabs(v) <= kMaxCoordinate; }

uint32_t headerCheck(uint32_t flags, uint32_t vertices, uint32_t triangles) {
  Checksum sum;
  const uint32_t words[] = {kMagic, kVersion, flags, vertices, triangles};
  sum.add(words, sizeof words);
  return sum.value;
}

uint32_t indexAt(const NxSimpleTriangleMesh& desc, uint32_t triangle, int corner) {
  const uint8_t* base = static_cast<const uint8_t*>(desc.triangles) +
                        size_t(triangle) * desc.triangleStrideBytes;
  if (desc.flags & NX_MF_16_BIT_INDICES) {
    uint16_t v;
    std::memcpy(&v, base + corner * 2, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, base + corner * 4, 4);
  return v;
}

// Gathers the description into tight arrays; false when it is no valid mesh.
bool gather(const NxTriangleMeshDesc& desc, std::vector<float>& points,
            std::vector<uint32_t>& triangles) {
  const uint32_t indexBytes = (desc.flags & NX_MF_16_BIT_INDICES) ? 2 : 4;
  if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.points == nullptr ||
      desc.triangles == nullptr || desc.numVertices > kMaxVertices ||
      desc.numTriangles > kMaxTriangles || desc.pointStrideBytes < 12 ||
      desc.triangleStrideBytes < 3 * indexBytes)
    return false;
  points.resize(size_t(desc.numVertices) * 3);
  for (uint32_t i = 0; i < desc.numVertices; ++i) {
    const uint8_t* p = static_cast<const uint8_t*>(desc.points) + size_t(i) * desc.pointStrideBytes;
    std::memcpy(&points[size_t(i) * 3], p, 12);
  }
  for (float v : points)
    if (!usableCoordinate(v)) return false;
  triangles.resize(size_t(desc.numTriangles) * 3);
  const bool flip = (desc.flags & NX_MF_FLIPNORMALS) != 0;
  for (uint32_t t = 0; t < desc.numTriangles; ++t)
    for (int c = 0; c < 3; ++c) {
      const uint32_t index = indexAt(desc, t, flip && c > 0 ? 3 - c : c);
      if (index >= desc.numVertices) return false;
      triangles[size_t(t) * 3 + c] = index;
    }
  return true;
}

}  // namespace

TriangleMeshImpl* readCookedTriangleMesh(NxStream& stream) {
  CheckedReader in{stream, {}};
  if (in.dword() != kMagic || in.dword() != kVersion) return nullptr;
  const uint32_t flags = in.dword();
  const float edgeThreshold = in.real();
  const uint32_t vertices = in.dword();
  const uint32_t triangles = in.dword();
  if (in.dword() != headerCheck(flags, vertices, triangles)) return nullptr;
  if ((flags & ~kCookedFlags) != 0 || vertices == 0 || triangles == 0 ||
      vertices > kMaxVertices || triangles > kMaxTriangles)
    return nullptr;

  // The arrays grow as the blocks arrive, not to the header's counts up front.
  const size_t pointValues = size_t(vertices) * 3, indexValues = size_t(triangles) * 3;
  std::vector<float> points;
  points.reserve(std::min<size_t>(pointValues, kBlockValues));
  for (size_t i = 0; i < pointValues; ++i) {
    float v;
    if (!in.bodyReal(v) || !usableCoordinate(v)) return nullptr;
    points.push_back(v);
  }
  std::vector<uint32_t> indices;
  indices.reserve(std::min<size_t>(indexValues, kBlockValues));
  for (size_t i = 0; i < indexValues; ++i) {
    uint32_t index;
    if (!in.bodyDword(index) || index >= vertices) return nullptr;
    indices.push_back(index);
  }
  const uint32_t expected = in.sum.value;
  if (stream.getDword() != expected) return nullptr;
  return new TriangleMeshImpl(std::move(points), std::move(indices), flags, edgeThreshold);
}

void writeCookedTriangleMesh(NxStream& stream, uint32_t flags, float edgeThreshold,
                             uint32_t vertexCount, const float* points, uint32_t triangleCount,
                             const uint32_t* triangles) {
  CheckedWriter out{stream, {}};
  out.dword(kMagic);
  out.dword(kVersion);
  out.dword(flags);
  out.real(edgeThreshold);
  out.dword(vertexCount);
  out.dword(triangleCount);
  out.dword(headerCheck(flags, vertexCount, triangleCount));
  for (size_t i = 0; i < size_t(vertexCount) * 3; ++i) out.bodyReal(points[i]);
  for (size_t i = 0; i < size_t(triangleCount) * 3; ++i) out.bodyDword(triangles[i]);
  stream.putDword(out.sum.value);
}

}  // namespace nxbullet

bool NxInitCooking(NxUserAllocator*, NxUserOutputStream*) { return true; }

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) {
  std::vector<float> points;
  std::vector<uint32_t> triangles;
  if (!nxbullet::gather(desc, points, triangles)) return false;
  nxbullet::writeCookedTriangleMesh(stream, desc.flags & nxbullet::kCookedFlags,
                                    desc.convexEdgeThreshold, desc.numVertices, points.data(),
                                    desc.numTriangles, triangles.data());
  return true;
}
