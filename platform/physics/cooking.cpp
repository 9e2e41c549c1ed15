// Cooking: a triangle-mesh description written into an NxStream, and read back into a
// mesh. The cooked form is points and 32-bit triangles between a checked header and a
// checksum, so that a short, cut or damaged stream yields no mesh rather than a wrong
// one; the bounding-volume tree is rebuilt from it when the mesh is made.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/physics/engine.h"

namespace nxbullet {
namespace {

constexpr uint32_t kMagic = 0x4D545856u;  // "VXTM"
constexpr uint32_t kVersion = 1;
// Far above any game mesh; keeps a forged header from asking for gigabytes.
constexpr uint32_t kMaxCount = 1u << 22;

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
  void dword(uint32_t v) { sum.add(&v, 4); stream.putDword(v); }
  void real(float v) { sum.add(&v, 4); stream.putFloat(v); }
};

struct CheckedReader {
  NxStream& stream;
  Checksum sum;
  uint32_t dword() { uint32_t v = stream.getDword(); sum.add(&v, 4); return v; }
  float real() { float v = stream.getFloat(); sum.add(&v, 4); return v; }
};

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
      desc.triangles == nullptr || desc.numVertices > kMaxCount ||
      desc.numTriangles > kMaxCount || desc.pointStrideBytes < 12 ||
      desc.triangleStrideBytes < 3 * indexBytes)
    return false;
  points.resize(size_t(desc.numVertices) * 3);
  for (uint32_t i = 0; i < desc.numVertices; ++i) {
    const uint8_t* p = static_cast<const uint8_t*>(desc.points) + size_t(i) * desc.pointStrideBytes;
    std::memcpy(&points[size_t(i) * 3], p, 12);
  }
  for (float v : points)
    if (!std::isfinite(v)) return false;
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
  if (vertices == 0 || triangles == 0 || vertices > kMaxCount || triangles > kMaxCount)
    return nullptr;

  std::vector<float> points(size_t(vertices) * 3);
  for (float& v : points) {
    v = in.real();
    if (!std::isfinite(v)) return nullptr;
  }
  std::vector<uint32_t> indices(size_t(triangles) * 3);
  for (uint32_t& index : indices) {
    index = in.dword();
    if (index >= vertices) return nullptr;
  }
  const uint32_t expected = in.sum.value;
  if (stream.getDword() != expected) return nullptr;
  return new TriangleMeshImpl(std::move(points), std::move(indices), flags, edgeThreshold);
}

}  // namespace nxbullet

bool NxInitCooking(NxUserAllocator*, NxUserOutputStream*) { return true; }

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) {
  std::vector<float> points;
  std::vector<uint32_t> triangles;
  if (!nxbullet::gather(desc, points, triangles)) return false;
  // Winding and index width are settled in the cooked form.
  const uint32_t flags = desc.flags & ~uint32_t(NX_MF_FLIPNORMALS | NX_MF_16_BIT_INDICES);
  const uint32_t vertexCount = desc.numVertices, triangleCount = desc.numTriangles;
  nxbullet::CheckedWriter out{stream, {}};
  out.dword(nxbullet::kMagic);
  out.dword(nxbullet::kVersion);
  out.dword(flags);
  out.real(desc.convexEdgeThreshold);
  out.dword(vertexCount);
  out.dword(triangleCount);
  out.dword(nxbullet::headerCheck(flags, vertexCount, triangleCount));
  for (float v : points) out.real(v);
  for (uint32_t index : triangles) out.dword(index);
  stream.putDword(out.sum.value);
  return true;
}
