// The keys that act on the physics world: space fires laser spheres into a ring of 50,
// and l rebuilds both crate pyramids, also while a physics step is running.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "physics/actors.h"
#include "physics/physics_world.h"
#include "platform/physics/nx_physics.h"
#include "render/camera.h"
#include "tests/app/game_flow_fixture.h"

namespace {

// Each test gets a new physics world with no actors of its own, made current through the
// physicsWorld global, with the menu hidden so that keys reach the game.
class WorldKeysTest : public GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    // Gravity is set before createPhysicsWorld, which builds the scene with it.
    world_.gravity = Vector3{0.0f, -19.8f, 0.0f};
    createPhysicsWorld(&world_);
    ASSERT_NE(world_.scene, nullptr);
    physicsWorld = &world_;
    menu->visible = false;
    paused = false;
    // Shots start 100 units up and fly along -Z, so their velocities can be checked against fixed
    // numbers.
    gliderForward = Vector3{0.0f, 0.0f, -1.0f};
    laserSpawnPosition = Vector3{0.0f, 100.0f, 0.0f};
  }
  void TearDown() override {
    releasePhysicsWorld();
    physicsWorld = nullptr;
    // The released actors are gone, so the pyramid slots are cleared and the next test sees no
    // stale pointers.
    for (int i = 0; i < kPyramidCrates; ++i) pyramidActors1[i] = pyramidActors2[i] = nullptr;
    GameFlowTest::TearDown();
  }

  // Running frames as the frame driver runs them: collect the step, held keys, next step.
  void runningFrames(int count) {
    // The order matches one frame: the previous step is collected before the held keys change the
    // scene, and then the next step starts.
    for (int i = 0; i < count; ++i) {
      waitForPhysicsStep(&world_);
      processHeldKeys();
      world_.scene->simulate(1.0f / 60.0f);
      world_.scene->flushStream();
    }
    // The last wait leaves no step running, so the assertions read a settled scene.
    waitForPhysicsStep(&world_);
  }

  PhysicsWorld world_;
};

TEST_F(WorldKeysTest, HoldingSpaceForSixtyFramesLeavesTheFiftyNewestSpheres) {
  glider->speed = 10.0f;
  onKeyDown(' ', 0, 0);
  // One shot per frame while space is held gives 60 shots over 60 frames.
  runningFrames(60);
  onKeyUp(' ', 0, 0);
  // The three frames after the release fire nothing, which keeps the count at 60.
  runningFrames(3);

  EXPECT_EQ(laserCount, 60);
  // Shot n takes slot (n - 1) mod 50, so shot 60 sits in slot 9 and the next shot goes to slot 10.
  EXPECT_EQ(laserCount % kLaserSlots, 10) << "the next shot's slot";
  EXPECT_EQ(world_.scene->getNbActors(), 50u);
  const std::set<NxActor*> ring(laserActors, laserActors + kLaserSlots);
  EXPECT_EQ(ring.size(), 50u);
  EXPECT_EQ(ring.count(nullptr), 0u);
  // Live actors in creation order are shots 11 to 60: slots 10..49, then 0..9.
  NxActor** live = world_.scene->getActors();
  // For example, i = 0 gives slot 10, which holds shot 11, and i = 40 gives slot 0, which holds
  // shot 51.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(live[i], laserActors[(10 + i) % kLaserSlots]) << i;

  // The newest sphere flies along gliderForward at speed x 3 + 200, without falling.
  const NxVec3 v = laserActors[9]->getLinearVelocity();
  EXPECT_NEAR(v.x, 0.0f, 1e-3f);
  EXPECT_NEAR(v.y, 0.0f, 1e-3f);
  EXPECT_NEAR(v.z, -230.0f, 1e-2f);
}

TEST_F(WorldKeysTest, SpaceUnderTheMenuFiresNothing) {
  menu->visible = true;
  onKeyDown(' ', 0, 0);
  runningFrames(5);
  EXPECT_EQ(laserCount, 0);
  EXPECT_EQ(world_.scene->getNbActors(), 0u);
}

TEST_F(WorldKeysTest, WithoutASceneShotsAreCountedButMakeNothing) {
  PhysicsWorld none;
  physicsWorld = &none;
  // fireLaserSphere still counts each shot when the world has no scene, but no slot gets an actor.
  for (int i = 0; i < 3; ++i) fireLaserSphere();
  EXPECT_EQ(laserCount, 3);
  for (NxActor* a : laserActors) EXPECT_EQ(a, nullptr);
  // The fixture's world is made current again before TearDown releases it.
  physicsWorld = &world_;
}

TEST_F(WorldKeysTest, KeyLRebuildsBothPyramidsAtTheirStartEvenDuringAStep) {
  // Both pyramids are built and settled for two frames before one crate is moved far away.
  buildBoxPyramid(pyramidBase1, pyramidActors1);
  buildBoxPyramid(pyramidBase2, pyramidActors2);
  runningFrames(2);
  NxActor* const knocked = pyramidActors1[0];
  knocked->setGlobalPosition(NxVec3(500.0f, 500.0f, 500.0f));
  runningFrames(1);

  world_.scene->simulate(1.0f / 60.0f);  // a step is running when the key comes up
  world_.scene->flushStream();
  onKeyUp('l', 0, 0);
  // The wait collects the step that was already running when the key handler rebuilt the pyramids.
  waitForPhysicsStep(&world_);

  // The two pyramids together make 72 crates, the scene's only actors, so none of the old crates
  // remain.
  EXPECT_EQ(world_.scene->getNbActors(), 72u);
  NxActor** actors = world_.scene->getActors();
  const std::set<NxActor*> live(actors, actors + world_.scene->getNbActors());
  EXPECT_EQ(live.count(knocked), 0u) << "the old crates are released";
  for (int i = 0; i < kPyramidCrates; ++i) {
    EXPECT_EQ(live.count(pyramidActors1[i]), 1u) << i;
    EXPECT_EQ(live.count(pyramidActors2[i]), 1u) << i;
  }
  const NxVec3 p = pyramidActors1[0]->getGlobalPosition();
  // Crate 0 of the first pyramid is back at its start point rather than at 500, 500, 500.
  EXPECT_NEAR(p.x, 203.08f, 1e-3f);
  EXPECT_NEAR(p.y, 49.0f, 1e-3f);
  EXPECT_NEAR(p.z, -42.0f, 1e-3f);

  menu->visible = true;
  // The crate pointer is held to show that the slot is not replaced.
  NxActor* const standing = pyramidActors2[5];
  onKeyUp('l', 0, 0);
  EXPECT_EQ(pyramidActors2[5], standing) << "not while the menu shows";
}

TEST_F(WorldKeysTest, HoldingTKeepsTheGliderOnItsRespawnPose) {
  glider->actor = createBoxActor(Vector3{0.0f, 50.0f, 0.0f}, &world_, 1);
  ASSERT_NE(glider->actor, nullptr);
  Pose& respawn = glider->respawnPose;
  const float quarter[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};  // a quarter turn about +Y
  for (int i = 0; i < 9; ++i) respawn.rotation[i] = quarter[i];
  respawn.position = Vector3{10.0f, 20.0f, 30.0f};
  // Thrust and its target are set high and a velocity is given, so the reset's clearing of the
  // inputs can be seen.
  glider->thrustTarget = glider->thrust = 99.0f;
  glider->actor->setLinearVelocity(NxVec3(0.0f, 0.0f, 40.0f));

  // Holding t puts the glider back on its respawn pose every frame, so after 30 frames it has
  // fallen at most one step.
  onKeyDown('t', 0, 0);
  runningFrames(30);
  EXPECT_EQ(glider->thrust, 0.0f) << "the reset clears the inputs";
  const NxVec3 p = glider->actor->getGlobalPosition();
  EXPECT_NEAR(p.x, 10.0f, 1e-3f);
  EXPECT_NEAR(p.y, 20.0f, 0.01f) << "one step of fall at most";
  EXPECT_NEAR(p.z, 30.0f, 1e-3f);
  const NxMat33 r = glider->actor->getGlobalOrientation();
  // Under the quarter turn, local +X maps to the matrix's first column, 0, 0, -1, so a correct
  // orientation gives z = -1.
  const NxVec3 forward = r * NxVec3(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(forward.z, -1.0f, 1e-4f);

  onKeyUp('t', 0, 0);
  runningFrames(30);
  // Thirty frames of 1/60 s under gravity 19.8 make about 0.5 x 19.8 x 0.5 x 0.5 = 2.5 units of
  // fall, from 20 down to about 17.5.
  EXPECT_LT(glider->actor->getGlobalPosition().y, 18.0f) << "released: it falls";
}

}  // namespace
