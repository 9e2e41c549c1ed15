// The glider record and its construction: model, box actor, four wheels, heading and
// exhaust emitters.
#include "physics/glider.h"

#include <cmath>
#include <new>

#include "app/startup.h"
#include "models/model.h"
#include "models/model_load.h"
#include "physics/actors.h"
#include "physics/glider_math.h"
#include "physics/nx_pose.h"
#include "physics/physics_world.h"
#include "platform/physics/nx_physics.h"
#include "render/particles.h"

Glider* glider = nullptr;

const char* const kGliderWheelNames[4] = {"links hinten", "rechts hinten", "links vorne",
                                          "rechts vorne"};

namespace {

constexpr float kBodyDensity = 2.0f;
constexpr float kAngularDamping = 0.5f;
constexpr float kCentreOfMassDrop = 3.0f;
// Never let the glider fall asleep: it must answer the player's input at any time.
constexpr float kNeverSleep = 1e30f;
constexpr float kInverseWheelMass = 0.1f;
// The tyre curve every wheel drives on after creation: far less grip along the rolling
// direction than its description's, so the free-rolling wheels do not brake the glider.
const NxTireFunctionDesc kRollingTyre = {1.5f, 0.003f, 2.0f, 0.001f, 100000.0f};

// Mount points on the corners of the box's top face, in the order of `wheels`.
Vector3 wheelMount(int index, const float size[3]) {
  const float x = (index < 2 ? -0.5f : 0.5f) * size[0];
  const float z = (index % 2 == 0 ? -0.5f : 0.5f) * size[2];
  return Vector3{x, 0.5f * size[1], z};
}

NxMaterial* createWheelMaterial(NxScene* scene) {
  return scene->createMaterial(frictionlessMaterialDesc());
}

// 90 degrees about +Y: the wheel's z (rolling direction) along the glider's +x, its x
// (the axle) along the glider's -z.
NxMat33 wheelLocalRotation() {
  NxVec3 axis(0.0f, 1.0f, 0.0f);
  axis.normalize();
  const float half = kPi / 4.0f;
  const float s = std::sin(half);
  NxQuat q;
  q.x = axis.x * s;
  q.y = axis.y * s;
  q.z = axis.z * s;
  q.w = std::cos(half);
  return NxMat33::fromQuat(q);
}

}  // namespace

void initGliderRecord(Glider* g) {
  g->pose = Pose();
  g->respawnPose = Pose();
  g->world = physicsWorld;
  g->maxThrust = 6000.0f;
  g->minThrust = -6000.0f;
  g->minSteer = -2000.0f;
  g->maxSteer = 2000.0f;
  g->baseMinSteer = -2000.0f;
  g->baseMaxSteer = 2000.0f;
  g->thrustTarget = g->steerTarget = g->thrust = g->steer = 0.0f;
  g->speed = 1.0f;
  g->airborne = false;
  g->takeoffArmed = true;
  g->takeoffTime = 0;
}

void assembleGlider(Glider* g, const Vector3& position, const Vector3& angles) {
  for (int i = 0; i < 3; ++i) g->size[i] = static_cast<float>(g->model->boundingBoxSize[i]);
  g->wheelMaterial = nullptr;
  g->takeoffArmed = true;
  g->actor = createGliderActor(g, position);
  if (g->actor != nullptr) {
    g->actor->wakeUp(kNeverSleep);
    g->actor->setGlobalOrientation(NxMat33::rotationY(angles.y));
  }
  g->thrustTarget = g->steerTarget = g->thrust = g->steer = 0.0f;
}

void createGliderExhaust(Glider* g) {
  for (ParticleSystem*& emitter : g->exhaust) {
    emitter = new (std::nothrow) ParticleSystem;
    if (emitter != nullptr) createParticleSystem(emitter);
  }
}

Glider* createGlider(Glider* g, const Vector3& position, const Vector3& angles) {
  initGliderRecord(g);
  g->model = loadModel(new Model, fbxManager, "glider.fbx", true, false, "glider.png",
                       "glider_nm.tga");
  assembleGlider(g, position, angles);
  createGliderExhaust(g);
  return g;
}

NxActor* createGliderActor(Glider* g, const Vector3& position) {
  NxActor* actor = createModelBoxActor(g->world, g->model, position, kBodyDensity);
  if (actor == nullptr) return nullptr;
  actor->setAngularDamping(kAngularDamping);
  for (int i = 0; i < 4; ++i) {
    WheelDesc desc;
    desc.position = wheelMount(i, g->size);
    NxWheelShape* wheel = createWheel(actor, desc, g);
    g->wheels[i] = wheel;
    if (wheel == nullptr) continue;
    wheel->setLongitudinalTireForceFunction(kRollingTyre);
    wheel->setName(kGliderWheelNames[i]);
  }
  NxVec3 centre = actor->getCMassLocalPosition();
  centre.y -= kCentreOfMassDrop;
  actor->setCMassOffsetLocalPosition(centre);
  return actor;
}

NxWheelShape* createWheel(NxActor* actor, const WheelDesc& desc, Glider* g) {
  if (g->wheelMaterial == nullptr) g->wheelMaterial = createWheelMaterial(g->world->scene);

  NxWheelShapeDesc shape;
  shape.localPose.M = wheelLocalRotation();
  shape.localPose.t = toNxVec3(desc.position);
  if (g->wheelMaterial != nullptr) shape.materialIndex = g->wheelMaterial->getMaterialIndex();
  shape.radius = desc.radius;
  shape.suspensionTravel = desc.suspensionTravel;
  const float k = (desc.suspensionTravel + desc.radius) / desc.suspensionTravel;
  shape.suspension.spring = desc.spring * k;
  shape.suspension.damper = desc.damping * k;
  shape.suspension.targetValue = desc.bias * k;
  shape.longitudinalTireForceFunction.stiffnessFactor *= desc.frontFriction;
  shape.lateralTireForceFunction.stiffnessFactor *= desc.sideFriction;
  shape.inverseWheelMass = kInverseWheelMass;

  NxShape* created = actor->createShape(shape);
  return created != nullptr ? created->isWheel() : nullptr;
}
