// The SDK's meshes: triangle meshes with their bounding-volume tree and inner-edge
// information, and convex hulls.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cstring>

#include "platform/physics/engine.h"

namespace nxbullet {

namespace {

// The shared head of a mesh description, pointing at the mesh's own arrays.
void describeArrays(NxSimpleTriangleMesh& desc, const std::vector<float>& points,
                    const std::vector<uint32_t>& triangles) {
  desc.numVertices = uint32_t(points.size() / 3);
  desc.numTriangles = uint32_t(triangles.size() / 3);
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 12;
  desc.points = points.data();
  desc.triangles = triangles.data();
}

// The inner-edge pass looks, for every triangle, at each triangle whose box in the tree
// overlaps its own: linear on a surface a game is made of (the generated track meets 14
// such pairs per triangle), quadratic where many triangles lie on top of each other.
// Above this many pairs per triangle on average the mesh goes without inner-edge
// smoothing, so that its creation stays linear in its triangles.
constexpr uint64_t kEdgePairsPerTriangle = 64;

// Whether the inner-edge pass would meet at most `budget` overlapping pairs; walks the
// tree as Bullet's box query does, but stops as soon as the budget is spent.
bool overlapsWithin(btBvhTriangleMeshShape& shape, const std::vector<float>& points,
                    const std::vector<uint32_t>& triangles, uint64_t budget) {
  btOptimizedBvh& tree = *shape.getOptimizedBvh();
  const btQuantizedBvhNode* nodes = &tree.getQuantizedNodeArray()[0];
  const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  uint64_t pairs = 0;
  for (size_t t = 0; t < triangles.size(); t += 3) {
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
    for (size_t c = 0; c < 3; ++c) {
      const float* p = &points[size_t(triangles[t + c]) * 3];
      const btVector3 corner(p[0], p[1], p[2]);
      low.setMin(corner);
      high.setMax(corner);
    }
    unsigned short queryLow[3], queryHigh[3];
    tree.quantizeWithClamp(queryLow, low, 0);
    tree.quantizeWithClamp(queryHigh, high, 1);
    for (int i = 0; i < end;) {
      const btQuantizedBvhNode& node = nodes[i];
      const bool overlap = testQuantizedAabbAgainstQuantizedAabb(
          queryLow, queryHigh, node.m_quantizedAabbMin, node.m_quantizedAabbMax);
      if (overlap && node.isLeafNode() && ++pairs > budget) return false;
      i += overlap || node.isLeafNode() ? 1 : node.getEscapeIndex();
    }
  }
  return true;
}

}  // namespace

TriangleMeshImpl::TriangleMeshImpl(std::vector<float> points, std::vector<uint32_t> triangles,
                                   uint32_t flags, float convexEdgeThreshold)
    : points_(std::move(points)),
      triangles_(std::move(triangles)),
      flags_(flags),
      convexEdgeThreshold_(convexEdgeThreshold) {
  // Bullet reads the indices as ints; every index is below the vertex count, far under 2^31.
  arrays_ = std::make_unique<btTriangleIndexVertexArray>(
      int(triangles_.size() / 3), reinterpret_cast<int*>(triangles_.data()), 3 * int(sizeof(int)),
      int(points_.size() / 3), points_.data(), 3 * int(sizeof(float)));
  shape_ = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true, true);
  const uint64_t triangleCount = triangles_.size() / 3;
  if (overlapsWithin(*shape_, points_, triangles_, kEdgePairsPerTriangle * triangleCount)) {
    edgeInfo_ = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(shape_.get(), edgeInfo_.get());
  }
}

TriangleMeshImpl::~TriangleMeshImpl() = default;

bool TriangleMeshImpl::saveToDesc(NxTriangleMeshDesc& desc) const {
  desc = NxTriangleMeshDesc();
  describeArrays(desc, points_, triangles_);
  desc.flags = flags_;
  desc.convexEdgeThreshold = convexEdgeThreshold_;
  return true;
}

ConvexMeshImpl* ConvexMeshImpl::create(const NxConvexMeshDesc& desc) {
  if (desc.numVertices < 4 || desc.points == nullptr || desc.pointStrideBytes < 12 ||
      desc.numVertices > (1u << 16))
    return nullptr;
  std::vector<float> input(size_t(desc.numVertices) * 3);
  for (uint32_t i = 0; i < desc.numVertices; ++i) {
    const uint8_t* p = static_cast<const uint8_t*>(desc.points) + size_t(i) * desc.pointStrideBytes;
    std::memcpy(&input[size_t(i) * 3], p, 12);
  }
  for (float v : input)
    if (!std::isfinite(v)) return nullptr;

  btConvexHullComputer hull;
  hull.compute(input.data(), 3 * int(sizeof(float)), int(desc.numVertices), 0, 0);
  if (hull.vertices.size() < 4 || hull.faces.size() < 4) return nullptr;
  auto* mesh = new ConvexMeshImpl();
  for (int i = 0; i < hull.vertices.size(); ++i) {
    const btVector3& v = hull.vertices[i];
    mesh->points_.insert(mesh->points_.end(), {float(v.x()), float(v.y()), float(v.z())});
  }
  // Each face is a loop of edges; fan it into triangles around its first vertex.
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const int origin = first->getSourceVertex();
    const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
    while (edge->getTargetVertex() != origin) {
      mesh->triangles_.insert(mesh->triangles_.end(),
                              {uint32_t(origin), uint32_t(edge->getSourceVertex()),
                               uint32_t(edge->getTargetVertex())});
      edge = edge->getNextEdgeOfFace();
    }
  }
  return mesh;
}

bool ConvexMeshImpl::saveToDesc(NxConvexMeshDesc& desc) const {
  desc = NxConvexMeshDesc();
  describeArrays(desc, points_, triangles_);
  return true;
}

// Contacts with a mesh marked for smooth sphere collisions: a contact at an edge between
// two faces of the mesh takes the face normal, so that things slide and roll across the
// mesh's inner edges without a bump.
bool adjustInnerEdgeContact(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int part0,
                            int index0, const btCollisionObjectWrapper* wrap1, int part1,
                            int index1) {
  if (wrap0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, wrap0, wrap1, part0, index0);
  else if (wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, wrap1, wrap0, part1, index1);
  return true;
}

}  // namespace nxbullet
