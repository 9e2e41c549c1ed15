// The wheel arithmetic on a flat test plane, without a scene: the tyre curve, the
// suspension's rest, hanging free, the axle following the ground, lateral grip that
// never overshoots, steering, motor and brake.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/wheel_model.h"

namespace {

// One sub-step of a sixtieth of a second, used both by wheelForces and by the cart's own
// integration.
constexpr float kH = 1.0f / 60.0f;
constexpr float kG = 19.8f;

// The plane y = height, resting or sliding along x.
class FlatGround : public GroundRay {
 public:
  explicit FlatGround(float h) : height(h) {}
  bool cast(const NxVec3& from, const NxVec3& direction, float length, GroundHit& hit) override {
    // Rays pointing level or upward never reach the plane, and this also keeps the division below
    // away from a zero y.
    if (direction.y >= 0.0f) return false;
    const float t = (height - from.y) / direction.y;
    // Hits behind the ray's start or beyond its length count as misses, so a wheel out of reach
    // gets no contact.
    if (t < 0.0f || t > length) return false;
    hit.distance = t;
    hit.point = from + direction * t;
    hit.normal = NxVec3(0, 1, 0);
    hit.velocity = velocity;
    // A non-null object marks the contact; the hanging-wheel test expects groundObject to be null
    // when nothing is hit.
    hit.object = this;
    return true;
  }
  float height;
  NxVec3 velocity;
};

// A point mass carried by one wheel, its mount on the body's origin, facing +z.
struct Cart {
  float mass = 10.0f;
  NxVec3 position;
  NxVec3 velocity;
  WheelSetup setup;
  WheelState state;

  NxMat34 mount() const { return NxMat34{NxMat33::identity(), position}; }
  WheelBody body() const {
    WheelBody b;
    b.centerOfMass = position;
    b.linearVelocity = velocity;
    b.inverseMass = 1.0f / mass;
    return b;  // no rotation: the point mass cannot turn
  }
  // One sub-step; returns the wheel's force on the cart.
  NxVec3 step(GroundRay& ground, bool gravity = true) {
    // The cast runs first so that wheelForces works from this sub-step's contact in state.
    castWheel(setup, state, mount(), ground);
    const WheelForce f = wheelForces(setup, state, mount(), body(), kH, 1.0f);
    // A force flagged inactive is dropped, leaving only gravity.
    const NxVec3 force = f.active ? f.force : NxVec3();
    // Semi-implicit Euler: the force changes velocity first, then the new velocity moves the
    // position; 100 N on 10 kg for 1/60 s adds about 0.167 m/s.
    velocity += force * (kH / mass);
    if (gravity) velocity.y -= kG * kH;
    position += velocity * kH;
    return force;
  }
};

Cart gliderLikeCart() {
  Cart c;
  c.setup.radius = 0.3f;
  c.setup.suspensionTravel = 3.5f;
  c.setup.suspension.spring = 488.57f;
  c.setup.suspension.damper = 10.857f;
  // The TyreCurve test fixes the field order: extremum slip, extremum value, asymptote slip,
  // asymptote value, stiffness factor.
  c.setup.lateral = NxTireFunctionDesc{1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
  c.setup.longitudinal = NxTireFunctionDesc{1.5f, 0.003f, 2.0f, 0.001f, 100000.0f};
  c.setup.inverseWheelMass = 0.1f;
  return c;
}

TEST(TyreCurve, RisesToTheExtremumFallsToTheAsymptote) {
  const NxTireFunctionDesc curve{1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
  // Force per load is the curve value scaled by stiffnessFactor times kTyreStiffnessUnit, so each
  // expected value is multiplied by this unit.
  const float unit = 1000000.0f * kTyreStiffnessUnit;
  struct Case {
    float slip;
    float expected;  // force per load, or -1 for "strictly between the neighbours"
  };
  const Case cases[] = {
      {0.0f, 0.0f},
      {1.0f, 0.02f * unit},
      {-1.0f, 0.02f * unit},  // symmetric
      {2.0f, 0.01f * unit},
      {50.0f, 0.01f * unit},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(tyreForcePerLoad(curve, c.slip), c.expected, 1e-4f) << c.slip;
  float previous = 0.0f;
  for (float s = 0.05f; s < 1.0f; s += 0.05f) {  // rising
    EXPECT_GT(tyreForcePerLoad(curve, s), previous) << s;
    previous = tyreForcePerLoad(curve, s);
  }
  for (float s = 1.05f; s < 2.0f; s += 0.05f) {  // falling
    EXPECT_LT(tyreForcePerLoad(curve, s), previous) << s;
    previous = tyreForcePerLoad(curve, s);
  }
  // A stiffness factor of zero gives no force, even at the extremum.
  EXPECT_EQ(tyreForcePerLoad(NxTireFunctionDesc{1, 0.02f, 2, 0.01f, 0.0f}, 1.0f), 0.0f);
}

TEST(Suspension, ComesToRestWhereTheSpringCarriesTheLoad) {
  const float targets[] = {0.0f, 0.5f};
  for (float target : targets) {
    FlatGround ground(0.0f);
    Cart cart = gliderLikeCart();
    cart.setup.suspension.targetValue = target;
    cart.position = NxVec3(0, 3.0f, 0);
    // Twenty seconds of sub-steps, long enough for the damper to settle the cart.
    for (int i = 0; i < 60 * 20; ++i) cart.step(ground);
    // For target 0: 10 * 19.8 / 488.57 = 0.405 of compression, so the rest height is 3.5 + 0.3 -
    // 0.405 = 3.395; target 0.5 adds 0.5 * 3.5 = 1.75, giving 1.645.
    const float compression = cart.mass * kG / cart.setup.suspension.spring +
                              target * cart.setup.suspensionTravel;
    const float restHeight = cart.setup.suspensionTravel + cart.setup.radius - compression;
    EXPECT_TRUE(cart.state.contact);
    EXPECT_NEAR(cart.position.y, restHeight, 0.01f) << "target " << target;
    // At rest the reported load is the cart's weight, 198.
    EXPECT_NEAR(cart.state.load, cart.mass * kG, 0.5f);
    EXPECT_NEAR(cart.velocity.magnitude(), 0.0f, 0.01f);
  }
}

TEST(Suspension, WithoutGroundTheWheelHangsAndSpinsOn) {
  // A plane 100 below lies far beyond the suspension's travel, so the ray misses.
  FlatGround ground(-100.0f);
  Cart cart = gliderLikeCart();
  cart.state.axleSpeed = 12.0f;
  const NxVec3 force = cart.step(ground);
  EXPECT_FALSE(cart.state.contact);
  EXPECT_EQ(cart.state.groundObject, nullptr);
  EXPECT_EQ(cart.state.compression, 0.0f);
  EXPECT_EQ(force.magnitude(), 0.0f);
  // Without contact the axle speed is kept, neither braked nor driven.
  EXPECT_FLOAT_EQ(cart.state.axleSpeed, 12.0f);
}

TEST(Tyres, AxleSpinsUpToTheGroundSpeed) {
  FlatGround ground(0.0f);
  Cart cart = gliderLikeCart();
  // 3.3 is within travel plus radius (3.8) of the ground, so the wheel starts in contact.
  cart.position = NxVec3(0, 3.3f, 0);
  for (int i = 0; i < 120; ++i) cart.step(ground);  // settle
  cart.velocity = NxVec3(0, 0, 20.0f);              // rolling along the wheel's +z
  for (int i = 0; i < 60 * 5; ++i) cart.step(ground);
  // Rolling without slip: axle speed times radius must be within 1% of the forward speed.
  EXPECT_NEAR(cart.state.axleSpeed * cart.setup.radius, cart.velocity.z, 0.01f * cart.velocity.z);
  // The spin-up took the wheel's share of momentum from the cart, and rolling
  // resistance a little more.
  const float wheelMass = 1.0f / cart.setup.inverseWheelMass;
  // A disc's inertia is half its mass times the radius squared, so at the rim it acts as half its
  // mass: a wheel of 10 gives 5, the share is 10 / 15, and 20 falls to about 13.3, less five
  // seconds of rolling resistance.
  const float rimMass = wheelMass / 2.0f;  // a disc's inertia seen at its rim
  const float share = cart.mass / (cart.mass + rimMass);
  EXPECT_NEAR(cart.velocity.z, 20.0f * share - kRollingResistance * kG * share * 5.0f, 0.1f);
}

TEST(Tyres, AFreeRollingCartCoastsToAStop) {
  FlatGround ground(0.0f);
  Cart cart = gliderLikeCart();
  cart.position = NxVec3(0, 3.3f, 0);
  for (int i = 0; i < 120; ++i) cart.step(ground);
  cart.velocity.z = 0.5f;
  // The axle starts matched to the ground speed, 0.5 / 0.3 = 1.667, so there is no slip at the
  // start.
  cart.state.axleSpeed = 0.5f / cart.setup.radius;
  for (int i = 0; i < 60 * 3; ++i) cart.step(ground);
  EXPECT_LT(std::fabs(cart.velocity.z), 0.01f);
  // Exactly zero: the axle comes to rest rather than swinging around zero.
  EXPECT_EQ(cart.state.axleSpeed, 0.0f);
  const float stopped = cart.position.z;
  for (int i = 0; i < 300; ++i) cart.step(ground);
  // Five more seconds without drifting more than a millimetre.
  EXPECT_NEAR(cart.position.z, stopped, 1e-3f);  // and stays
}

TEST(Tyres, LateralGripStopsASlideWithoutOvershoot) {
  // Three stiffnesses over five orders of magnitude; even the stiffest must not overshoot.
  const float stiffnesses[] = {1e4f, 1e6f, 1e9f};
  for (float stiffness : stiffnesses) {
    FlatGround ground(0.0f);
    Cart cart = gliderLikeCart();
    cart.setup.lateral.stiffnessFactor = stiffness;
    cart.position = NxVec3(0, 3.3f, 0);
    for (int i = 0; i < 120; ++i) cart.step(ground);
    // The wheel faces +z, so +x runs along its axle.
    cart.velocity.x = 4.0f;  // sideways: along the axle
    float smallest = cart.velocity.x;
    for (int i = 0; i < 120; ++i) {
      cart.step(ground);
      // The small negative tolerance allows for float rounding only.
      EXPECT_GE(cart.velocity.x, -1e-4f) << stiffness;  // never pushed back the other way
      smallest = std::min(smallest, cart.velocity.x);
    }
    // Within two seconds the slide is almost stopped.
    EXPECT_LT(smallest, 0.05f) << stiffness;
  }
  FlatGround ground(0.0f);
  Cart noGrip = gliderLikeCart();
  noGrip.setup.lateral.stiffnessFactor = 0.0f;
  noGrip.position = NxVec3(0, 3.3f, 0);
  noGrip.velocity.x = 4.0f;
  // Gravity is off so only the wheel could change the velocity, and with zero lateral stiffness it
  // must not.
  for (int i = 0; i < 60; ++i) noGrip.step(ground, false);
  EXPECT_FLOAT_EQ(noGrip.velocity.x, 4.0f);
}

TEST(Tyres, SteeringTurnsTheRollingDirection) {
  struct Case {
    float angle;
    NxVec3 rolling;  // in the mount frame, which is the world here
  };
  const Case cases[] = {
      {0.0f, NxVec3(0, 0, 1)},
      {1.5707964f, NxVec3(1, 0, 0)},
      {-1.5707964f, NxVec3(-1, 0, 0)},
  };
  for (const Case& c : cases) {
    FlatGround ground(0.0f);
    Cart cart = gliderLikeCart();
    cart.setup.steerAngle = c.angle;
    cart.position = NxVec3(0, 3.0f, 0);
    cart.step(ground);
    const NxVec3 d = cart.state.longitudinalDirection;
    EXPECT_NEAR(d.x, c.rolling.x, 1e-5f) << c.angle;
    EXPECT_NEAR(d.z, c.rolling.z, 1e-5f) << c.angle;
  }
}

TEST(Tyres, MotorDrivesAndBrakeStopsWithoutReversing) {
  FlatGround ground(0.0f);
  Cart cart = gliderLikeCart();
  // Ten times gliderLikeCart's longitudinal stiffness, so the motor's torque reaches the ground.
  cart.setup.longitudinal.stiffnessFactor = 1e6f;
  cart.position = NxVec3(0, 3.3f, 0);
  for (int i = 0; i < 120; ++i) cart.step(ground);
  cart.setup.motorTorque = 20.0f;
  for (int i = 0; i < 120; ++i) cart.step(ground);
  EXPECT_GT(cart.velocity.z, 1.0f);
  EXPECT_GT(cart.state.axleSpeed, 0.0f);
  cart.setup.motorTorque = 0.0f;
  cart.setup.brakeTorque = 1000.0f;
  for (int i = 0; i < 600; ++i) {
    cart.step(ground);
    // ASSERT stops the test at the first step where the brake drives the axle backwards.
    ASSERT_GE(cart.state.axleSpeed, 0.0f);
  }
  EXPECT_EQ(cart.state.axleSpeed, 0.0f);
  // Once the axle is held, tyre grip brings the cart itself almost to rest.
  EXPECT_NEAR(cart.velocity.z, 0.0f, 0.05f);
}

}  // namespace
