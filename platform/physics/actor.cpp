// Actors: creation from a descriptor, mass from the shapes, the Bullet body, and every
// read and write of the actor interface.
//
// Frames: Bullet moves a body's centre-of-mass frame B; the actor frame A is where the
// game's shapes and poses live. With the mass frame M (centre of mass and principal axes
// in the actor frame), B = A x M.
#include <cmath>

#include "platform/physics/engine.h"

namespace nxbullet {
namespace {

NxMat33 rotateInertia(const NxMat33& r, const NxMat33& inertia) { return r * inertia * r.transposed(); }

// Inertia of a point mass at offset d about the origin: m (|d|^2 E - d d^T).
NxMat33 parallelAxis(float mass, const NxVec3& d) {
  const float dv[3] = {d.x, d.y, d.z};
  NxMat33 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = mass * ((i == j ? d.dot(d) : 0.0f) - dv[i] * dv[j]);
  return r;
}

void add(NxMat33& to, const NxMat33& m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) to.m[i][j] += m.m[i][j];
}

}  // namespace

ActorImpl::ActorImpl(SceneImpl* scene, const NxActorDesc& desc)
    : scene_(scene), name_(desc.name), dynamic_(desc.body != nullptr), pose_(desc.globalPose) {
  userData = desc.userData;
  for (const NxShapeDesc* shapeDesc : desc.shapes)
    addShape(nxbullet::createShape(this, *shapeDesc, scene->sdk()->skinWidth()));
  if (dynamic_) {
    const NxBodyDesc& body = *desc.body;
    linearVelocity_ = initialLinearVelocity_ = body.linearVelocity;
    angularVelocity_ = initialAngularVelocity_ = body.angularVelocity;
    angularDamping_ = simAngularDamping_ = body.angularDamping;
    simLinearDamping_ = body.linearDamping;
    bodyFlags_ = body.flags;
    wakeCounter_ = body.wakeUpCounter;
    computeMass(desc);
  }
  simMassLocal_ = massLocal_;
  centerOfMass_ = (pose_ * massLocal_).t;
}

ActorImpl::~ActorImpl() {
  if (inWorld_) detach();
  for (ShapeCore* core : cores_) delete core;
}

void ActorImpl::addShape(ShapeCore* core) {
  cores_.push_back(core);
  shapes_.push_back(core->shape());
}

// Mass, centre of mass and principal inertia: given by the body descriptor, or summed
// over the solid shapes at the actor's density (a body mass alone rescales that sum).
void ActorImpl::computeMass(const NxActorDesc& desc) {
  const NxBodyDesc& body = *desc.body;
  const NxVec3& given = body.massSpaceInertia;
  if (body.mass > 0.0f && given.x > 0.0f && given.y > 0.0f && given.z > 0.0f) {
    mass_ = body.mass;
    massLocal_ = body.massLocalPose;
    massInertia_ = given;
    return;
  }
  float total = 0.0f;
  NxVec3 moment;
  std::vector<std::pair<float, SolidMass>> parts;
  for (ShapeCore* core : cores_) {
    SolidMass solid;
    if (!core->solidMass(solid) || !(solid.volume > 0.0f)) continue;
    const float m = core->mass > 0.0f ? core->mass : desc.density * core->density * solid.volume;
    solid.centroid = core->localPose * solid.centroid;
    solid.inertia = rotateInertia(core->localPose.M, solid.inertia);
    for (auto& row : solid.inertia.m)
      for (float& v : row) v *= m / solid.volume;
    parts.emplace_back(m, solid);
    total += m;
    moment += solid.centroid * m;
  }
  if (!(total > 0.0f) || !std::isfinite(total)) return;  // no mass: the scene refuses it
  const NxVec3 center = moment * (1.0f / total);
  NxMat33 inertia = NxMat33::zero();
  for (const auto& [m, solid] : parts) {
    add(inertia, solid.inertia);
    add(inertia, parallelAxis(m, solid.centroid - center));
  }
  const float scale = body.mass > 0.0f ? body.mass / total : 1.0f;
  mass_ = total * scale;
  btMatrix3x3 tensor = toBt(inertia), axes;
  tensor.diagonalize(axes, btScalar(1e-9), 32);
  if (axes.determinant() < 0) axes.setValue(-axes[0][0], axes[0][1], axes[0][2], -axes[1][0],
                                            axes[1][1], axes[1][2], -axes[2][0], axes[2][1],
                                            axes[2][2]);
  massLocal_ = {toNx(axes), center};
  massInertia_ = NxVec3(float(tensor[0][0]), float(tensor[1][1]), float(tensor[2][2])) * scale;
}

NxShape* ActorImpl::createShape(const NxShapeDesc& desc) {
  if (!validShapeDesc(desc, dynamic_) || scene_->material(desc.materialIndex) == nullptr)
    return nullptr;
  ShapeCore* core = nxbullet::createShape(this, desc, scene_->sdk()->skinWidth());
  addShape(core);
  scene_->submit([this, core] {
    if (core->type == NX_SHAPE_WHEEL) {
      simWheels_.push_back(static_cast<WheelShapeImpl*>(core));
      static_cast<WheelShapeImpl*>(core)->refreshSnapshot();
    } else {
      rebuildCollision();
      applyMaterial();
    }
  });
  return core->shape();
}

NxShape* ActorImpl::shapeOfChild(int childIndex) const {
  if (childShapes_.empty()) return nullptr;
  if (compound_ && childIndex >= 0 && childIndex < int(childShapes_.size()))
    return childShapes_[size_t(childIndex)]->shape();
  return childShapes_[0]->shape();
}

void ActorImpl::refreshSnapshot(bool evenAsleep) {
  if (!body_) return;
  // A body asleep since the last copy has not moved; its copy stands.
  const bool awake = body_->isActive();
  if (!evenAsleep && !awake && !awakeAtSnapshot_) return;
  awakeAtSnapshot_ = awake;
  const btTransform& b = body_->getCenterOfMassTransform();
  pose_ = toNx(b) * simMassLocal_.inverseRT();
  centerOfMass_ = toNx(b.getOrigin());
  linearVelocity_ = toNx(body_->getLinearVelocity());
  angularVelocity_ = toNx(body_->getAngularVelocity());
  for (WheelShapeImpl* wheel : simWheels_) wheel->refreshSnapshot();
}

void ActorImpl::forgetContactsWith(const ActorImpl* released) {
  for (WheelShapeImpl* wheel : simWheels_) wheel->forgetContactsWith(released);
}

NxVec3 ActorImpl::getLocalPointVelocity(const NxVec3& point) const {
  return linearVelocity_ + angularVelocity_.cross(pose_ * point - centerOfMass_);
}

}  // namespace nxbullet
