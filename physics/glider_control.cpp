// The per-frame glider update, the wheel visuals and the pose services.
#include "physics/glider_control.h"

#include <cstring>

#include "physics/nx_pose.h"
#include "physics/physics_world.h"
#include "physics/user_data.h"
#include "platform/physics/nx_physics.h"
#include "platform/win32/win32.h"

namespace {

// Above this contact force a touching wheel is drawn on its contact point.
constexpr float kContactForceFloor = -1000.0f;

// Unit directions in the glider's own frame (+x forward), handed to applyScaledForce.
const Vector3 kUp{0.0f, 1.0f, 0.0f};
const Vector3 kDown{0.0f, -1.0f, 0.0f};
const Vector3 kForward{1.0f, 0.0f, 0.0f};
const Vector3 kBackward{-1.0f, 0.0f, 0.0f};

// Front wheels are found by name, so any wheel shape in the scene named like the glider's front
// wheels counts as one; an unnamed wheel counts as a rear wheel.
bool isFrontWheel(const char* name) {
  if (name == nullptr) return false;
  return std::strcmp(name, kGliderWheelNames[2]) == 0 ||
         std::strcmp(name, kGliderWheelNames[3]) == 0;
}

// Steps 1 to 7 of the wheel visuals for one wheel shape.
void updateWheelVisual(Glider* glider, NxWheelShape& wheel, ShapeRecord& record, float dt) {
  // The roll grows by axle speed times frame seconds: 6.0 + 10 × 0.1 = 7.0, which wrapRollAngle
  // folds to about 0.717.
  const float roll = wrapRollAngle(record.rollAngle + wheel.getAxleSpeed() * dt);
  record.rollAngle = roll;

  const NxMat34 pose = wheel.getGlobalPose();
  NxWheelContactData contact;
  const bool touching = wheel.getContact(contact) != nullptr;
  // Rear wheels leave the flag alone; each front wheel overwrites it, so the later one in the
  // visiting order wins.
  if (isFrontWheel(wheel.getName())) glider->airborne = !touching;

  const float radius = wheel.getRadius();
  const float travel = wheel.getSuspensionTravel();
  const float steerAngle = wheel.getSteerAngle();

  // Column 1 of the wheel's world rotation is its up axis.
  const NxVec3 up = pose.M.column(1);
  // With a firm contact the centre sits one radius above the contact point (contact at y 10,
  // radius 0.3, up +Y: y 10.3); otherwise it hangs at full travel below the mount (y 12, travel
  // 3.5: y 8.5).
  const NxVec3 centre = touching && contact.contactForce > kContactForceFloor
                            ? contact.contactPoint + up * radius
                            : pose.t - up * travel;  // hanging at full travel

  float world[9], steer[9], roll3[9], orientation[9];
  pose.M.getRowMajor(world);
  rotationAboutY(steerAngle, steer);
  rotationAboutX(roll, roll3);
  // orientation = steer × world × roll; the second product writes into one of its inputs, which
  // multiplyMatrix33 allows.
  multiplyMatrix33(steer, world, orientation);
  multiplyMatrix33(orientation, roll3, orientation);

  std::memcpy(record.visualRotation, orientation, sizeof orientation);
  record.visualPosition[0] = centre.x;
  record.visualPosition[1] = centre.y;
  record.visualPosition[2] = centre.z;
}

void applyImpulse(Glider* glider, const Vector3& direction, float magnitude) {
  applyScaledForce(glider->actor, glider->world, direction, magnitude, 1);
}

// Steps 2 and 3: take-off impulses, automatic reset, or downforce on the ground.
void updateFlight(Glider* glider) {
  // The clock function itself is passed, so each time the flight state reads the time it gets a
  // fresh value.
  const FlightActions actions = updateFlightState(*glider, timeGetTime);
  if (actions.takeoff) {
    applyImpulse(glider, kUp, kTakeoffLiftImpulse);
    applyImpulse(glider, kForward, kTakeoffForwardImpulse);
  }
  if (actions.reset) resetGlider(glider, getRespawnPose(glider));
  if (actions.downforce) applyImpulse(glider, kDown, kDownforceImpulse);
}

// Steps 10 and 11: the rear wheels steer; the thrust pushes along the glider's own x.
void steerAndThrust(Glider* glider) {
  // Only wheels 0 and 1, the rear pair, steer; steer 2000 gives pi × sqrt(2000 / 80000), about
  // 0.497 rad.
  const float angle = rearWheelAngle(glider->steer);
  for (int i = 0; i < 2; ++i) {
    if (glider->wheels[i] != nullptr) glider->wheels[i]->setSteerAngle(angle);
  }
  if (!thrustForceApplies(glider->speed)) return;
  // A negative thrust flips the direction and makes the magnitude positive: thrust -1000 gives
  // 6000 backward; thrust 0 takes the backward branch with a zero magnitude.
  const float force = kThrustForceFactor * glider->thrust;
  if (glider->thrust > 0.0f) {
    applyScaledForce(glider->actor, glider->world, kForward, force, 0);
  } else {
    applyScaledForce(glider->actor, glider->world, kBackward, -force, 0);
  }
}

}  // namespace

// The order matters: wheel visuals set `airborne` before the flight step reads it, speed is
// measured before the limits that depend on it, and the inputs are clamped to this frame's limits
// before steering and thrust use them.
void updateGlider() {
  Glider* g = glider;
  if (g == nullptr || g->actor == nullptr) return;
  updateWheelVisuals(g);
  updateFlight(g);

  // The velocity at the actor's local origin stands for the glider's speed.
  const NxVec3 v = g->actor->getLocalPointVelocity(NxVec3(0.0f, 0.0f, 0.0f));
  g->speed = gliderSpeed(toVector3(v));
  updateSteeringLimits(*g);
  filterGliderInputs(*g);
  steerAndThrust(g);
}

void updateWheelVisuals(Glider* glider) {
  if (glider->world == nullptr || glider->world->scene == nullptr) return;
  NxScene* scene = glider->world->scene;
  const float dt = glider->world->frameSeconds;
  // Every actor in the scene is searched, not only the glider's; a wheel shape with user data is
  // taken to carry a ShapeRecord.
  NxActor** actors = scene->getActors();
  // Counting down with i-- > 0 visits n-1 to 0 and does nothing when there are no actors.
  for (uint32_t i = scene->getNbActors(); i-- > 0;) {
    NxShape* const* shapes = actors[i]->getShapes();
    for (uint32_t j = actors[i]->getNbShapes(); j-- > 0;) {
      NxWheelShape* wheel = shapes[j]->isWheel();
      auto* record = static_cast<ShapeRecord*>(shapes[j]->userData);
      if (wheel == nullptr || record == nullptr) continue;
      updateWheelVisual(glider, *wheel, *record, dt);
    }
  }
}

Pose getRespawnPose(const Glider* glider) { return glider->respawnPose; }

void resetGlider(Glider* glider, const Pose& pose) {
  NxActor* actor = glider->actor;
  if (actor != nullptr) {
    // Momentum and velocity are both cleared before the pose is set, so the glider arrives at
    // rest.
    const NxVec3 zero(0.0f, 0.0f, 0.0f);
    actor->setLinearMomentum(zero);
    actor->setLinearVelocity(zero);
    actor->setAngularMomentum(zero);
    actor->setAngularVelocity(zero);
    actor->setGlobalPose(nxFromPose(pose));
  }
  glider->thrustTarget = 0.0f;
  glider->steerTarget = 0.0f;
  glider->thrust = 0.0f;
  glider->steer = 0.0f;
}

// Before a glider exists a default Pose comes back; without an actor the last stored pose is
// returned.
Pose fetchGliderPose() {
  if (glider == nullptr) return Pose();
  if (glider->actor != nullptr) glider->pose = poseFromNx(glider->actor->getGlobalPose());
  return glider->pose;
}
