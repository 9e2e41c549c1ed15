// Wheel shapes in a scene: their set-up and contact queries, and the sub-step that runs
// every wheel of an actor against the scene's ground.
#include "platform/physics/engine.h"

namespace nxbullet {
namespace {

// Copies the descriptor's wheel settings into the form the simulation reads; the constructor uses
// the result for both the queued copy and the caller-side copy, so the two start out equal.
WheelSetup setupFrom(const NxWheelShapeDesc& desc) {
  WheelSetup s;
  s.radius = desc.radius;
  s.suspensionTravel = desc.suspensionTravel;
  s.suspension = desc.suspension;
  s.longitudinal = desc.longitudinalTireForceFunction;
  s.lateral = desc.lateralTireForceFunction;
  s.inverseWheelMass = desc.inverseWheelMass;
  s.motorTorque = desc.motorTorque;
  s.brakeTorque = desc.brakeTorque;
  s.steerAngle = desc.steerAngle;
  return s;
}

// The scene's ground for a wheel: the closest solid along the ray, its own actor left out.
class SceneGround final : public GroundRay {
 public:
  // Holds the world to cast into and the actor's own collision object, which every cast leaves out
  // so that a wheel cannot hit its own chassis.
  SceneGround(btDiscreteDynamicsWorld& world, const btCollisionObject* self)
      : world_(world), self_(self) {}

  // Casts from `from` to `from + direction * length` and returns false when nothing is hit. The
  // distance scales Bullet's hit fraction back to world units: a fraction of 0.25 on a length of
  // 0.8 gives 0.2.
  bool cast(const NxVec3& from, const NxVec3& direction, float length, GroundHit& hit) override {
    const btVector3 start = toBt(from), end = toBt(from + direction * length);
    Closest result(start, end, self_);
    world_.rayTest(start, end, result);
    if (!result.hasHit()) return false;
    const auto* body = btRigidBody::upcast(result.m_collisionObject);
    const auto* actor = static_cast<const ActorImpl*>(result.m_collisionObject->getUserPointer());
    hit.distance = float(result.m_closestHitFraction) * length;
    hit.point = toNx(result.m_hitPointWorld);
    hit.normal = toNx(result.m_hitNormalWorld);
    if (hit.normal.dot(direction) > 0.0f) hit.normal = -hit.normal;  // face the wheel
    // Bullet wants the point relative to the centre of mass; a hit object that is not a rigid body
    // reports zero velocity.
    hit.velocity = body ? toNx(body->getVelocityInLocalPoint(result.m_hitPointWorld -
                                                             body->getCenterOfMassPosition()))
                        : NxVec3();
    // Stays null when the hit object carries no actor in its user pointer.
    hit.object = actor ? actor->shapeOfChild(result.childIndex) : nullptr;
    return true;
  }

 private:
  struct Closest : btCollisionWorld::ClosestRayResultCallback {
    Closest(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self(self) {}
    // Rejecting the actor's own body at the broadphase drops it before any narrowphase test is
    // run.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      // A compound's child comes as the triangle index when Bullet has no part of its own.
      childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    const btCollisionObject* self;
    // Written for each result Bullet reports; -1 when the hit carries no local shape info.
    int childIndex = -1;
  };

  btDiscreteDynamicsWorld& world_;
  const btCollisionObject* self_;
};

}  // namespace

// setup_ is copied from simSetup, so simSetup must be declared before setup_ for it to be set
// first.
WheelShapeImpl::WheelShapeImpl(ActorImpl* owner, const NxWheelShapeDesc& desc, float skin)
    : ShapeBase(owner, desc, skin), simSetup(setupFrom(desc)), setup_(simSetup) {}

// Copies setup_ by value so that later setter calls cannot change what is already queued. simSetup
// takes the copy only when the scene runs the task.
void WheelShapeImpl::pushSetup() {
  const WheelSetup setup = setup_;
  actor->scene()->submit([this, setup] { simSetup = setup; });
}

void WheelShapeImpl::setLongitudinalTireForceFunction(const NxTireFunctionDesc& function) {
  setup_.longitudinal = function;
  pushSetup();
}

void WheelShapeImpl::setLateralTireForceFunction(const NxTireFunctionDesc& function) {
  setup_.lateral = function;
  pushSetup();
}

void WheelShapeImpl::setSteerAngle(float radians) {
  setup_.steerAngle = radians;
  pushSetup();
}

void WheelShapeImpl::setMotorTorque(float torque) {
  setup_.motorTorque = torque;
  pushSetup();
}

void WheelShapeImpl::setBrakeTorque(float torque) {
  setup_.brakeTorque = torque;
  pushSetup();
}

// Reads the caller-side state_, not simState. With no contact it returns null and leaves the data
// zeroed. contactPosition is the ray distance to the hit.
NxShape* WheelShapeImpl::getContact(NxWheelContactData& contact) const {
  contact = NxWheelContactData();
  if (!state_.contact) return nullptr;
  contact.contactPoint = state_.hit.point;
  contact.contactNormal = state_.hit.normal;
  contact.longitudinalDirection = state_.longitudinalDirection;
  contact.lateralDirection = state_.lateralDirection;
  contact.contactForce = state_.load;
  contact.longitudinalSlip = state_.longitudinalSlip;
  contact.lateralSlip = state_.lateralSlip;
  contact.contactPosition = state_.hit.distance;
  return static_cast<NxShape*>(state_.groundObject);
}

// Clears the ground reference in both the caller-side and the simulation copy, so that neither
// getContact nor updateWheels hands out a shape of the released actor.
void WheelShapeImpl::forgetContactsWith(const ActorImpl* released) {
  for (WheelState* s : {&state_, &simState}) {
    auto* touched = static_cast<NxShape*>(s->groundObject);
    if (touched != nullptr && &touched->getActor() == released) {
      s->groundObject = nullptr;
      s->hit.object = nullptr;
    }
  }
}

// Every wheel of the actor for one sub-step: cast all, then share the tyres' grip among
// those in contact and push body and ground.
void ActorImpl::updateWheels(float seconds) {
  btRigidBody* b = body_.get();
  // The body's centre-of-mass transform times the inverse of the mass frame gives the actor's own
  // pose, which is then composed with each wheel's local pose.
  const NxMat34 actorPose = toNx(b->getCenterOfMassTransform()) * simMassLocal_.inverseRT();
  SceneGround ground(scene_->world(), b);
  int contacts = 0;
  // All wheels are cast before any force is applied so that the number in contact is known for the
  // grip share.
  for (WheelShapeImpl* wheel : simWheels_) {
    castWheel(wheel->simSetup, wheel->simState, actorPose * wheel->localPose, ground);
    contacts += wheel->simState.contact ? 1 : 0;
  }
  // Snapshot of the body taken once, so every wheel in this sub-step sees the same velocities;
  // applyForce only accumulates force and does not change them mid-loop.
  WheelBody carrier;
  carrier.centerOfMass = toNx(b->getCenterOfMassPosition());
  carrier.linearVelocity = toNx(b->getLinearVelocity());
  carrier.angularVelocity = toNx(b->getAngularVelocity());
  carrier.inverseMass = float(b->getInvMass());
  carrier.inverseInertia = toNx(b->getInvInertiaTensorWorld());
  // Four wheels in contact give 0.25 each; with none in contact it is 1, avoiding a division by
  // zero.
  const float share = contacts > 0 ? 1.0f / float(contacts) : 1.0f;
  for (WheelShapeImpl* wheel : simWheels_) {
    const WheelForce f = wheelForces(wheel->simSetup, wheel->simState,
                                     actorPose * wheel->localPose, carrier, seconds, share);
    if (!f.active) continue;
    b->applyForce(toBt(f.force), toBt(f.point) - b->getCenterOfMassPosition());
    // The ground takes the opposite push when it is a body that can move.
    if (auto* shape = static_cast<NxShape*>(wheel->simState.groundObject)) {
      btRigidBody* other = static_cast<ActorImpl&>(shape->getActor()).body();
      // Skips ground with no body, the wheel's own body, and static bodies whose inverse mass is
      // 0. activate wakes a sleeping body so that the pushed force is integrated.
      if (other != nullptr && other != b && other->getInvMass() > 0) {
        other->activate();
        other->applyForce(-toBt(f.force), toBt(f.point) - other->getCenterOfMassPosition());
      }
    }
  }
}

}  // namespace nxbullet
