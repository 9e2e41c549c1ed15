// Mesh descriptions and the SDK-owned meshes made from them: triangle meshes (cooked
// through an NxStream), convex meshes and height fields.
#pragma once

#include <cstdint>

#include "platform/physics/nx_math.h"

// Mesh description flags.
enum NxMeshFlags : uint32_t {
  NX_MF_FLIPNORMALS = 1 << 0,     // triangles are wound the other way round
  NX_MF_16_BIT_INDICES = 1 << 1,  // indices are 16-bit instead of 32-bit
  NX_MF_HARDWARE_MESH = 1 << 2,   // meant for hardware scenes; no effect here
};

constexpr uint32_t NX_NOT_HEIGHTFIELD = 255;

// The seven fields every mesh description starts with.
struct NxSimpleTriangleMesh {
  uint32_t numVertices = 0;
  uint32_t numTriangles = 0;
  uint32_t pointStrideBytes = 0;
  uint32_t triangleStrideBytes = 0;
  const void* points = nullptr;     // numVertices points of 3 floats
  const void* triangles = nullptr;  // numTriangles triples of vertex indices
  uint32_t flags = 0;               // NxMeshFlags
};

struct NxConvexMeshDesc : NxSimpleTriangleMesh {};

struct NxTriangleMeshDesc : NxSimpleTriangleMesh {
  uint32_t materialIndexStride = 0;
  const void* materialIndices = nullptr;
  uint32_t heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
  float heightFieldVerticalExtent = 0.0f;
  void* pmap = nullptr;
  float convexEdgeThreshold = 0.001f;
};

// A triangle mesh for static triangle-mesh shapes; created by the SDK from a cooked
// stream and owned by it.
class NxTriangleMesh {
 public:
  // Fills the description with the mesh's own arrays (32-bit indices, tightly packed),
  // which live as long as the mesh.
  virtual bool saveToDesc(NxTriangleMeshDesc& desc) const = 0;

 protected:
  virtual ~NxTriangleMesh() = default;
};

// A convex mesh: the hull of its points; triangles as described.
class NxConvexMesh {
 public:
  virtual bool saveToDesc(NxConvexMeshDesc& desc) const = 0;

 protected:
  virtual ~NxConvexMesh() = default;
};

// One height-field sample. A triangle whose material equals the shape's hole material
// is a hole: it neither collides nor exists for queries.
struct NxHeightFieldSample {
  int16_t height = 0;
  uint8_t materialIndex0 = 0;  // the cell's first triangle
  uint8_t materialIndex1 = 0;  // the cell's second triangle
  bool tessFlag = false;       // false: the cell is split from (r, c) to (r+1, c+1)
};

struct NxHeightFieldDesc {
  uint32_t nbRows = 0;
  uint32_t nbColumns = 0;
  const NxHeightFieldSample* samples = nullptr;  // nbRows x nbColumns, row after row
};

class NxHeightField {
 public:
  virtual uint32_t getNbRows() const = 0;
  virtual uint32_t getNbColumns() const = 0;

 protected:
  virtual ~NxHeightField() = default;
};

struct NxTriangle {
  NxVec3 verts[3];
};
