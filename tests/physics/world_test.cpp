// The game's physics world: creation with its skin width and default material, the
// frame step (paused, fixed time step), force scaling, release at exit.
#include "app/options.h"
#include "tests/physics/game_support.h"
#include "tests/physics/scene_probe.h"

namespace gametest {
namespace {

TEST_F(GameWorldTest, SoftwareSceneWithSkinWidthAndDefaultMaterial) {
  EXPECT_NE(world_.sdk, nullptr);
  EXPECT_FLOAT_EQ(world_.sdk->getParameter(NX_SKIN_WIDTH), 0.01f);
  NxMaterialDesc material;
  scene()->getMaterialFromIndex(0)->saveToDesc(material);
  EXPECT_FLOAT_EQ(material.restitution, 0.01f);
  EXPECT_FLOAT_EQ(material.staticFriction, 0.7f);
  EXPECT_FLOAT_EQ(material.dynamicFriction, 0.5f);
}

TEST_F(GameWorldTest, ScaledImpulseAndForceActInTheActorsOwnFrame) {
  NxActor* crate = createBoxActor(Vector3{0, 100, 0}, &world_, 1);
  ASSERT_NE(crate, nullptr);
  crate->setGlobalOrientation(NxMat33::rotationY(1.5707964f));  // own x = world -z
  world_.frameSeconds = 0.02f;
  applyScaledForce(crate, &world_, Vector3{1, 0, 0}, 5000.0f, 1);
  const float mass = crate->getMass();
  EXPECT_NEAR(crate->getLinearVelocity().z, -100.0f / mass, 1e-4f);  // an impulse of 100
  EXPECT_NEAR(crate->getLinearVelocity().x, 0.0f, 1e-4f);

  applyScaledForce(crate, &world_, Vector3{1, 0, 0}, 5000.0f, 0);  // a force of 100, one step
  frames(1);
  EXPECT_NEAR(crate->getLinearVelocity().z, -100.0f / mass * (1.0f + kFrame), 1e-3f);
}

TEST_F(GameWorldTest, PausedFrameMeasuresButStartsNoStep) {
  NxActor* crate = createBoxActor(Vector3{0, 100, 0}, &world_, 1);
  world_.frameSeconds = 5.0f;
  stepPhysics(true);
  EXPECT_LT(world_.frameSeconds, 1.0f);  // measured, not left
  waitForPhysicsStep(&world_);
  EXPECT_EQ(crate->getLinearVelocity().y, 0.0f);
}

TEST_F(GameWorldTest, FixedTimeStepSimulatesExactlyOneSixtieth) {
  NxActor* crate = createBoxActor(Vector3{0, 100, 0}, &world_, 1);
  fixedTimeStep = true;
  stepPhysics(false);
  waitForPhysicsStep(&world_);
  fixedTimeStep = false;
  EXPECT_NEAR(crate->getLinearVelocity().y, -19.8f * kFrame, 1e-4f);
  EXPECT_LT(world_.frameSeconds, 0.5f);  // still the measured time
}

TEST_F(GameWorldTest, ReleaseWaitsForTheOutstandingStep) {
  for (int i = 0; i < 30; ++i) createBoxActor(Vector3{float(i) * 3, 10, 0}, &world_, 1);
  // The step still runs for the first polls; the scene may go only once it is in.
  physicsprobe::ProbeScene scene(world_.scene);
  physicsprobe::ProbeSdk sdk(world_.sdk, &scene);
  world_.scene = &scene;
  world_.sdk = &sdk;
  scene.simulate(0.1f);
  scene.busyPolls = 5;
  releasePhysicsWorld();
  physicsWorld = nullptr;  // TearDown's second release must then find nothing to do

  EXPECT_GE(scene.fetchCalls, 6);  // the busy polls, then until the real step is in
  EXPECT_TRUE(sdk.sceneReleased);
  EXPECT_TRUE(sdk.stepCollectedAtRelease);
  EXPECT_TRUE(sdk.released);
  EXPECT_TRUE(sdk.releasedAfterScene);
}

TEST(GameWorldRelease, WithoutWorldOrSdkDoesNothing) {
  physicsWorld = nullptr;
  releasePhysicsWorld();
  stepPhysics(false);
  PhysicsWorld empty;
  physicsWorld = &empty;
  releasePhysicsWorld();
  stepPhysics(false);
  EXPECT_EQ(empty.frameSeconds, 1.0f / 60.0f);  // no scene: the clock is not read
  physicsWorld = nullptr;
}

}  // namespace
}  // namespace gametest
