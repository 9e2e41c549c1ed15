// Physics world creation, the frame clock and the asynchronous step.
#include "physics/physics_world.h"

#include <algorithm>
#include <cstdint>

#include "app/options.h"
#include "platform/physics/nx_physics.h"
#include "platform/win32/win32.h"

PhysicsWorld* physicsWorld = nullptr;

namespace {
// The scene's timing: sub-steps of 1/60 s, at most 8 of them per simulate call.
constexpr float kSubStepSeconds = 1.0f / 60.0f;
constexpr uint32_t kMaxSubSteps = 8;
// The longest time one simulate call covers; the fixed method drops anything beyond it.
constexpr float kLongestStepSeconds = kSubStepSeconds * kMaxSubSteps;

// Private frame clock of elapsedFrameSeconds: previous reading and whether it was set.
DWORD lastFrameClock = 0;
bool frameClockSet = false;
}  // namespace

void createPhysicsWorld(PhysicsWorld* world) {
  NxPhysicsSDKDesc sdkDesc;
  world->sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, sdkDesc, nullptr);
  if (world->sdk == nullptr) return;

  NxSceneDesc sceneDesc;
  sceneDesc.gravity = NxVec3{world->gravity.x, world->gravity.y, world->gravity.z};
  sceneDesc.maxTimestep = kSubStepSeconds;
  sceneDesc.maxIter = kMaxSubSteps;
  sceneDesc.timeStepMethod = NX_TIMESTEP_FIXED;
  sceneDesc.groundPlane = false;
  sceneDesc.boundsPlanes = false;
  sceneDesc.simType = NX_SIMULATION_HW;
  world->scene = world->sdk->createScene(sceneDesc);
  if (world->scene == nullptr) {
    sceneDesc.simType = NX_SIMULATION_SW;
    world->scene = world->sdk->createScene(sceneDesc);
  }
  if (world->scene == nullptr) return;

  world->sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
  NxMaterial* defaultMaterial = world->scene->getMaterialFromIndex(0);
  defaultMaterial->setRestitution(0.01f);
  defaultMaterial->setStaticFriction(0.7f);
  defaultMaterial->setDynamicFriction(0.5f);
}

float elapsedFrameSeconds() {
  if (!frameClockSet) {
    lastFrameClock = timeGetTime();
    frameClockSet = true;
  }
  const DWORD now = timeGetTime();
  const DWORD elapsedMs = now - lastFrameClock;  // unsigned: harmless across the wrap
  lastFrameClock = now;
  return static_cast<float>(elapsedMs) * 0.001f;
}

void stepPhysics(bool paused) {
  if (physicsWorld == nullptr || physicsWorld->scene == nullptr) return;
  // A frame longer than one simulate call covers (a stall, a slow frame) counts as that
  // long: every force is scaled by this time, and the rest of it is never simulated.
  physicsWorld->frameSeconds = std::min(elapsedFrameSeconds(), kLongestStepSeconds);
  if (paused) return;
  physicsWorld->scene->simulate(fixedTimeStep ? 1.0f / 60.0f : physicsWorld->frameSeconds);
  physicsWorld->scene->flushStream();
}

void waitForPhysicsStep(PhysicsWorld* world) {
  if (world == nullptr || world->scene == nullptr) return;
  while (!world->scene->fetchResults(NX_RIGID_BODY_FINISHED, false)) {
  }
}

void applyScaledForce(NxActor* actor, const PhysicsWorld* world, const Vector3& direction,
                      float magnitude, int mode) {
  if (actor == nullptr || world == nullptr) return;
  const float seconds = world->frameSeconds;
  const NxVec3 force{direction.x * magnitude * seconds, direction.y * magnitude * seconds,
                     direction.z * magnitude * seconds};
  actor->addLocalForce(force, mode == 1 ? NX_IMPULSE : NX_FORCE, true);
}

void releasePhysicsWorld() {
  if (physicsWorld == nullptr) return;
  if (physicsWorld->scene != nullptr) {
    waitForPhysicsStep(physicsWorld);
    physicsWorld->sdk->releaseScene(*physicsWorld->scene);
  }
  if (physicsWorld->sdk != nullptr) physicsWorld->sdk->release();
}
