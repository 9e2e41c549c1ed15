// Bodies behaving in a real world on cooked flat ground: the crate pyramids stand, a
// laser sphere slides without friction, and a box on four wheels built as the glider is
// rests on its springs, rolls with its axles following the ground and turns when its
// rear wheels steer.
#include <cmath>

#include "render/camera.h"
#include "tests/physics/game_support.h"

namespace gametest {
namespace {

TEST_F(GameWorldTest, BothPyramidsStandStillForTenSeconds) {
  Model ground;
  addFlatSquare(ground, 211.0f, 48.0f, -42.0f, 8, 4.0f);
  addFlatSquare(ground, -82.5f, 12.0f, -96.0f, 8, 4.0f);
  ASSERT_NE(track(ground), nullptr);
  buildBoxPyramid(pyramidBase1, pyramidActors1);
  buildBoxPyramid(pyramidBase2, pyramidActors2);
  NxVec3 start[2][kPyramidCrates];
  for (int i = 0; i < kPyramidCrates; ++i) {
    start[0][i] = pyramidActors1[i]->getGlobalPosition();
    start[1][i] = pyramidActors2[i]->getGlobalPosition();
  }
  frames(600);
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kPyramidCrates; ++i) {
      NxActor* crate = (p == 0 ? pyramidActors1 : pyramidActors2)[i];
      const NxVec3 moved = crate->getGlobalPosition() - start[p][i];
      EXPECT_LT(moved.magnitude(), 0.05f) << "pyramid " << p + 1 << " crate " << i;
      EXPECT_GT(crate->getGlobalOrientation().m[1][1], 0.9999f) << "pyramid " << p + 1
                                                              << " crate " << i;
      EXPECT_LT(crate->getLinearVelocity().magnitude(), 0.01f);
    }
}

TEST_F(GameWorldTest, LaserSphereSlidesWithoutFrictionWhereAPlainSphereSlows) {
  Model ground;
  addFlatSquare(ground, 0.0f, 0.0f, 0.0f, 60, 2.0f);  // many inner edges to cross
  ASSERT_NE(track(ground), nullptr);
  laserSpawnPosition = Vector3{-40.0f, 0.0f, 0.0f};  // resting on the ground
  NxActor* laser = createSphereActor(1.0f, 10.0f);
  ASSERT_NE(laser, nullptr);
  NxSphereShapeDesc shape;
  shape.localPose.t = NxVec3(0, 1, 0);
  NxBodyDesc body;
  body.flags = NX_BF_DISABLE_GRAVITY;
  NxActorDesc desc;
  desc.shapes.push_back(&shape);
  desc.body = &body;
  desc.density = 10.0f;
  desc.globalPose.t = NxVec3(-40, 0, 10);
  NxActor* plain = scene()->createActor(desc);  // the default material
  ASSERT_NE(plain, nullptr);
  for (NxActor* a : {laser, plain}) a->setLinearVelocity(NxVec3(30, 0, 0));
  for (int i = 0; i < 120; ++i) {
    for (NxActor* a : {laser, plain})  // pressed onto the ground as by its weight
      a->addLocalForce(NxVec3(0, -a->getMass() * 19.8f, 0), NX_FORCE, true);
    frames(1);
    ASSERT_NEAR(laser->getGlobalPosition().y, 0.0f, 0.05f) << "frame " << i;
  }
  EXPECT_NEAR(laser->getLinearVelocity().x, 30.0f, 0.1f);
  EXPECT_NEAR(laser->getLinearVelocity().y, 0.0f, 0.1f);
  EXPECT_NEAR(laser->getAngularVelocity().magnitude(), 0.0f, 0.01f);  // slides, no roll
  EXPECT_LT(plain->getLinearVelocity().x, 29.0f);  // friction turns its slide into a roll
  EXPECT_GT(plain->getAngularVelocity().magnitude(), 5.0f);
}

// A box on four wheels as the glider is built: size 6 x 1.2 x 3.4, density 2, wheels
// hanging from the corners of its top face, centre of mass 3 down.
class WheeledBox : public GameWorldTest {
 protected:
  static constexpr float kTravel = 3.5f, kRadius = 0.3f;
  static constexpr float kSize[3] = {6.0f, 1.2f, 3.4f};

  void SetUp() override {
    GameWorldTest::SetUp();
    addFlatSquare(ground_, 0.0f, 0.0f, 0.0f, 40, 20.0f);
    trackActor_ = track(ground_);
    ASSERT_NE(trackActor_, nullptr);
    Model model;
    for (int i = 0; i < 3; ++i) model.boundingBoxSize[i] = kSize[i];
    box_ = createModelBoxActor(&world_, &model, Vector3{0, 3.5f, 0}, 2.0f);
    ASSERT_NE(box_, nullptr);
    box_->setAngularDamping(0.5f);
    const float k = (kTravel + kRadius) / kTravel;
    for (int i = 0; i < 4; ++i) {
      NxWheelShapeDesc desc;
      desc.localPose.M.setRowMajor(kWheelRotation);
      desc.localPose.t = NxVec3(i < 2 ? -kSize[0] / 2 : kSize[0] / 2, kSize[1] / 2,
                                i % 2 == 0 ? -kSize[2] / 2 : kSize[2] / 2);
      desc.radius = kRadius;
      desc.suspensionTravel = kTravel;
      desc.suspension.spring = 450.0f * k;
      desc.suspension.damper = 10.0f * k;
      desc.longitudinalTireForceFunction.stiffnessFactor = 1000000.0f * 0.1f;
      desc.inverseWheelMass = 0.1f;
      wheels_[i] = static_cast<NxWheelShape*>(box_->createShape(desc));
      ASSERT_NE(wheels_[i], nullptr);
      wheels_[i]->setLongitudinalTireForceFunction({1.5f, 0.003f, 2.0f, 0.001f, 100000.0f});
    }
    NxVec3 centre = box_->getCMassLocalPosition();
    centre.y -= 3.0f;
    box_->setCMassOffsetLocalPosition(centre);
    box_->wakeUp(1e30f);
  }

  void drive(int count, float force) {
    for (int i = 0; i < count; ++i) {
      box_->addLocalForce(NxVec3(force, 0, 0), NX_FORCE, true);
      frames(1);
    }
  }
  float forwardSpeed() const {
    return box_->getLocalPointVelocity(NxVec3()).dot(box_->getGlobalOrientation().column(0));
  }

  static constexpr float kWheelRotation[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  Model ground_;
  NxActor* trackActor_ = nullptr;
  NxActor* box_ = nullptr;
  NxWheelShape* wheels_[4] = {};
};

TEST_F(WheeledBox, RestsWhereTheSpringsCarryItsWeight) {
  frames(60 * 12);  // the suspension's damping is light: the bounce takes its time
  const float weightPerWheel = box_->getMass() * 19.8f / 4.0f;
  const float springK = 450.0f * (kTravel + kRadius) / kTravel;
  const float mountHeight = kTravel + kRadius - weightPerWheel / springK;
  for (NxWheelShape* wheel : wheels_) {
    NxWheelContactData contact;
    EXPECT_EQ(wheel->getContact(contact), trackActor_->getShapes()[0]);
    EXPECT_NEAR(wheel->getGlobalPosition().y, mountHeight, 0.02f);
    EXPECT_NEAR(contact.contactForce, weightPerWheel, 0.02f * weightPerWheel);
    EXPECT_NEAR(contact.contactPoint.y, 0.0f, 1e-3f);
  }
  EXPECT_LT(box_->getLinearVelocity().magnitude(), 0.02f);
  EXPECT_GT(box_->getGlobalOrientation().m[1][1], 0.9999f);
}

TEST_F(WheeledBox, RollsForwardWithItsAxlesFollowingTheGround) {
  frames(120);
  drive(180, 600.0f);
  drive(60, 0.0f);
  const float speed = forwardSpeed();
  EXPECT_GT(speed, 15.0f);
  for (NxWheelShape* wheel : wheels_)
    EXPECT_NEAR(wheel->getAxleSpeed() * kRadius, speed, 0.03f * speed);
  const NxVec3 v = box_->getLinearVelocity();
  EXPECT_NEAR(v.z, 0.0f, 0.05f * speed);  // straight on
  EXPECT_GT(box_->getGlobalOrientation().m[1][1], 0.999f);
}

TEST_F(WheeledBox, TurnsWhenItsRearWheelsAreSteered) {
  struct Case {
    float angle;
    float turnSign;  // + turns left (toward -z), about +y
  };
  const Case cases[] = {{-0.2f, 1.0f}, {0.2f, -1.0f}};
  for (const Case& c : cases) {
    NxMat34 start;
    start.t = NxVec3(0, 3.5f, 0);
    box_->setGlobalPose(start);
    box_->setLinearVelocity(NxVec3());
    box_->setAngularVelocity(NxVec3());
    for (int w = 0; w < 2; ++w) wheels_[w]->setSteerAngle(0.0f);
    frames(120);
    drive(120, 600.0f);
    for (int w = 0; w < 2; ++w) wheels_[w]->setSteerAngle(c.angle);
    drive(60, 600.0f);
    EXPECT_GT(c.turnSign * box_->getAngularVelocity().y, 0.3f) << c.angle;
    const NxVec3 heading = box_->getGlobalOrientation().column(0);
    EXPECT_LT(c.turnSign * heading.z, -0.1f) << c.angle;
    EXPECT_GT(box_->getGlobalOrientation().m[1][1], 0.99f) << c.angle;  // no roll-over
  }
}

}  // namespace
}  // namespace gametest
