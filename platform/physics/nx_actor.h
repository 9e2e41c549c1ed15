// Actors: rigid bodies (dynamic, with a body descriptor) or static geometry, each made
// of one or more shapes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/nx_math.h"
#include "platform/physics/nx_shapes.h"

enum NxForceMode { NX_FORCE = 0, NX_IMPULSE = 1 };

enum NxBodyFlag : uint32_t {
  NX_BF_DISABLE_GRAVITY = 1 << 0,
  NX_BF_VISUALIZATION = 1 << 8,
  NX_BF_ENERGY_SLEEP_TEST = 1 << 11,
};

// The dynamic part of an actor. A mass of 0 takes mass, centre of mass and inertia from
// the shapes and the actor's density.
struct NxBodyDesc {
  NxMat34 massLocalPose;           // centre-of-mass frame in the actor's frame
  NxVec3 massSpaceInertia;         // with mass > 0: the inertia in that frame
  float mass = 0.0f;
  NxVec3 linearVelocity;
  NxVec3 angularVelocity;
  float wakeUpCounter = 0.4f;      // seconds the body stays awake at least
  float linearDamping = 0.0f;      // per second
  float angularDamping = 0.05f;    // per second
  uint32_t flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
};

struct NxActorDesc {
  std::vector<NxShapeDesc*> shapes;  // not owned; read during createActor only
  const NxBodyDesc* body = nullptr;  // null: a static actor
  float density = 0.0f;
  uint32_t flags = 0;
  uint16_t group = 0;
  NxMat34 globalPose;
  const char* name = nullptr;
  void* userData = nullptr;
};

// An actor in a scene. Reads give the state of the last fetched step; writes made while
// a step runs are applied, in call order, before the next step.
class NxActor {
 public:
  void* userData = nullptr;  // the game's own record; the engine never touches it

  virtual bool isDynamic() const = 0;
  virtual const char* getName() const = 0;

  virtual NxMat34 getGlobalPose() const = 0;
  virtual NxVec3 getGlobalPosition() const = 0;
  virtual NxMat33 getGlobalOrientation() const = 0;
  virtual void setGlobalPose(const NxMat34& pose) = 0;
  virtual void setGlobalPosition(const NxVec3& position) = 0;
  virtual void setGlobalOrientation(const NxMat33& orientation) = 0;

  // Velocities of the centre of mass, world frame.
  virtual NxVec3 getLinearVelocity() const = 0;
  virtual NxVec3 getAngularVelocity() const = 0;
  virtual void setLinearVelocity(const NxVec3& velocity) = 0;
  virtual void setAngularVelocity(const NxVec3& velocity) = 0;
  virtual void setLinearMomentum(const NxVec3& momentum) = 0;
  virtual void setAngularMomentum(const NxVec3& momentum) = 0;
  // World velocity of a point given in the actor's frame.
  virtual NxVec3 getLocalPointVelocity(const NxVec3& point) const = 0;

  virtual float getMass() const = 0;
  virtual void setAngularDamping(float damping) = 0;
  virtual float getAngularDamping() const = 0;
  virtual NxVec3 getCMassLocalPosition() const = 0;
  // Moves the centre of mass within the actor; the actor's pose and inertia stay.
  virtual void setCMassOffsetLocalPosition(const NxVec3& position) = 0;
  virtual void wakeUp(float wakeCounter = 0.4f) = 0;

  // Force (mode NX_FORCE, acting through the next simulate call) or impulse, given in the
  // actor's own frame and applied at its centre of mass.
  virtual void addLocalForce(const NxVec3& force, NxForceMode mode = NX_FORCE,
                             bool wakeup = true) = 0;

  // Null when the descriptor is invalid for this actor.
  virtual NxShape* createShape(const NxShapeDesc& desc) = 0;
  virtual uint32_t getNbShapes() const = 0;
  virtual NxShape* const* getShapes() const = 0;

 protected:
  virtual ~NxActor() = default;
};
