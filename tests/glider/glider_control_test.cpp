// The glider's control in a real physics world: wheel visuals, which wheel decides
// `airborne`, the reset and the pose read.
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

}  // namespace
}  // namespace glidertest
