// The solid shapes: their descriptors' checks, queries, mass per unit density and
// Bullet collision shapes.
#include <algorithm>
#include <cmath>

#include "platform/physics/engine.h"

namespace nxbullet {
namespace {

constexpr float kPi = 3.14159265358979f;

// Rejects zero, negatives, NaN and infinity.
bool positive(float v) { return v > 0.0f && std::isfinite(v); }

// Takes half-extents and returns volume and inertia per unit density. For h = (1, 1, 1), the
// volume is 8 and each diagonal entry is 8 x 2 / 3, about 5.33, matching m(a² + b²) / 12 for a
// side-2 cube.
SolidMass boxMass(const NxVec3& h) {
  SolidMass m;
  m.volume = 8.0f * h.x * h.y * h.z;
  m.inertia = NxMat33::diagonal(NxVec3(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z,
                                       h.x * h.x + h.y * h.y) * (m.volume / 3.0f));
  return m;
}

// Each shape builds its Bullet shape lazily on the first collision() call, then owns and reuses
// it.
class BoxShapeImpl final : public ShapeBase<NxBoxShape> {
 public:
  BoxShapeImpl(ActorImpl* owner, const NxBoxShapeDesc& desc, float skin)
      : ShapeBase(owner, desc, skin), dimensions_(desc.dimensions) {}
  NxBoxShape* isBox() override { return this; }
  NxVec3 getDimensions() const override { return dimensions_; }
  bool solidMass(SolidMass& out) const override {
    out = boxMass(dimensions_);
    return true;
  }
  btCollisionShape* collision() override {
    if (!collision_) {
      collision_ = std::make_unique<btBoxShape>(toBt(dimensions_));
      // Bullet rounds a box's corners by its margin; keep small boxes nearly square.
      const float smallest = std::min(dimensions_.x, std::min(dimensions_.y, dimensions_.z));
      // For half-extents (1, 0.1, 1), the smallest is 0.1, which gives a margin of 0.02. Any box
      // whose smallest half-extent is at least 0.2 gets the 0.04 cap.
      collision_->setMargin(std::min(0.04f, 0.2f * smallest));
    }
    return collision_.get();
  }

 private:
  NxVec3 dimensions_;
  std::unique_ptr<btBoxShape> collision_;
};

class SphereShapeImpl final : public ShapeBase<NxSphereShape> {
 public:
  SphereShapeImpl(ActorImpl* owner, const NxSphereShapeDesc& desc, float skin)
      : ShapeBase(owner, desc, skin), radius_(desc.radius) {}
  NxSphereShape* isSphere() override { return this; }
  float getRadius() const override { return radius_; }
  bool solidMass(SolidMass& out) const override {
    // Uses V = 4/3 π r³ and I = 2/5 V r². For r = 1, V is about 4.19 and each diagonal entry about
    // 1.68.
    out.volume = 4.0f / 3.0f * kPi * radius_ * radius_ * radius_;
    out.inertia = NxMat33::diagonal(NxVec3(1, 1, 1) * (0.4f * out.volume * radius_ * radius_));
    return true;
  }
  btCollisionShape* collision() override {
    if (!collision_) collision_ = std::make_unique<btSphereShape>(radius_);
    return collision_.get();
  }

 private:
  float radius_;
  std::unique_ptr<btSphereShape> collision_;
};

class CapsuleShapeImpl final : public ShapeBase<NxCapsuleShape> {
 public:
  CapsuleShapeImpl(ActorImpl* owner, const NxCapsuleShapeDesc& desc, float skin)
      : ShapeBase(owner, desc, skin), radius_(desc.radius), height_(desc.height) {}
  NxCapsuleShape* isCapsule() override { return this; }
  float getRadius() const override { return radius_; }
  float getHeight() const override { return height_; }
  bool solidMass(SolidMass& out) const override {
    // A cylinder along y plus the two half spheres, which together make one sphere.
    const float r = radius_, h = height_;
    // h is the cylinder's length between the hemisphere centres, as in btCapsuleShape, whose axis
    // is also y.
    const float cylinder = kPi * r * r * h, sphere = 4.0f / 3.0f * kPi * r * r * r;
    // For r = 1 and h = 2: the cylinder volume is about 6.28, the sphere about 4.19, and iy is
    // about 3.14 + 1.68 = 4.82.
    const float iy = cylinder * r * r / 2.0f + sphere * 0.4f * r * r;
    // The hemispheres are shifted off the centre by the parallel-axis terms h²/4 + 3hr/8. For r =
    // 1 and h = 2, ix is about 3.67 + 4.19 x 2.15 = 12.67. With h = 0, ix equals iy, a plain
    // sphere.
    const float ix = cylinder * (3.0f * r * r + h * h) / 12.0f +
                     sphere * (0.4f * r * r + h * h / 4.0f + 3.0f * h * r / 8.0f);
    out.volume = cylinder + sphere;
    out.inertia = NxMat33::diagonal(NxVec3(ix, iy, ix));
    return true;
  }
  btCollisionShape* collision() override {
    if (!collision_) collision_ = std::make_unique<btCapsuleShape>(radius_, height_);
    return collision_.get();
  }

 private:
  float radius_, height_;
  std::unique_ptr<btCapsuleShape> collision_;
};

class PlaneShapeImpl final : public ShapeBase<NxPlaneShape> {
 public:
  PlaneShapeImpl(ActorImpl* owner, const NxPlaneShapeDesc& desc, float skin)
      : ShapeBase(owner, desc, skin), normal_(desc.normal), d_(desc.d) {
    // The code divides d_ by the value normalize() returns, rescaling the plane. Normal (0, 2, 0)
    // with d 4 becomes (0, 1, 0) with d 2, which is the same plane. validShapeDesc requires a
    // nonzero normal.
    d_ /= normal_.normalize();
  }
  NxPlaneShape* isPlane() override { return this; }
  // Rotates the normal into the world and carries the local point normal_ x d_ through the pose to
  // get the world d. With identity rotation, translation (0, 3, 0), normal (0, 1, 0) and d 2, the
  // point is (0, 5, 0) and d is 5.
  NxPlane getPlane() const override {
    const NxMat34 pose = getGlobalPose();
    NxPlane plane;
    plane.normal = pose.M * normal_;
    plane.d = plane.normal.dot(pose * (normal_ * d_));
    return plane;
  }
  btCollisionShape* collision() override {
    // Built in the shape's local frame.
    if (!collision_) collision_ = std::make_unique<btStaticPlaneShape>(toBt(normal_), d_);
    return collision_.get();
  }

 private:
  NxVec3 normal_;
  float d_;
  std::unique_ptr<btStaticPlaneShape> collision_;
};

}  // namespace

ShapeCore::ShapeCore(ActorImpl* owner, const NxShapeDesc& desc, float skin)
    : actor(owner),
      type(desc.type),
      localPose(desc.localPose),
      material(desc.materialIndex),
      density(desc.density),
      mass(desc.mass),
      skinWidth(desc.skinWidth >= 0.0f ? desc.skinWidth : skin),
      name(desc.name) {}

// Defined with the mesh shapes.
ShapeCore* createMeshShape(ActorImpl* actor, const NxShapeDesc& desc, float skin);
bool validMeshShapeDesc(const NxShapeDesc& desc);

bool validShapeDesc(const NxShapeDesc& desc, bool dynamicActor) {
  // The same checks apply to every shape type. Written as !(density >= 0), the density test also
  // rejects NaN.
  if (!isRigid(desc.localPose) || !(desc.density >= 0.0f) || !std::isfinite(desc.density) ||
      !std::isfinite(desc.mass) || !std::isfinite(desc.skinWidth))
    return false;
  switch (desc.type) {
    case NX_SHAPE_PLANE: {
      const auto& d = static_cast<const NxPlaneShapeDesc&>(desc);
      // Planes may sit only on non-dynamic actors. So may triangle meshes and heightfields, while
      // convex meshes may sit on either.
      return !dynamicActor && d.normal.isFinite() && d.normal.magnitude() > 0.0f &&
             std::isfinite(d.d);
    }
    case NX_SHAPE_SPHERE: return positive(static_cast<const NxSphereShapeDesc&>(desc).radius);
    case NX_SHAPE_BOX: {
      const NxVec3& h = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
      return positive(h.x) && positive(h.y) && positive(h.z);
    }
    case NX_SHAPE_CAPSULE: {
      const auto& d = static_cast<const NxCapsuleShapeDesc&>(desc);
      // A height of 0 is allowed and yields a sphere.
      return positive(d.radius) && d.height >= 0.0f && std::isfinite(d.height);
    }
    case NX_SHAPE_WHEEL: {
      const auto& d = static_cast<const NxWheelShapeDesc&>(desc);
      // Zero suspension travel and a zero inverse wheel mass are both accepted.
      return positive(d.radius) && d.suspensionTravel >= 0.0f &&
             std::isfinite(d.suspensionTravel) && d.inverseWheelMass >= 0.0f &&
             std::isfinite(d.inverseWheelMass);
    }
    case NX_SHAPE_MESH:
    case NX_SHAPE_HEIGHTFIELD:
      return !dynamicActor && validMeshShapeDesc(desc);
    case NX_SHAPE_CONVEX: return validMeshShapeDesc(desc);
  }
  return false;
}

// Each static_cast relies on desc.type matching the descriptor's real type. A type not listed
// returns null.
ShapeCore* createShape(ActorImpl* actor, const NxShapeDesc& desc, float skin) {
  switch (desc.type) {
    case NX_SHAPE_PLANE:
      return new PlaneShapeImpl(actor, static_cast<const NxPlaneShapeDesc&>(desc), skin);
    case NX_SHAPE_SPHERE:
      return new SphereShapeImpl(actor, static_cast<const NxSphereShapeDesc&>(desc), skin);
    case NX_SHAPE_BOX:
      return new BoxShapeImpl(actor, static_cast<const NxBoxShapeDesc&>(desc), skin);
    case NX_SHAPE_CAPSULE:
      return new CapsuleShapeImpl(actor, static_cast<const NxCapsuleShapeDesc&>(desc), skin);
    case NX_SHAPE_WHEEL:
      return new WheelShapeImpl(actor, static_cast<const NxWheelShapeDesc&>(desc), skin);
    case NX_SHAPE_CONVEX:
    case NX_SHAPE_MESH:
    case NX_SHAPE_HEIGHTFIELD:
      return createMeshShape(actor, desc, skin);
  }
  return nullptr;
}

}  // namespace nxbullet
