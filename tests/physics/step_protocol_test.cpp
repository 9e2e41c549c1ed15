// The asynchronous step: reads while a step runs give the last fetched state, writes made
// then are applied in call order before the next step, release waits for the step.
// Run under ThreadSanitizer as well.
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/physics/engine_support.h"

namespace enginetest {
namespace {

class StepProtocol : public SceneTest {
 protected:
  // Starts a step and makes sure the worker has finished it (without fetching), so
  // that a test sees the fetch, not the worker's timing, decide what reads return.
  void startStepAndLetItFinish() {
    scene->simulate(kStep);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void fetch() { ASSERT_TRUE(scene->fetchResults(NX_RIGID_BODY_FINISHED, true)); }
};

TEST_F(StepProtocol, ReadsDuringAStepGiveTheLastFetchedState) {
  NxActor* body = sphere(NxVec3(0, 100, 0), 1.0f);
  ASSERT_NE(body, nullptr);
  frames(1);
  const NxVec3 fetched = body->getGlobalPosition();
  const NxVec3 velocity = body->getLinearVelocity();
  startStepAndLetItFinish();
  EXPECT_EQ(body->getGlobalPosition().y, fetched.y);
  EXPECT_EQ(body->getLinearVelocity().y, velocity.y);
  EXPECT_EQ(body->getShapes()[0]->getGlobalPose().t.y, fetched.y);
  fetch();
  EXPECT_LT(body->getGlobalPosition().y, fetched.y);
}

TEST_F(StepProtocol, WritesDuringAStepApplyInOrderBeforeTheNextStep) {
  NxActor* body = sphere(NxVec3(0, 100, 0), 1.0f);
  ASSERT_NE(body, nullptr);
  frames(1);
  startStepAndLetItFinish();
  NxMat34 moved;
  moved.t = NxVec3(5, 50, 5);
  body->setGlobalPose(moved);
  body->setLinearVelocity(NxVec3(1, 0, 0));
  body->setLinearVelocity(NxVec3(0, 0, 7));  // the later write wins
  EXPECT_EQ(body->getGlobalPosition().x, 0.0f);  // not yet
  fetch();
  // The step that ran did not see the writes; they stand after it.
  EXPECT_EQ(body->getGlobalPosition().y, 50.0f);
  EXPECT_EQ(body->getLinearVelocity().x, 0.0f);
  EXPECT_EQ(body->getLinearVelocity().z, 7.0f);
  frames(1);
  EXPECT_NEAR(body->getGlobalPosition().z, 5.0f + 7.0f * kStep, 1e-4f);
}

TEST_F(StepProtocol, ActorsMadeAndReleasedDuringAStep) {
  NxActor* old = sphere(NxVec3(0, 100, 0), 1.0f);
  ASSERT_NE(old, nullptr);
  frames(1);
  startStepAndLetItFinish();
  scene->releaseActor(*old);
  NxActor* made = sphere(NxVec3(10, 100, 0), 1.0f);
  ASSERT_NE(made, nullptr);
  // The lists change at once; the new actor reads as described until it has stepped.
  ASSERT_EQ(scene->getNbActors(), 1u);
  EXPECT_EQ(scene->getActors()[0], made);
  EXPECT_EQ(made->getGlobalPosition().y, 100.0f);
  fetch();
  EXPECT_EQ(made->getGlobalPosition().y, 100.0f);  // created after that step
  frames(1);
  EXPECT_LT(made->getGlobalPosition().y, 100.0f);
}

TEST_F(StepProtocol, FetchWithoutAStepAndASecondSimulate) {
  EXPECT_TRUE(scene->fetchResults(NX_RIGID_BODY_FINISHED, false));
  NxActor* body = sphere(NxVec3(0, 100, 0), 1.0f);
  scene->simulate(kStep);
  scene->simulate(kStep);  // ignored: one step is outstanding
  fetch();
  EXPECT_NEAR(body->getLinearVelocity().y, -10.0f * kStep, 1e-5f);
}

// Bullet's hook for a contact that begins, called inside the step: this one holds the
// step for a while, so that release is called while the step still runs.
std::atomic<int> heldStep{0};  // 0 not yet reached, 1 being held, 2 let go
void holdTheStep(btPersistentManifold* const&) {
  int expected = 0;
  if (!heldStep.compare_exchange_strong(expected, 1)) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  heldStep = 2;
}

TEST_F(StepProtocol, ReleasingTheSceneWaitsForItsStep) {
  ASSERT_NE(box(NxVec3(0, -1, 0), NxVec3(10, 1, 10), false), nullptr);
  for (int i = 0; i < 20; ++i) sphere(NxVec3(float(i) * 0.5f - 5.0f, 1.0f, 0), 1.0f);
  heldStep = 0;
  gContactStartedCallback = holdTheStep;
  struct Unhook {
    ~Unhook() { gContactStartedCallback = nullptr; }
  } unhook;
  scene->simulate(0.1f);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (heldStep == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_EQ(heldStep, 1) << "the step never reached a contact";
  sdk->releaseScene(*scene);
  EXPECT_EQ(heldStep, 2) << "release returned while its step still ran";
  scene = nullptr;
  sdk->release();
  sdk = nullptr;
}

// A frame loop with reads, force and velocity writes, creation and release all while
// the step runs: ThreadSanitizer watches for any shared access.
TEST_F(StepProtocol, BusyFramesWithEveryKindOfCallWhileStepping) {
  FlatGrid grid(0, 0, 0, 10, 4.0f);
  ASSERT_NE(staticMesh(cook(grid.desc())), nullptr);
  NxActor* cart = box(NxVec3(0, 3, 0), NxVec3(2, 0.5f, 1));
  ASSERT_NE(cart, nullptr);
  NxWheelShapeDesc wheelDesc;
  wheelDesc.radius = 0.3f;
  wheelDesc.suspensionTravel = 2.0f;
  wheelDesc.suspension.spring = 200.0f;
  wheelDesc.localPose.t = NxVec3(1.5f, 0, 0);
  auto* wheel = static_cast<NxWheelShape*>(cart->createShape(wheelDesc));
  ASSERT_NE(wheel, nullptr);
  std::vector<NxActor*> balls;
  scene->simulate(kStep);
  for (int frame = 0; frame < 120; ++frame) {
    float sum = 0.0f;
    NxWheelContactData contact;
    while (!scene->fetchResults(NX_RIGID_BODY_FINISHED, false)) {
      for (uint32_t i = 0; i < scene->getNbActors(); ++i)
        sum += scene->getActors()[i]->getGlobalPose().t.y;
      sum += cart->getLocalPointVelocity(NxVec3(1, 0, 0)).x;
      sum += wheel->getContact(contact) != nullptr ? contact.contactForce : 0.0f;
      sum += wheel->getAxleSpeed();
    }
    EXPECT_TRUE(std::isfinite(sum));
    cart->addLocalForce(NxVec3(50, 0, 0), NX_FORCE, true);
    wheel->setSteerAngle(0.1f * float(frame % 5));
    scene->simulate(kStep);
    // These land while the step runs.
    balls.push_back(sphere(NxVec3(float(frame % 10), 5, 3), 0.5f));
    if (balls.size() > 10) {
      scene->releaseActor(*balls.front());
      balls.erase(balls.begin());
    }
    cart->addLocalForce(NxVec3(0, 10, 0), NX_IMPULSE, true);
    scene->getMaterialFromIndex(0)->setDynamicFriction(0.5f);
  }
  fetch();
  EXPECT_EQ(scene->getNbActors(), 2u + balls.size());
}

}  // namespace
}  // namespace enginetest
