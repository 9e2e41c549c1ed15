// The simulation side of an actor: its Bullet body and collision shape, the sub-step
// hooks, and the writes of the actor interface (each one a command, see engine.h).
#include <cmath>

#include "platform/physics/engine.h"

namespace nxbullet {
namespace {

// A rate of 0.5 per second gives 1 - e^-0.5, about 0.39; a negative rate is clamped to zero and
// gives no damping.
btScalar bulletDamping(float perSecond) {
  // Bullet takes the fraction of velocity lost per second.
  return btScalar(1.0f - std::exp(-std::max(0.0f, perSecond)));
}

// Each rotation entry must be within 1e-6 of the identity and the translation shorter than 1e-6;
// rebuildCollision uses this to decide whether one solid can serve as the body's shape without a
// compound.
bool nearIdentity(const NxMat34& p) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(p.M.m[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-6f) return false;
  return p.t.magnitude() < 1e-6f;
}

}  // namespace

// Uses simMassLocal_, the simulation side's mass frame, so commands run inside the sub-step see
// the value they themselves set.
btTransform ActorImpl::bodyTransformFor(const NxMat34& actorPose) const {
  return toBt(actorPose * simMassLocal_);
}

// rebuildCollision runs first so that compound_ and childShapes_ exist before the shape is chosen.
// A static actor gets mass zero and zero inertia, which Bullet treats as a static body.
void ActorImpl::attach() {
  rebuildCollision();
  btCollisionShape* shape = compound_ ? compound_.get() : childShapes_[0]->collision();
  const btScalar bodyMass = dynamic_ ? btScalar(mass_) : btScalar(0);
  btRigidBody::btRigidBodyConstructionInfo info(bodyMass, nullptr, shape,
                                                dynamic_ ? toBt(massInertia_) : btVector3(0, 0, 0));
  body_ = std::make_unique<btRigidBody>(info);
  body_->setUserPointer(this);
  body_->setCenterOfMassTransform(bodyTransformFor(pose_));
  if (dynamic_) {
    if (bodyFlags_ & NX_BF_DISABLE_GRAVITY) body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body_->setLinearVelocity(toBt(initialLinearVelocity_));
    body_->setAngularVelocity(toBt(initialAngularVelocity_));
    body_->setDamping(bulletDamping(simLinearDamping_), bulletDamping(simAngularDamping_));
  }
  for (ShapeCore* core : cores_) {
    // detach clears simWheels_, so attaching again does not list a wheel twice.
    if (core->type == NX_SHAPE_WHEEL) simWheels_.push_back(static_cast<WheelShapeImpl*>(core));
    // One shape with smooth sphere collisions is enough to set the custom material callback on the
    // whole body.
    if (core->meshFlags & NX_MESH_SMOOTH_SPHERE_COLLISIONS)
      body_->setCollisionFlags(body_->getCollisionFlags() |
                               btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  applyMaterial();
  scene_->world().addRigidBody(body_.get());
  // Gravity is zeroed again after the body is added, because the world gives each added body its
  // gravity.
  if (bodyFlags_ & NX_BF_DISABLE_GRAVITY) body_->setGravity(btVector3(0, 0, 0));
  inWorld_ = true;
  scene_->addSimActor(this);
  // Passing true copies pose and velocities even when the body starts asleep.
  refreshSnapshot(true);
}

void ActorImpl::detach() {
  // The body leaves the world before it is destroyed. Clearing childShapes_ makes shapeOfChild
  // return null until the next attach.
  scene_->world().removeRigidBody(body_.get());
  scene_->removeSimActor(this);
  inWorld_ = false;
  body_.reset();
  compound_.reset();
  childShapes_.clear();
  simWheels_.clear();
}

// The body's collision shape: the one solid itself when it sits at the centre-of-mass
// frame, else a compound of all solids placed relative to that frame. A body already in
// the world is taken out and put back, as Bullet wants for a new shape.
void ActorImpl::rebuildCollision() {
  std::vector<ShapeCore*> solids;
  for (ShapeCore* core : cores_)
    if (core->collision() != nullptr) solids.push_back(core);
  const NxMat34 toMassFrame = simMassLocal_.inverseRT();
  std::unique_ptr<btCompoundShape> compound;
  // One box at the actor origin, with the centre of mass also there, gives identity and is used
  // directly. Move the centre of mass to (0,-0.5,0) and a compound holds the box at (0,0.5,0).
  // Zero or several solids always give a compound.
  if (solids.size() != 1 || !nearIdentity(toMassFrame * solids[0]->localPose)) {
    // The constructor flag enables Bullet's dynamic child tree only for more than eight children.
    compound = std::make_unique<btCompoundShape>(solids.size() > 8);
    for (ShapeCore* core : solids)
      compound->addChildShape(toBt(toMassFrame * core->localPose), core->collision());
  }
  btCollisionShape* shape = compound ? compound.get() : solids[0]->collision();
  if (body_ && inWorld_) scene_->world().removeRigidBody(body_.get());
  if (body_) body_->setCollisionShape(shape);
  if (body_ && inWorld_) {
    scene_->world().addRigidBody(body_.get());
    if (bodyFlags_ & NX_BF_DISABLE_GRAVITY) body_->setGravity(btVector3(0, 0, 0));
  }
  // The old compound is freed only here, after the body already points at the new shape.
  compound_ = std::move(compound);
  childShapes_ = std::move(solids);
}

// Bullet has one friction and restitution per body: those of its first solid's material.
void ActorImpl::applyMaterial() {
  // Before attach there is no body; attach calls this again once it has one.
  if (!body_) return;
  const ShapeCore* first = childShapes_.empty() ? nullptr : childShapes_[0];
  const MaterialImpl* material = scene_->material(first ? first->material : 0);
  // Material 0 is the fallback when the scene has no material for the chosen index.
  if (material == nullptr) material = scene_->material(0);
  const NxMaterialDesc& m = material->desc();
  body_->setFriction(m.dynamicFriction);
  body_->setRestitution(m.restitution);
  body_->setUserIndex(combineBits(m));
}

bool ActorImpl::usesMaterial(NxMaterialIndex index) const {
  // Mirrors applyMaterial's choice: the first solid's material, or index 0 when there are no
  // solids.
  return !childShapes_.empty() ? childShapes_[0]->material == index : index == 0;
}

void ActorImpl::beforeSubStep(float seconds) {
  if (!dynamic_) return;
  // The accumulated force from addLocalForce is applied again at every sub-step.
  if (!pendingForce_.fuzzyZero()) body_->applyCentralForce(pendingForce_);
  // The counter drops by each sub-step's length and keeps the body active while it stays positive;
  // 0.05 with 1/60 s sub-steps lasts about three sub-steps.
  if (wakeCounter_ > 0.0f) {
    wakeCounter_ -= seconds;
    body_->activate(true);
  }
}

// ---- Writes -----------------------------------------------------------------------------

void ActorImpl::setGlobalPose(const NxMat34& pose) {
  if (!isRigid(pose)) return;
  scene_->submit([this, pose] {
    body_->setCenterOfMassTransform(bodyTransformFor(pose));
    // A static body is never activated, so its bounding box is updated by hand instead.
    if (dynamic_)
      body_->activate(true);
    else
      scene_->world().updateSingleAabb(body_.get());
    // The copy is forced so that reads see the new pose even for a sleeping body.
    refreshSnapshot(true);
  });
}

void ActorImpl::setGlobalPosition(const NxVec3& position) {
  if (!position.isFinite()) return;
  scene_->submit([this, position] {
    // Rebuilds the actor pose as body frame times the inverse mass frame and replaces only its
    // translation.
    NxMat34 pose = toNx(body_->getCenterOfMassTransform()) * simMassLocal_.inverseRT();
    pose.t = position;
    body_->setCenterOfMassTransform(bodyTransformFor(pose));
    if (dynamic_) body_->activate(true); else scene_->world().updateSingleAabb(body_.get());
    refreshSnapshot(true);
  });
}

void ActorImpl::setGlobalOrientation(const NxMat33& orientation) {
  if (!isRigid(NxMat34{orientation, NxVec3()})) return;
  scene_->submit([this, orientation] {
    NxMat34 pose = toNx(body_->getCenterOfMassTransform()) * simMassLocal_.inverseRT();
    pose.M = orientation;
    body_->setCenterOfMassTransform(bodyTransformFor(pose));
    if (dynamic_) body_->activate(true); else scene_->world().updateSingleAabb(body_.get());
    refreshSnapshot(true);
  });
}

void ActorImpl::setLinearVelocity(const NxVec3& velocity) {
  if (!dynamic_ || !velocity.isFinite()) return;
  scene_->submit([this, velocity] {
    body_->setLinearVelocity(toBt(velocity));
    // A zero velocity is still written, but it does not wake the body.
    if (!body_->getLinearVelocity().fuzzyZero()) body_->activate(true);
    refreshSnapshot(true);
  });
}

void ActorImpl::setAngularVelocity(const NxVec3& velocity) {
  if (!dynamic_ || !velocity.isFinite()) return;
  scene_->submit([this, velocity] {
    body_->setAngularVelocity(toBt(velocity));
    if (!body_->getAngularVelocity().fuzzyZero()) body_->activate(true);
    refreshSnapshot(true);
  });
}

void ActorImpl::setLinearMomentum(const NxVec3& momentum) {
  if (!dynamic_ || !momentum.isFinite()) return;
  scene_->submit([this, momentum] {
    // A momentum of (10,0,0) on a mass of 2 gives a velocity of (5,0,0).
    body_->setLinearVelocity(toBt(momentum) * body_->getInvMass());
    if (!body_->getLinearVelocity().fuzzyZero()) body_->activate(true);
    refreshSnapshot(true);
  });
}

void ActorImpl::setAngularMomentum(const NxVec3& momentum) {
  if (!dynamic_ || !momentum.isFinite()) return;
  scene_->submit([this, momentum] {
    body_->setAngularVelocity(body_->getInvInertiaTensorWorld() * toBt(momentum));
    if (!body_->getAngularVelocity().fuzzyZero()) body_->activate(true);
    refreshSnapshot(true);
  });
}

void ActorImpl::setAngularDamping(float damping) {
  // The negated comparison also rejects NaN. angularDamping_ changes at once for reads, and
  // simAngularDamping_ changes inside the command.
  if (!dynamic_ || !(damping >= 0.0f) || !std::isfinite(damping)) return;
  angularDamping_ = damping;
  scene_->submit([this, damping] {
    simAngularDamping_ = damping;
    body_->setDamping(bulletDamping(simLinearDamping_), bulletDamping(simAngularDamping_));
  });
}

// The actor stays where it is: the body frame moves with the centre of mass, and so does
// the velocity it carries (v + w x offset).
void ActorImpl::setCMassOffsetLocalPosition(const NxVec3& position) {
  if (!dynamic_ || !position.isFinite()) return;
  massLocal_.t = position;
  scene_->submit([this, position] {
    // The actor pose is read with the old mass frame before simMassLocal_ changes; the same pose
    // then places the body in the new frame.
    const NxMat34 actorPose = toNx(body_->getCenterOfMassTransform()) * simMassLocal_.inverseRT();
    const btVector3 oldCenter = body_->getCenterOfMassPosition();
    simMassLocal_.t = position;
    rebuildCollision();
    body_->setCenterOfMassTransform(bodyTransformFor(actorPose));
    const btVector3 offset = body_->getCenterOfMassPosition() - oldCenter;
    // With w = (0,0,1) and an offset of (1,0,0), the term w x offset adds (0,1,0) to the linear
    // velocity.
    body_->setLinearVelocity(body_->getLinearVelocity() + body_->getAngularVelocity().cross(offset));
    refreshSnapshot(true);
  });
}

void ActorImpl::wakeUp(float wakeCounter) {
  // A counter of zero is accepted and still wakes the body once.
  if (!dynamic_ || !(wakeCounter >= 0.0f)) return;
  scene_->submit([this, wakeCounter] {
    wakeCounter_ = wakeCounter;
    body_->activate(true);
  });
}

void ActorImpl::addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup) {
  if (!dynamic_ || !force.isFinite()) return;
  scene_->submit([this, force, mode, wakeup] {
    // The force is given in actor axes; the body basis times the transposed mass rotation turns
    // those axes into world axes.
    const btMatrix3x3 actorAxes = body_->getCenterOfMassTransform().getBasis() *
                                  toBt(simMassLocal_.M).transpose();
    const btVector3 world = actorAxes * toBt(force);
    // An impulse acts at once, and any other mode goes into pendingForce_ for beforeSubStep.
    if (mode == NX_IMPULSE)
      body_->applyCentralImpulse(world);
    else
      pendingForce_ += world;
    if (wakeup) body_->activate(true);
    refreshSnapshot(true);
  });
}

}  // namespace nxbullet
