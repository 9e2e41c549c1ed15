// Crates, pyramids, model boxes and laser spheres.
#include <algorithm>
#include <cmath>

#include "render/camera.h"
#include "tests/physics/game_support.h"

namespace gametest {
namespace {

// Thirty-six crates stand in rows of 8 down to 1, so index 35 is the single top crate; its height
// 62.86 is 49 + 7 × 1.98, seven rows up.
TEST_F(GameWorldTest, FirstPyramidStandsWhereItsNumbersSay) {
  buildBoxPyramid(pyramidBase1, pyramidActors1);
  for (int j = 0; j < 8; ++j) {
    ASSERT_NE(pyramidActors1[j], nullptr);
    const NxVec3 p = pyramidActors1[j]->getGlobalPosition();
    EXPECT_NEAR(p.x, 203.08f + 1.98f * float(j), 1e-4f) << j;
    EXPECT_EQ(p.y, 49.0f);
    EXPECT_EQ(p.z, -42.0f);
  }
  const NxVec3 top = pyramidActors1[35]->getGlobalPosition();
  EXPECT_NEAR(top.x, 210.08f, 1e-4f);
  EXPECT_NEAR(top.y, 62.86f, 1e-4f);
  EXPECT_EQ(top.z, -42.0f);
  NxShape* shape = pyramidActors1[0]->getShapes()[0];
  ASSERT_NE(shape->isBox(), nullptr);
  EXPECT_EQ(shape->isBox()->getDimensions().x, 1.0f);
  // A box with half-extents of 1 is 2 × 2 × 2, so its volume is 8 and its mass is 8 times the
  // density.
  EXPECT_FLOAT_EQ(pyramidActors1[0]->getMass(), 0.5f * 8.0f);
  EXPECT_FLOAT_EQ(pyramidActors1[0]->getAngularDamping(), 0.5f);
}

// The rebuilds are issued while a simulation step is still running.
TEST_F(GameWorldTest, RebuildingTwiceLeavesThirtySixCratesEach) {
  buildBoxPyramid(pyramidBase1, pyramidActors1);
  buildBoxPyramid(pyramidBase2, pyramidActors2);
  world_.scene->simulate(kFrame);  // key l comes while a step runs
  for (int press = 0; press < 2; ++press) {
    buildBoxPyramid(pyramidBase1, pyramidActors1);
    buildBoxPyramid(pyramidBase2, pyramidActors2);
  }
  waitForPhysicsStep(&world_);
  frames(1);
  // The count is 72 = 2 × 36: each rebuild replaces the crates rather than adding to them, and
  // every pointer left in the slots is still in the scene.
  ASSERT_EQ(scene()->getNbActors(), 72u);
  NxActor** actors = scene()->getActors();
  for (int i = 0; i < kPyramidCrates; ++i) {
    EXPECT_NE(std::find(actors, actors + 72, pyramidActors1[i]), actors + 72);
    EXPECT_NE(std::find(actors, actors + 72, pyramidActors2[i]), actors + 72);
  }
}

TEST_F(GameWorldTest, WithoutSceneNothingIsMadeAndSlotsKeepTheirContents) {
  // The marker is only compared, never used as an actor; any non-null pointer can tell whether
  // slot 3 was overwritten.
  NxActor* marker = reinterpret_cast<NxActor*>(&world_);
  pyramidActors1[3] = marker;
  // A PhysicsWorld with no scene; every creation call below must return null against it.
  PhysicsWorld none;
  physicsWorld = &none;
  buildBoxPyramid(pyramidBase1, pyramidActors1);
  EXPECT_EQ(pyramidActors1[3], marker);
  EXPECT_EQ(createSphereActor(1.0f, 10.0f), nullptr);
  EXPECT_EQ(createBoxActor(Vector3{}, &none, 1), nullptr);
  Model model;
  model.boundingBoxSize[0] = model.boundingBoxSize[1] = model.boundingBoxSize[2] = 1.0;
  EXPECT_EQ(createModelBoxActor(&none, &model, Vector3{}, 2.0f), nullptr);
  // The global world is restored, and the marker is cleared because it is not a real actor.
  physicsWorld = &world_;
  pyramidActors1[3] = nullptr;
}

// The bounding box is 4 × 1 × 2, so the half-extents are 2, 0.5 and 1, and the volume of 8 at
// density 2 gives a mass of 16.
TEST_F(GameWorldTest, ModelBoxHasHalfTheModelsSize) {
  Model model;
  model.boundingBoxSize[0] = 4.0;
  model.boundingBoxSize[1] = 1.0;
  model.boundingBoxSize[2] = 2.0;
  NxActor* actor = createModelBoxActor(&world_, &model, Vector3{1, 2, 3}, 2.0f);
  ASSERT_NE(actor, nullptr);
  const NxVec3 half = actor->getShapes()[0]->isBox()->getDimensions();
  EXPECT_EQ(half.x, 2.0f);
  EXPECT_EQ(half.y, 0.5f);
  EXPECT_EQ(half.z, 1.0f);
  EXPECT_FLOAT_EQ(actor->getMass(), 2.0f * 8.0f);
  EXPECT_EQ(actor->getGlobalPosition().z, 3.0f);
  Model empty;  // a model that failed to load has no size
  EXPECT_EQ(createModelBoxActor(&world_, &empty, Vector3{}, 2.0f), nullptr);
}

// After the first sphere, 200 more are made and released, yet the material count rises by only
// one: the frictionless material is created once and reused by every sphere.
TEST_F(GameWorldTest, LaserSpheresShareOneFrictionlessMaterialAndFloat) {
  laserSpawnPosition = Vector3{10, 20, 30};
  const uint32_t materialsBefore = scene()->getNbMaterials();
  NxActor* first = createSphereActor(1.0f, 10.0f);
  ASSERT_NE(first, nullptr);
  for (int shot = 0; shot < 200; ++shot) {
    NxActor* sphere = createSphereActor(1.0f, 10.0f);
    ASSERT_NE(sphere, nullptr);
    scene()->releaseActor(*sphere);
  }
  EXPECT_EQ(scene()->getNbMaterials(), materialsBefore + 1);

  NxShape* shape = first->getShapes()[0];
  NxMaterialDesc material;
  scene()->getMaterialFromIndex(shape->getMaterial())->saveToDesc(material);
  EXPECT_EQ(material.flags, uint32_t(NX_MF_DISABLE_FRICTION));
  EXPECT_EQ(material.dynamicFriction, 0.0f);
  EXPECT_EQ(material.restitution, 0.0f);
  const NxVec3 centre = shape->getGlobalPosition();
  EXPECT_EQ(centre.y, 21.0f);  // one radius above the spawn position
  EXPECT_EQ(first->getGlobalPosition().y, 20.0f);
  // Density 10 times the volume 4/3·π of a unit-radius sphere.
  EXPECT_NEAR(first->getMass(), 10.0f * 4.0f / 3.0f * 3.14159265f, 1e-3f);

  first->setLinearVelocity(NxVec3(0, 0, 50));
  // After these frames the sphere has moved 50 units along z, which is one second of travel at 50
  // units per second.
  frames(60);
  const NxVec3 flown = first->getGlobalPosition();
  EXPECT_NEAR(flown.y, 20.0f, 1e-4f);  // gravity off
  EXPECT_NEAR(flown.z, 30.0f + 50.0f, 1e-2f);
}

}  // namespace
}  // namespace gametest
