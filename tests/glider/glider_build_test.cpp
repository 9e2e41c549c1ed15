// Building the glider in a real physics world: box, wheels, material, tyre curves,
// suspension, centre of mass, heading; and the same without a scene.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/glider/glider_world.h"

namespace glidertest {
namespace {

using BuildTest = GliderWorldTest;

// `expected` holds extremum slip, extremum value, asymptote slip, asymptote value and stiffness
// factor, in that order.
void expectTyre(const NxTireFunctionDesc& f, const float expected[5]) {
  EXPECT_FLOAT_EQ(f.extremumSlip, expected[0]);
  EXPECT_FLOAT_EQ(f.extremumValue, expected[1]);
  EXPECT_FLOAT_EQ(f.asymptoteSlip, expected[2]);
  EXPECT_FLOAT_EQ(f.asymptoteValue, expected[3]);
  EXPECT_FLOAT_EQ(f.stiffnessFactor, expected[4]);
}

TEST_F(BuildTest, HangsFourNamedWheelsFromTheTopCornersOfAModelSizedBox) {
  // Counting before building lets the test check that exactly one material is added for all four
  // wheels.
  const uint32_t materialsBefore = scene()->getNbMaterials();
  const float size[3] = {4.0f, 1.0f, 2.0f};
  // Only the angle about +Y counts.
  Glider* g = buildGlider(size, Vector3{10.0f, 20.0f, 30.0f}, Vector3{1.0f, kStartHeading, 2.0f});
  ASSERT_NE(g->actor, nullptr);
  EXPECT_EQ(scene()->getNbMaterials(), materialsBefore + 1);  // one material, shared

  NxShape* const* shapes = g->actor->getShapes();
  NxBoxShape* box = nullptr;
  // The actor's shapes include the wheels, so the scan keeps the box shape only (the last one
  // found).
  for (uint32_t i = 0; i < g->actor->getNbShapes(); ++i) {
    if (shapes[i]->isBox() != nullptr) box = shapes[i]->isBox();
  }
  ASSERT_NE(box, nullptr);
  // Half extents are half the size: 4 x 1 x 2 gives 2, 0.5, 1.
  const NxVec3 half = box->getDimensions();
  EXPECT_FLOAT_EQ(half.x, 2.0f);
  EXPECT_FLOAT_EQ(half.y, 0.5f);
  EXPECT_FLOAT_EQ(half.z, 1.0f);

  // Mounts sit at the top corners (x = +-2, y = +0.5, z = +-1): rear wheels at x = -2, front at x
  // = +2, left at z = -1.
  const float mounts[4][3] = {{-2, 0.5f, -1}, {-2, 0.5f, 1}, {2, 0.5f, -1}, {2, 0.5f, 1}};
  const char* names[4] = {"links hinten", "rechts hinten", "links vorne", "rechts vorne"};
  const float rolling[5] = {1.5f, 0.003f, 2.0f, 0.001f, 100000.0f};
  const float lateral[5] = {1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
  // Row-major, this is a quarter turn about Y, checked against every wheel's local rotation.
  const float wheelRotation[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    NxWheelShape* w = g->wheels[i];
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->getName(), names[i]);
    const NxMat34 local = w->getLocalPose();
    EXPECT_FLOAT_EQ(local.t.x, mounts[i][0]);
    EXPECT_FLOAT_EQ(local.t.y, mounts[i][1]);
    EXPECT_FLOAT_EQ(local.t.z, mounts[i][2]);
    float rotation[9];
    local.M.getRowMajor(rotation);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(rotation[k], wheelRotation[k], 1e-6f);
    EXPECT_EQ(w->getMaterial(), g->wheelMaterial->getMaterialIndex());
    EXPECT_FLOAT_EQ(w->getRadius(), 0.3f);
    EXPECT_FLOAT_EQ(w->getSuspensionTravel(), 3.5f);
    const NxSpringDesc spring = w->getSuspension();
    // Both suspension constants are scaled by 3.8 / 3.5: the spring 450 becomes about 488.57 and
    // the damper 10 about 10.857.
    EXPECT_NEAR(spring.spring, 450.0f * 3.8f / 3.5f, 1e-3f);  // scaled, not 450
    EXPECT_NEAR(spring.damper, 10.0f * 3.8f / 3.5f, 1e-4f);
    EXPECT_EQ(spring.targetValue, 0.0f);
    // An inverse mass of 0.1 means a wheel mass of 10.
    EXPECT_FLOAT_EQ(w->getInverseWheelMass(), 0.1f);
    expectTyre(w->getLongitudinalTireForceFunction(), rolling);
    expectTyre(w->getLateralTireForceFunction(), lateral);
    EXPECT_EQ(w->getSteerAngle(), 0.0f);
  }

  NxMaterialDesc material;
  g->wheelMaterial->saveToDesc(material);
  // The wheel material has friction flagged off and every friction and restitution value zero.
  EXPECT_EQ(material.flags, static_cast<uint32_t>(NX_MF_DISABLE_FRICTION));
  EXPECT_EQ(material.dynamicFriction, 0.0f);
  EXPECT_EQ(material.staticFriction, 0.0f);
  EXPECT_EQ(material.restitution, 0.0f);

  // Heading: the forward axis, the pose's first column, along (cos t, 0, -sin t); the
  // position given at creation stays.
  const NxMat34 pose = g->actor->getGlobalPose();
  // The forward column (cos t, 0, -sin t) reads about (-0.0875, 0, -0.9962), so kStartHeading is a
  // little over a quarter turn; the up column stays +Y.
  EXPECT_NEAR(pose.M.m[0][0], -0.0875f, 1e-4f);
  EXPECT_NEAR(pose.M.m[1][0], 0.0f, 1e-6f);
  EXPECT_NEAR(pose.M.m[2][0], -0.9962f, 1e-4f);
  EXPECT_NEAR(pose.M.m[1][1], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(pose.t.x, 10.0f);
  EXPECT_FLOAT_EQ(pose.t.y, 20.0f);
  EXPECT_FLOAT_EQ(pose.t.z, 30.0f);

  const NxVec3 centre = g->actor->getCMassLocalPosition();
  EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
  // The centre of mass is lowered 3 below the box centre, with no sideways or fore-and-aft shift.
  EXPECT_NEAR(centre.y, -3.0f, 1e-5f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(g->actor->getAngularDamping(), 0.5f);
  // Volume 4 x 1 x 2 = 8 at density 2 gives a mass of 16.
  EXPECT_NEAR(g->actor->getMass(), 4.0f * 1.0f * 2.0f * 2.0f, 1e-3f);  // density 2
}

TEST_F(BuildTest, StartsAtRestWithTheConstructionValues) {
  const float size[3] = {6.0f, 1.2f, 3.4f};
  Glider* g = buildGlider(size, kStartPosition, Vector3{0.0f, kStartHeading, 0.0f});
  EXPECT_EQ(g->world, physicsWorld);
  EXPECT_FLOAT_EQ(g->size[0], 6.0f);
  EXPECT_FLOAT_EQ(g->size[2], 3.4f);
  EXPECT_EQ(g->maxThrust, 6000.0f);
  EXPECT_EQ(g->minThrust, -6000.0f);
  EXPECT_EQ(g->minSteer, -2000.0f);
  EXPECT_EQ(g->maxSteer, 2000.0f);
  EXPECT_EQ(g->baseMinSteer, -2000.0f);
  EXPECT_EQ(g->baseMaxSteer, 2000.0f);
  // The speed starts at 1, not 0, while thrust and steering targets start at zero.
  EXPECT_EQ(g->speed, 1.0f);
  EXPECT_EQ(g->thrust, 0.0f);
  EXPECT_EQ(g->steerTarget, 0.0f);
  EXPECT_FALSE(g->airborne);
  EXPECT_TRUE(g->takeoffArmed);
  EXPECT_EQ(g->takeoffTime, 0u);
  const Pose identity;
  // The poses are compared byte for byte with a default Pose: building the glider does not write
  // either one, whatever position and heading it was given.
  EXPECT_EQ(std::memcmp(&g->pose, &identity, sizeof identity), 0);
  EXPECT_EQ(std::memcmp(&g->respawnPose, &identity, sizeof identity), 0);
}

TEST_F(BuildTest, WithoutASceneThereIsNoActorButTheRecordIsComplete) {
  // The scene is removed only for the build and put back at once, so the fixture's teardown still
  // finds it.
  NxScene* realScene = physicsWorld->scene;
  physicsWorld->scene = nullptr;
  const float size[3] = {6.0f, 1.2f, 3.4f};
  Glider* g = buildGlider(size, kStartPosition, Vector3{0.0f, kStartHeading, 0.0f});
  physicsWorld->scene = realScene;
  EXPECT_EQ(g->actor, nullptr);
  EXPECT_EQ(g->wheelMaterial, nullptr);
  for (NxWheelShape* w : g->wheels) EXPECT_EQ(w, nullptr);
  EXPECT_EQ(g->maxThrust, 6000.0f);
  // The scene was absent during the build, so no actor was added to it.
  EXPECT_EQ(scene()->getNbActors(), 0u);
  updateGlider();  // nothing to drive; must not touch the missing actor
  // With no actor to read from, the fetched pose keeps its default position.
  EXPECT_EQ(fetchGliderPose().position.x, 0.0f);
}

}  // namespace
}  // namespace glidertest
