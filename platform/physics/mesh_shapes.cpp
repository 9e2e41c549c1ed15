// Shapes made from meshes: convex hulls, static triangle meshes and height fields.
#include <cmath>

#include "platform/physics/engine.h"

namespace nxbullet {
namespace {

// Reads vertex `index` from a flat x, y, z array: index 2 reads floats 6, 7 and 8.
NxVec3 pointAt(const std::vector<float>& points, uint32_t index) {
  return NxVec3(points[size_t(index) * 3], points[size_t(index) * 3 + 1],
                points[size_t(index) * 3 + 2]);
}

// Outer product a bᵀ, so m[i][j] = a_i · b_j.
NxMat33 outer(const NxVec3& a, const NxVec3& b) {
  NxMat33 m;
  const float av[3] = {a.x, a.y, a.z}, bv[3] = {b.x, b.y, b.z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = av[i] * bv[j];
  return m;
}

// Adds s times m to `to`, element by element.
void addScaled(NxMat33& to, const NxMat33& m, float s) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) to.m[i][j] += m.m[i][j] * s;
}

// Volume, centroid and inertia of a closed, outward-wound triangle surface, summed over
// the tetrahedra that its triangles span with the origin (second moments as covariance).
SolidMass closedSurfaceMass(const std::vector<float>& points, const std::vector<uint32_t>& tris) {
  SolidMass m;
  NxMat33 covariance = NxMat33::zero();
  NxVec3 moment;
  // A trailing one or two indices that do not make a whole triangle are skipped.
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const NxVec3 a = pointAt(points, tris[t]), b = pointAt(points, tris[t + 1]),
                 c = pointAt(points, tris[t + 2]);
    // Six times the signed volume of the tetrahedron (origin, a, b, c). Triangles seen from their
    // back by the origin give negative terms, so the origin need not lie inside the solid.
    // Example: a = (1,0,0), b = (0,1,0), c = (0,0,1) gives det 1, volume 1/6.
    const float det = a.dot(b.cross(c));
    m.volume += det / 6.0f;
    // First moment of that tetrahedron: its centroid (a + b + c) / 4 times its volume det / 6.
    moment += (a + b + c) * (det / 24.0f);
    const NxVec3 sum = a + b + c;
    // Second moment of a tetrahedron with one vertex at the origin: det / 120 times (aaᵀ + bbᵀ +
    // ccᵀ + (a+b+c)(a+b+c)ᵀ).
    NxMat33 s = outer(a, a);
    addScaled(s, outer(b, b), 1.0f);
    addScaled(s, outer(c, c), 1.0f);
    addScaled(s, outer(sum, sum), 1.0f);
    addScaled(covariance, s, det / 120.0f);
  }
  // Inward winding, an open surface, no triangles or a NaN volume all fail this test and give a
  // zero SolidMass. Callers then read volume 0 as no mass.
  if (!(m.volume > 0.0f)) return SolidMass();
  m.centroid = moment * (1.0f / m.volume);
  // Parallel-axis shift: subtracting V·c·cᵀ moves the second moments from the origin to the
  // centroid.
  addScaled(covariance, outer(m.centroid, m.centroid), -m.volume);  // about the centroid
  // Inertia comes from the covariance as trace(C)·I − C, per unit density.
  const float trace = covariance.m[0][0] + covariance.m[1][1] + covariance.m[2][2];
  m.inertia = NxMat33::diagonal(NxVec3(trace, trace, trace));
  addScaled(m.inertia, covariance, -1.0f);
  return m;
}

// A convex hull shape that carries mass. Its collision shape is built on first use from the hull's
// vertices.
class ConvexShapeImpl final : public ShapeBase<NxConvexShape> {
 public:
  ConvexShapeImpl(ActorImpl* owner, const NxConvexShapeDesc& desc, float skin)
      : ShapeBase(owner, desc, skin), mesh_(static_cast<ConvexMeshImpl*>(desc.meshData)) {}
  NxConvexShape* isConvexMesh() override { return this; }
  NxConvexMesh& getConvexMesh() const override { return *mesh_; }
  // Recomputed from the hull on every call; nothing is cached.
  bool solidMass(SolidMass& out) const override {
    out = closedSurfaceMass(mesh_->points(), mesh_->triangles());
    return out.volume > 0.0f;
  }
  btCollisionShape* collision() override {
    if (!collision_) {
      const std::vector<float>& p = mesh_->points();
      // Bullet reads the points with a 12-byte stride, so one point is one x, y, z triple of the
      // flat array.
      collision_ = std::make_unique<btConvexHullShape>(p.data(), int(p.size() / 3),
                                                       3 * int(sizeof(float)));
      // The Bullet margin is the resolved skin width, the overlap allowance described in
      // ShapeCore.
      collision_->setMargin(skinWidth);
    }
    return collision_.get();
  }

 private:
  ConvexMeshImpl* mesh_;
  std::unique_ptr<btConvexHullShape> collision_;
};

// Shares the SDK mesh's single collision shape. It keeps the default solidMass, so it carries no
// mass.
class TriangleMeshShapeImpl final : public ShapeBase<NxTriangleMeshShape> {
 public:
  TriangleMeshShapeImpl(ActorImpl* owner, const NxTriangleMeshShapeDesc& desc, float skin)
      : ShapeBase(owner, desc, skin), mesh_(static_cast<TriangleMeshImpl*>(desc.meshData)) {
    meshFlags = desc.meshFlags;
  }
  NxTriangleMeshShape* isTriangleMesh() override { return this; }
  NxTriangleMesh& getTriangleMesh() const override { return *mesh_; }
  btCollisionShape* collision() override { return mesh_->collisionShape(); }

 private:
  TriangleMeshImpl* mesh_;
};

class HeightFieldShapeImpl final : public ShapeBase<NxHeightFieldShape> {
 public:
  HeightFieldShapeImpl(ActorImpl* owner, const NxHeightFieldShapeDesc& desc, float skin)
      : ShapeBase(owner, desc, skin),
        field_(static_cast<HeightFieldImpl*>(desc.heightField)),
        scale_(desc.rowScale, desc.heightScale, desc.columnScale),
        hole_(desc.holeMaterial) {}
  NxHeightFieldShape* isHeightField() override { return this; }
  NxHeightField& getHeightField() const override { return *field_; }
  // The local triangle is carried into world space by the shape's global pose (actor pose times
  // local pose).
  bool getTriangle(uint32_t index, NxTriangle& worldTriangle) const override {
    if (!localTriangle(index, worldTriangle)) return false;
    const NxMat34 pose = getGlobalPose();
    for (NxVec3& v : worldTriangle.verts) v = pose * v;
    return true;
  }
  btCollisionShape* collision() override;

 private:
  bool localTriangle(uint32_t index, NxTriangle& out) const;
  // Example: row 2 with a row scale of 0.5 gives x = 1.
  NxVec3 corner(uint32_t row, uint32_t column) const {
    return NxVec3(row * scale_.x, field_->sample(row, column).height * scale_.y,
                  column * scale_.z);
  }

  HeightFieldImpl* field_;
  NxVec3 scale_;  // row, height, column
  // Triangles whose material equals this are holes. The value 0 turns holes off.
  NxMaterialIndex hole_;
  // Collision: the field's triangles as a mesh in the shape's frame.
  std::vector<float> points_;
  std::vector<int> triangles_;
  std::unique_ptr<btTriangleIndexVertexArray> arrays_;
  std::unique_ptr<btBvhTriangleMeshShape> collision_;
};

// Cell (r, c) holds triangles 2 (r columns + c) and the next; its diagonal runs from
// (r, c) to (r + 1, c + 1), or from (r + 1, c) to (r, c + 1) when the sample's tess flag is
// set. Both triangles face +y for positive scales.
bool HeightFieldShapeImpl::localTriangle(uint32_t index, NxTriangle& out) const {
  const uint32_t rows = field_->getNbRows(), columns = field_->getNbColumns();
  // Example with 4 columns: index 11 is cell 5, so r = 1, c = 1, second triangle.
  const uint32_t cell = index / 2, r = cell / columns, c = cell % columns;
  // The last row and last column have no far corners, so their cells hold no triangles. The rows <
  // 2 and columns < 2 tests keep rows − 1 and columns − 1 from wrapping as unsigned values.
  if (rows < 2 || columns < 2 || r >= rows - 1 || c >= columns - 1) return false;
  const NxHeightFieldSample& s = field_->sample(r, c);
  const bool second = (index & 1) != 0;
  const uint8_t material = second ? s.materialIndex1 : s.materialIndex0;
  if (hole_ != 0 && material == hole_) return false;
  const NxVec3 p00 = corner(r, c), p01 = corner(r, c + 1), p10 = corner(r + 1, c),
               p11 = corner(r + 1, c + 1);
  if (!s.tessFlag)
    out = second ? NxTriangle{{p00, p01, p11}} : NxTriangle{{p00, p11, p10}};
  else
    out = second ? NxTriangle{{p10, p01, p11}} : NxTriangle{{p00, p01, p10}};
  return true;
}

btCollisionShape* HeightFieldShapeImpl::collision() {
  if (collision_ || points_.size() > 0) return collision_.get();
  // Counts two slots for every sample. localTriangle rejects the slots in the last row and column,
  // and the holes.
  const uint32_t count = 2 * field_->getNbRows() * field_->getNbColumns();
  NxTriangle t;
  for (uint32_t i = 0; i < count; ++i) {
    if (!localTriangle(i, t)) continue;
    for (const NxVec3& v : t.verts) {
      // Each vertex's index is the vertex count before it is appended.
      triangles_.push_back(int(points_.size() / 3));
      points_.insert(points_.end(), {v.x, v.y, v.z});
    }
  }
  if (triangles_.empty()) return nullptr;  // all holes: nothing to collide with
  // Bullet keeps pointers into points_ and triangles_. The early return above keeps these vectors
  // from being refilled afterwards.
  arrays_ = std::make_unique<btTriangleIndexVertexArray>(
      int(triangles_.size() / 3), triangles_.data(), 3 * int(sizeof(int)),
      int(points_.size() / 3), points_.data(), 3 * int(sizeof(float)));
  // Quantized bounding boxes are on and the tree is built at once.
  collision_ = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true, true);
  return collision_.get();
}

}  // namespace

// Convex and triangle-mesh shapes need only their mesh. Height fields also need finite scales and
// non-zero row and column scales; a height scale of 0 passes. Any other type is refused.
bool validMeshShapeDesc(const NxShapeDesc& desc) {
  switch (desc.type) {
    case NX_SHAPE_CONVEX: return static_cast<const NxConvexShapeDesc&>(desc).meshData != nullptr;
    case NX_SHAPE_MESH:
      return static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData != nullptr;
    case NX_SHAPE_HEIGHTFIELD: {
      const auto& d = static_cast<const NxHeightFieldShapeDesc&>(desc);
      return d.heightField != nullptr && std::isfinite(d.heightScale) &&
             std::isfinite(d.rowScale) && std::isfinite(d.columnScale) && d.rowScale != 0.0f &&
             d.columnScale != 0.0f;
    }
    default: return false;
  }
}

// Allocates the shape class that matches the type, casting the descriptor to it. Returns null for
// any other type.
ShapeCore* createMeshShape(ActorImpl* actor, const NxShapeDesc& desc, float skin) {
  switch (desc.type) {
    case NX_SHAPE_CONVEX:
      return new ConvexShapeImpl(actor, static_cast<const NxConvexShapeDesc&>(desc), skin);
    case NX_SHAPE_MESH:
      return new TriangleMeshShapeImpl(actor, static_cast<const NxTriangleMeshShapeDesc&>(desc),
                                       skin);
    case NX_SHAPE_HEIGHTFIELD:
      return new HeightFieldShapeImpl(actor, static_cast<const NxHeightFieldShapeDesc&>(desc),
                                      skin);
    default: return nullptr;
  }
}

}  // namespace nxbullet
