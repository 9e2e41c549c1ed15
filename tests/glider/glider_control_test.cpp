// The glider's control in a real physics world: wheel visuals, which wheel decides
// `airborne`, the reset, the pose read and the frame time that sizes the forces.
#include <gtest/gtest.h>

#include "tests/glider/glider_world.h"

namespace glidertest {
namespace {

class ControlTest : public GliderWorldTest {
 protected:
  // A 4 x 1 x 2 glider, unturned, with its top face at height 10: the wheels hang from
  // (+-2, 10, +-1) and reach down to 10 - 3.8.
  Glider* smallGlider() {
    const float size[3] = {4.0f, 1.0f, 2.0f};
    return buildGlider(size, Vector3{0.0f, 9.5f, 0.0f}, Vector3{});
  }

  // Ground patches 2 below the mounts of the chosen wheels only.
  void groundUnder(std::initializer_list<int> wheelIndices) {
    for (int i : wheelIndices) {
      const float x = i < 2 ? -2.0f : 2.0f;
      const float z = i % 2 == 0 ? -1.0f : 1.0f;
      addGroundBox(x, z, 8.0f, 0.4f, 0.4f);
    }
  }

  static ShapeRecord* recordOf(NxWheelShape* wheel) {
    return static_cast<ShapeRecord*>(wheel->userData);
  }
};

TEST_F(ControlTest, OnlyTheFrontLeftWheelDecidesAirborne) {
  struct Case {
    std::initializer_list<int> touching;
    bool airborne;
  };
  const Case cases[] = {
      {{2}, false},        // front left alone touches: grounded
      {{0, 1, 3}, true},   // all but the front left: airborne
      {{3}, true},
      {{0, 1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Glider* g = smallGlider();
    groundUnder(c.touching);
    startStepping();
    waitForPhysicsStep(physicsWorld);
    g->airborne = !c.airborne;
    updateWheelVisuals(g);
    EXPECT_EQ(g->airborne, c.airborne) << "touching " << c.touching.size() << " wheels";
  }
}

TEST_F(ControlTest, WheelsHangAtFullTravelOrSitOneRadiusAboveTheirContact) {
  Glider* g = smallGlider();
  groundUnder({0, 2});  // the left wheels touch, the right ones hang
  startStepping();
  waitForPhysicsStep(physicsWorld);
  updateWheelVisuals(g);

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    NxWheelShape* wheel = g->wheels[i];
    const ShapeRecord* record = recordOf(wheel);
    ASSERT_NE(record, nullptr);
    const NxMat34 mount = wheel->getGlobalPose();
    const NxVec3 up = mount.M.column(1);
    NxWheelContactData contact;
    const bool touching = wheel->getContact(contact) != nullptr;
    EXPECT_EQ(touching, i % 2 == 0);
    const NxVec3 expected =
        touching ? contact.contactPoint + up * 0.3f : mount.t - up * 3.5f;
    EXPECT_NEAR(record->visualPosition[0], expected.x, 1e-4f);
    EXPECT_NEAR(record->visualPosition[1], expected.y, 1e-4f);
    EXPECT_NEAR(record->visualPosition[2], expected.z, 1e-4f);
    if (touching) {
      EXPECT_NEAR(contact.contactPoint.y, 8.0f, 0.02f);
    }
    // Unsteered and not yet rolled: the visual rotation is the shape's world rotation.
    float world[9];
    mount.M.getRowMajor(world);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(record->visualRotation[k], world[k], 1e-4f);
  }
}

TEST_F(ControlTest, VisualRotationStacksSteerOnTheLeftAndRollOnTheRight) {
  Glider* g = smallGlider();
  startStepping();
  waitForPhysicsStep(physicsWorld);
  g->wheels[0]->setSteerAngle(0.4f);
  ShapeRecord* record = recordOf(g->wheels[0]);
  record->rollAngle = 7.0f;  // wraps to 7 - 2 pi; no axle speed in the air
  updateWheelVisuals(g);
  EXPECT_NEAR(record->rollAngle, 7.0f - kTwoPi, 1e-4f);

  float world[9], steer[9], roll[9], expected[9];
  g->wheels[0]->getGlobalPose().M.getRowMajor(world);
  rotationAboutY(0.4f, steer);
  rotationAboutX(7.0f - kTwoPi, roll);
  multiplyMatrix33(steer, world, expected);
  multiplyMatrix33(expected, roll, expected);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(record->visualRotation[k], expected[k], 1e-5f);
}

TEST_F(ControlTest, ResetPutsTheGliderAtRestAndKeepsItsFlightState) {
  Glider* g = smallGlider();
  startStepping();
  for (int i = 0; i < 30; ++i) {  // falling, with some input
    runFrame([g] {
      g->thrustTarget = g->maxThrust;
      g->steerTarget = g->maxSteer;
    });
  }
  waitForPhysicsStep(physicsWorld);
  g->takeoffArmed = true;
  g->takeoffTime = 1234;
  g->airborne = true;

  Pose target;
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  const float rotation[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
  for (int k = 0; k < 9; ++k) target.rotation[k] = rotation[k];
  target.position = Vector3{5.0f, 40.0f, -7.0f};
  g->respawnPose = target;
  resetGlider(g, getRespawnPose(g));

  EXPECT_EQ(g->thrust, 0.0f);
  EXPECT_EQ(g->steer, 0.0f);
  EXPECT_EQ(g->thrustTarget, 0.0f);
  EXPECT_EQ(g->steerTarget, 0.0f);
  EXPECT_TRUE(g->airborne);
  EXPECT_TRUE(g->takeoffArmed);
  EXPECT_EQ(g->takeoffTime, 1234u);

  const Pose pose = fetchGliderPose();
  EXPECT_NEAR(pose.position.x, 5.0f, 1e-5f);
  EXPECT_NEAR(pose.position.y, 40.0f, 1e-5f);
  EXPECT_NEAR(pose.position.z, -7.0f, 1e-5f);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(pose.rotation[k], rotation[k], 1e-5f);
  EXPECT_EQ(g->pose.position.y, pose.position.y);
  const NxVec3 v = g->actor->getLinearVelocity();
  const NxVec3 w = g->actor->getAngularVelocity();
  EXPECT_EQ(v.magnitude(), 0.0f);
  EXPECT_EQ(w.magnitude(), 0.0f);
}

TEST_F(ControlTest, RearWheelsSteerAndTheThrustPushesForward) {
  const float size[3] = {4.0f, 1.0f, 2.0f};
  Glider* g = buildGlider(size, Vector3{0.0f, 3.0f, 0.0f}, Vector3{});
  addGroundBox(0.0f, 0.0f, 0.0f, 500.0f, 500.0f);
  startStepping();
  for (int i = 0; i < 120; ++i) {
    runFrame([g] {
      g->thrustTarget = g->maxThrust;
      g->steerTarget = g->minSteer;
    });
  }
  EXPECT_FALSE(g->airborne);
  EXPECT_GT(g->speed, 5.0f);
  const float angle = rearWheelAngle(g->steer);
  EXPECT_LT(angle, 0.0f);
  EXPECT_EQ(g->wheels[0]->getSteerAngle(), angle);
  EXPECT_EQ(g->wheels[1]->getSteerAngle(), angle);
  EXPECT_EQ(g->wheels[2]->getSteerAngle(), 0.0f);
  EXPECT_EQ(g->wheels[3]->getSteerAngle(), 0.0f);
}

// Each force of one updateGlider, read back as the change of the body's velocity (in its
// own frame) on a known mass and frame time: the impulses at once, the thrust force over
// the following step. The glider is turned, so world and own axes differ; a motor spins
// the rear left wheel in the air, so its axle speed rolls it.
TEST_F(ControlTest, EachForceOfTheFrameHasItsDirectionAndSize) {
  constexpr float kDt = 0.025f;  // the frame time the forces are scaled by
  struct Case {
    const char* name;
    bool grounded;
    bool armed;
    float thrust;  // held by an equal target, so the filters leave it
    float motorTorque;
    Vector3 impulse;   // expected, own frame
    float thrustForce; // expected along own x
    bool armedAfter;
  };
  const Case cases[] = {
      {"grounded: downforce", true, false, 0.0f, 0.0f, {0.0f, -1500.0f * kDt, 0.0f}, 0.0f, true},
      {"take-off frame, thrust forward", false, true, 3000.0f, 60.0f,
       {1000.0f * kDt, 2100.0f * kDt, 0.0f}, 6.0f * 3000.0f * kDt, false},
      {"airborne, thrust backward", false, false, -3000.0f, -60.0f, {}, -6.0f * 3000.0f * kDt,
       false},
      {"airborne, thrust forward", false, false, 1500.0f, 60.0f, {}, 6.0f * 1500.0f * kDt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const float size[3] = {4.0f, 1.0f, 2.0f};
    Glider* g = buildGlider(size, Vector3{0.0f, 9.5f, 0.0f}, Vector3{0.0f, 0.7f, 0.0f});
    if (c.grounded) addGroundBox(0.0f, 0.0f, 8.0f, 10.0f, 10.0f);
    g->wheels[0]->setMotorTorque(c.motorTorque);
    startStepping();
    waitForPhysicsStep(physicsWorld);

    setGameClock(1000000u);
    g->takeoffArmed = c.armed;
    g->takeoffTime = timeGetTime();  // no reset due
    g->thrust = g->thrustTarget = c.thrust;
    physicsWorld->frameSeconds = kDt;
    NxActor* body = g->actor;
    const float mass = body->getMass();
    ASSERT_GT(mass, 0.0f);
    const NxVec3 before = body->getLinearVelocity();
    const float axle = g->wheels[0]->getAxleSpeed();
    const float rollBefore = recordOf(g->wheels[0])->rollAngle;
    if (c.motorTorque != 0.0f) {
      ASSERT_GT(std::fabs(axle), 0.5f);
    }

    updateGlider();

    EXPECT_EQ(g->airborne, !c.grounded);
    EXPECT_EQ(g->takeoffArmed, c.armedAfter);
    EXPECT_NEAR(recordOf(g->wheels[0])->rollAngle, wrapRollAngle(rollBefore + axle * kDt), 1e-5f);
    const NxMat33 axes = body->getGlobalPose().M;
    const NxVec3 kick = (body->getLinearVelocity() - before) * mass;
    EXPECT_NEAR(kick.dot(axes.column(0)), c.impulse.x, 1e-3f);
    EXPECT_NEAR(kick.dot(axes.column(1)), c.impulse.y, 1e-3f);
    EXPECT_NEAR(kick.dot(axes.column(2)), c.impulse.z, 1e-3f);
    if (c.grounded) continue;  // the tyres take part in the step on the ground

    // In the air only gravity (along world y) acts besides the thrust.
    const NxVec3 afterImpulses = body->getLinearVelocity();
    scene()->simulate(kFrameSeconds);
    scene()->flushStream();
    waitForPhysicsStep(physicsWorld);
    NxVec3 gained = (body->getLinearVelocity() - afterImpulses) * (mass / kFrameSeconds);
    gained.y = 0.0f;
    EXPECT_NEAR(gained.dot(axes.column(0)), c.thrustForce, 0.01f * std::fabs(c.thrustForce));
    EXPECT_NEAR(gained.dot(axes.column(2)), 0.0f, 0.01f * std::fabs(c.thrustForce));
  }
}

// A frame longer than one simulate call covers (8 sub-steps of 1/60 s: a stall, a slow
// software-rendered frame) is stored as that long, so the glider's forces, sized by it,
// match the time that is simulated. Shorter frames keep their measured time. The glider
// is held at full thrust on flat ground, as a player starting from rest; the clock is
// set before each stepPhysics, so the frame driver's measurement sees the frame times.
TEST_F(ControlTest, ALongFrameDrivesTheGliderAsTheLongestSimulatedFrame) {
  constexpr float kLongest = 8.0f / 60.0f;
  struct Outcome {
    float stored;   // frameSeconds after the long frame's stepPhysics
    NxVec3 change;  // velocity change over the long frame and the pushes sized by it
  };
  auto drive = [this](uint32_t frameMs) {
    TearDown();
    SetUp();
    const float size[3] = {4.0f, 1.0f, 2.0f};
    Glider* g = buildGlider(size, Vector3{0.0f, 3.0f, 0.0f}, Vector3{});
    addGroundBox(0.0f, 0.0f, 0.0f, 500.0f, 500.0f);
    startStepping();
    // A running frame in two halves: collect the step, update the glider with thrust
    // held; then the clock reads `ms` as the frame driver's stepPhysics measures it.
    auto update = [g] {
      waitForPhysicsStep(physicsWorld);
      updateGlider();
      g->thrustTarget = g->maxThrust;
    };
    uint32_t ms = kClockBase;
    auto step = [&ms](uint32_t atMs) {
      ms = atMs;
      setGameClock(ms);
      stepPhysics(false);
    };
    setGameClock(ms);
    elapsedFrameSeconds();  // the frame clock starts here
    for (int frame = 1; frame <= 36; ++frame) {  // 0.6 s of thrust from rest
      update();
      step(kClockBase + uint32_t(std::lround(frame * 1000.0 / 60.0)));
    }
    EXPECT_GT(g->speed, 3.0f);

    update();
    Outcome outcome{};
    const NxVec3 before = g->actor->getLinearVelocity();
    step(ms + frameMs);
    outcome.stored = physicsWorld->frameSeconds;
    update();  // the pushes of this frame are sized by the long one
    step(ms + 17);
    waitForPhysicsStep(physicsWorld);
    outcome.change = g->actor->getLinearVelocity() - before;
    return outcome;
  };

  // The shortest frame the millisecond clock gives past the cap: it drives as the cap.
  const Outcome atCap = drive(134);
  EXPECT_FLOAT_EQ(atCap.stored, kLongest);
  ASSERT_GT(atCap.change.magnitude(), 0.5f);

  struct Case {
    uint32_t frameMs;
    float stored;
  };
  const Case cases[] = {
      {17, 0.017f}, {33, 0.033f}, {100, 0.1f}, {1000, kLongest}, {12000, kLongest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameMs);
    const Outcome o = drive(c.frameMs);
    // Slack of one clock tick, should the millisecond turn between setting and reading.
    EXPECT_GE(o.stored, c.stored - 1e-6f);
    EXPECT_LE(o.stored, c.stored + 1.1e-3f);
    if (c.stored == kLongest) {
      EXPECT_LT((o.change - atCap.change).magnitude(), 0.02f * atCap.change.magnitude())
          << "change " << o.change.magnitude() << " against " << atCap.change.magnitude();
    }
  }
}

}  // namespace
}  // namespace glidertest
