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
  edgeInfo_ = std::make_unique<btTriangleInfoMap>();
  btGenerateInternalEdgeInfo(shape_.get(), edgeInfo_.get());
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
