// One sub-step of a ray-cast wheel: ray cast, suspension, tyre forces, axle.
#include "platform/physics/wheel_model.h"

#include <algorithm>
#include <cmath>

namespace {

float smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

// The curve's own value (before the stiffness factor) at slip s >= 0: a rise that
// flattens into the extremum, an S-shaped fall to the asymptote, then flat.
float curveValue(const NxTireFunctionDesc& c, float s) {
  const float extremumSlip = std::max(c.extremumSlip, 1e-6f);
  const float asymptoteSlip = std::max(c.asymptoteSlip, extremumSlip);
  if (s < extremumSlip) {
    const float u = 1.0f - s / extremumSlip;
    return c.extremumValue * (1.0f - u * u);
  }
  if (s < asymptoteSlip) {
    const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    return c.extremumValue + (c.asymptoteValue - c.extremumValue) * smoothstep(t);
  }
  return c.asymptoteValue;
}

float peakForcePerLoad(const NxTireFunctionDesc& c) {
  return std::max(c.extremumValue, c.asymptoteValue) * c.stiffnessFactor * kTyreStiffnessUnit;
}

float sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The rolling direction of the steered wheel, laid into the ground plane. False when
// the wheel stands on its side (no rolling direction in that plane).
bool groundAxes(const WheelSetup& setup, const NxMat34& mount, const NxVec3& normal,
                NxVec3& longitudinal, NxVec3& lateral) {
  const NxVec3 steered(std::sin(setup.steerAngle), 0.0f, std::cos(setup.steerAngle));
  const NxVec3 forward = mount.M * steered;
  longitudinal = forward - normal * forward.dot(normal);
  if (longitudinal.normalize() < 1e-4f) return false;
  lateral = normal.cross(longitudinal);
  return true;
}

// Spring on the compression beyond the target, damper on the compression speed; a
// wheel only ever pushes. The damper is at least kMinSuspensionDamping times critical for
// `carriedMass`, the part of the body's mass this wheel carries.
float suspensionLoad(const WheelSetup& setup, const WheelState& state, float compressionSpeed,
                     float carriedMass) {
  const NxSpringDesc& s = setup.suspension;
  const float springForce =
      s.spring * (state.compression - s.targetValue * setup.suspensionTravel);
  const float critical = 2.0f * std::sqrt(std::max(0.0f, s.spring) * carriedMass);
  const float damper = std::max(s.damper, kMinSuspensionDamping * critical);
  return std::max(0.0f, springForce + damper * compressionSpeed);
}

// A solid disc: I = m r^2 / 2, so the rim meets an inverse mass of 2 / m.
float rimInverseMass(const WheelSetup& setup) {
  return 2.0f * std::max(0.0f, setup.inverseWheelMass);
}

// Both tyre directions share one grip: keeps the pair inside the ellipse of the peaks.
void clampToFrictionEllipse(const WheelSetup& setup, float load, float& fLong, float& fLat) {
  const float longPeak = peakForcePerLoad(setup.longitudinal) * load;
  const float latPeak = peakForcePerLoad(setup.lateral) * load;
  if (longPeak <= 0.0f || latPeak <= 0.0f) return;
  const float e = (fLong / longPeak) * (fLong / longPeak) + (fLat / latPeak) * (fLat / latPeak);
  if (e <= 1.0f) return;
  const float scale = 1.0f / std::sqrt(e);
  fLong *= scale;
  fLat *= scale;
}

// Tyre forces on the body for the ground-relative contact velocity v. Each direction
// gives what its curve allows at its slip, but no more than removes that slip within
// the sub-step. Returns the world force; `longitudinalOut` is the signed force along the
// rolling direction, whose reaction turns the axle.
NxVec3 tyreForces(const WheelSetup& setup, WheelState& state, const NxMat34& mount,
                  const WheelBody& body, const NxVec3& v, float seconds, float massShare,
                  float& longitudinalOut) {
  NxVec3 longitudinal, lateral;
  if (!groundAxes(setup, mount, state.hit.normal, longitudinal, lateral)) return NxVec3();
  state.longitudinalDirection = longitudinal;
  state.lateralDirection = lateral;
  const float vLong = v.dot(longitudinal);
  const float vLat = v.dot(lateral);
  const float rimSlip = state.axleSpeed * setup.radius - vLong;  // > 0: the rim outruns the ground
  state.longitudinalSlip = rimSlip;
  state.lateralSlip = vLat;

  const NxVec3& at = state.hit.point;
  const float longCap = tyreForcePerLoad(setup.longitudinal, state.longitudinalSlip) * state.load;
  const float latCap = tyreForcePerLoad(setup.lateral, state.lateralSlip) * state.load;
  const float longMass = body.effectiveMass(at, longitudinal) * massShare;
  const float latMass = body.effectiveMass(at, lateral) * massShare;
  const float longInverse = rimInverseMass(setup) + (longMass > 0.0f ? 1.0f / longMass : 0.0f);
  const float longStop = longInverse > 0.0f ? std::fabs(rimSlip) / (seconds * longInverse) : 0.0f;
  const float latStop = latMass * std::fabs(vLat) / seconds;
  float fLong = sign(rimSlip) * std::min(longCap, longStop);
  float fLat = -sign(vLat) * std::min(latCap, latStop);
  clampToFrictionEllipse(setup, state.load, fLong, fLat);
  longitudinalOut = fLong;
  return longitudinal * fLong + lateral * fLat;
}

// The motor drives the axle, the tyre's reaction holds it back, the brake and the rolling
// resistance slow it toward (never past) standstill. An axle without inverse mass or
// radius keeps its speed.
void integrateAxle(const WheelSetup& setup, WheelState& state, float tyreLongitudinal,
                   float seconds) {
  const float r = setup.radius;
  if (r <= 0.0f || rimInverseMass(setup) <= 0.0f) return;
  const float inverseInertia = rimInverseMass(setup) / (r * r);
  state.axleSpeed += (setup.motorTorque - tyreLongitudinal * r) * inverseInertia * seconds;
  const float resisting = std::max(0.0f, setup.brakeTorque) + kRollingResistance * state.load * r;
  const float braking = resisting * inverseInertia * seconds;
  if (std::fabs(state.axleSpeed) <= braking)
    state.axleSpeed = 0.0f;
  else
    state.axleSpeed -= sign(state.axleSpeed) * braking;
}

}  // namespace

float WheelBody::effectiveMass(const NxVec3& point, const NxVec3& direction) const {
  const NxVec3 arm = (point - centerOfMass).cross(direction);
  const float inverse = inverseMass + arm.dot(inverseInertia * arm);
  return inverse > 0.0f ? 1.0f / inverse : 0.0f;
}

float tyreForcePerLoad(const NxTireFunctionDesc& curve, float slip) {
  return curveValue(curve, std::fabs(slip)) * curve.stiffnessFactor * kTyreStiffnessUnit;
}

void castWheel(const WheelSetup& setup, WheelState& state, const NxMat34& mount,
               GroundRay& ground) {
  const NxVec3 down = -mount.M.column(1);
  const float length = setup.suspensionTravel + setup.radius;
  GroundHit hit;
  state.contact = length > 0.0f && ground.cast(mount.t, down, length, hit);
  if (!state.contact) {
    state.groundObject = nullptr;
    state.hit = GroundHit();
    state.compression = 0.0f;
    return;
  }
  state.groundObject = hit.object;
  state.hit = hit;
  state.compression = std::max(0.0f, length - hit.distance);
}

WheelForce wheelForces(const WheelSetup& setup, WheelState& state, const NxMat34& mount,
                       const WheelBody& body, float seconds, float massShare) {
  WheelForce out;
  float tyreLongitudinal = 0.0f;
  state.load = 0.0f;
  state.longitudinalSlip = 0.0f;
  state.lateralSlip = 0.0f;
  if (state.contact && seconds > 0.0f) {
    const NxVec3 up = mount.M.column(1);
    const NxVec3 v = body.velocityAt(state.hit.point) - state.hit.velocity;
    const float carriedMass = body.effectiveMass(state.hit.point, up) * massShare;
    state.load = suspensionLoad(setup, state, -v.dot(up), carriedMass);
    out.active = true;
    out.point = state.hit.point;
    out.force = up * state.load +
                tyreForces(setup, state, mount, body, v, seconds, massShare, tyreLongitudinal);
  }
  integrateAxle(setup, state, tyreLongitudinal, seconds);
  return out;
}
