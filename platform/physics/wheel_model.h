// The ray-cast wheel, as arithmetic: one sub-step of a wheel is a ray cast, the
// suspension, the tyre forces and the axle. The ground is reached only through
// GroundRay, so a wheel can run on a flat test plane as well as in a scene.
//
// Tyre model. A slip is the speed at which the tyre slides over the ground, in units per
// second: along the rolling direction the rim's speed minus the ground's, across it the
// sideways speed. A tyre curve (NxTireFunctionDesc) gives, over the slip, a value that
// the stiffness factor scales; value x stiffness x kTyreStiffnessUnit is the tyre's force
// per unit of wheel load (a friction coefficient). So the engine's default curve
// (extremum 0.02, stiffness 1e6) grips with 20 times the load, a stiffness of 1e5 with
// 0.003 with 0.3 times the load. The force is further limited to what removes the slip
// within the sub-step (it never overshoots, which keeps huge stiffness factors stable),
// and the two directions together to the friction ellipse of their peak values.
//
// Suspension: spring x (compression - target x travel) + damper x compression speed,
// never pulling, with the damper never below kMinSuspensionDamping times critical for
// the mass the wheel carries. Rolling costs a small resistance on the axle.
#pragma once

#include "platform/physics/nx_math.h"
#include "platform/physics/nx_shapes.h"

constexpr float kTyreStiffnessUnit = 0.001f;
// A rolling tyre loses this fraction of its load as a force against its rolling (about
// what a road tyre does), so that a free-rolling body coasts to a stop.
constexpr float kRollingResistance = 0.015f;
// The least suspension damping, as a multiple of critical damping. A body on lightly
// damped springs (the glider's 10.857 against a spring of 488.57 is 7 % of critical) would
// bob for seconds after every landing and rock its wheels off the ground in every turn; a
// real suspension's tyres, bump stops and friction take that energy out.
constexpr float kMinSuspensionDamping = 1.5f;

// What the wheel finds under it.
struct GroundHit {
  float distance = 0.0f;  // along the ray from its start
  NxVec3 point;           // world
  NxVec3 normal;          // world, unit, facing the ray's start
  NxVec3 velocity;        // world velocity of the ground at `point`
  void* object = nullptr; // the caller's handle of what was hit
};

class GroundRay {
 public:
  virtual ~GroundRay() = default;
  // Closest hit along `direction` (unit) within `length`; false when there is none.
  virtual bool cast(const NxVec3& from, const NxVec3& direction, float length,
                    GroundHit& hit) = 0;
};

// Set-up of a wheel: the shape's descriptor values and the values the game changes later.
struct WheelSetup {
  float radius = 1.0f;
  float suspensionTravel = 1.0f;
  NxSpringDesc suspension;
  NxTireFunctionDesc longitudinal;
  NxTireFunctionDesc lateral;
  float inverseWheelMass = 1.0f;  // the wheel is a solid disc of this inverse mass
  float motorTorque = 0.0f;
  float brakeTorque = 0.0f;
  float steerAngle = 0.0f;        // radians about the mount's +y
};

// Per-step state of a wheel; every field is written by castWheel or wheelForces.
struct WheelState {
  bool contact = false;         // castWheel: the ray hit something
  void* groundObject = nullptr; // castWheel: what it hit
  GroundHit hit;                // castWheel
  float compression = 0.0f;     // castWheel: travel + radius - hit distance, 0 in the air
  float load = 0.0f;            // wheelForces: suspension force, >= 0
  NxVec3 longitudinalDirection; // wheelForces: rolling direction in the ground plane
  NxVec3 lateralDirection;      // wheelForces
  float longitudinalSlip = 0.0f;  // wheelForces: rim speed - ground speed, units/s
  float lateralSlip = 0.0f;       // wheelForces: sideways sliding speed, units/s
  float axleSpeed = 0.0f;       // wheelForces: radians per second, + rolling forward
};

// The carrying body at the start of the sub-step, world frame.
struct WheelBody {
  NxVec3 centerOfMass;
  NxVec3 linearVelocity;
  NxVec3 angularVelocity;
  float inverseMass = 0.0f;
  NxMat33 inverseInertia = NxMat33::zero();

  NxVec3 velocityAt(const NxVec3& point) const {
    return linearVelocity + angularVelocity.cross(point - centerOfMass);
  }
  // The mass a push along `direction` at `point` meets.
  float effectiveMass(const NxVec3& point, const NxVec3& direction) const;
};

// The force a wheel puts on its body this sub-step; the ground gets the opposite.
struct WheelForce {
  bool active = false;
  NxVec3 force;  // world
  NxVec3 point;  // world, where it acts (the contact point)
};

// Force per unit load of a tyre curve at |slip| (units per second of sliding).
float tyreForcePerLoad(const NxTireFunctionDesc& curve, float slip);

// Casts from the mount (the shape's global pose) along its -y over travel + radius.
void castWheel(const WheelSetup& setup, WheelState& state, const NxMat34& mount,
               GroundRay& ground);

// Suspension and tyre forces for a cast wheel, and the axle speed integrated over
// `seconds`. `massShare` is the part of the body's effective mass this wheel's tyre may
// stop: 1 / the number of the body's wheels in contact.
WheelForce wheelForces(const WheelSetup& setup, WheelState& state, const NxMat34& mount,
                       const WheelBody& body, float seconds, float massShare);
