// The cost of one 1/60 s physics frame in a scene like the game's: a track mesh of
// 20,000 triangles, two pyramids of 36 crates, a ring of 50 laser spheres refilled one
// shot per frame, and one body on four wheels driving in circles. The same bodies run
// through the engine layer (simulate on its worker, fetch polled as the game polls) and
// in bare Bullet (stepSimulation, btRaycastVehicle), in the same run. Each benchmark
// reports the median frame in microseconds; the last one reports layer / bare.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/memory_stream.h"
#include "platform/physics/nx_physics.h"

namespace {

// The fixed step of both scenes; the bare scene passes it as both step and substep, so each frame
// is exactly one substep.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGravity = -19.8f;
// At 60 frames a second these are four simulated seconds, and since 240 exceeds kLasers every
// laser slot is filled before timing starts.
constexpr int kWarmUpFrames = 240;  // the pyramids settle and fall asleep
// After the first 50 frames each frame releases one laser and makes one, so the number of live
// lasers stays at 50.
constexpr int kLasers = 50;

// Written by runFrames for the two frame benchmarks and read by BM_LayerOverBare, which therefore
// has to run after both; a benchmark left out of the run leaves its value at 0.
double layerMedianUs = 0.0;
double bareMedianUs = 0.0;

// A rolling terrain of 100 x 100 cells, two triangles each, flat where the pyramids stand.
struct Terrain {
  std::vector<float> points;
  std::vector<int> indices;
  // Zero within 20 of either pyramid centre (x = plus or minus 60, z = 0), full ripple beyond 30,
  // and a linear ramp between so there is no step at the edge: at distance 25 the height is half
  // the ripple.
  static float height(float x, float z) {
    const float ripple = 1.5f * std::sin(x / 23.0f) * std::cos(z / 17.0f);
    const float nearPyramid = std::min(std::hypot(x - 60, z), std::hypot(x + 60, z));
    return nearPyramid < 20.0f ? 0.0f : ripple * std::min(1.0f, (nearPyramid - 20.0f) / 10.0f);
  }
  // 101 x 101 points from -200 to +200 in steps of 4: 10,201 points and 20,000 triangles.
  Terrain() {
    const int n = 100;
    const float cell = 4.0f, start = -200.0f;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        const float x = start + i * cell, z = start + j * cell;
        points.insert(points.end(), {x, height(x, z), z});
      }
    // Row-major with n + 1 points per row: (1, 0) is point 101.
    const auto at = [n](int i, int j) { return i * (n + 1) + j; };
    // Each cell is split along its (i, j) to (i + 1, j + 1) diagonal.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        indices.insert(indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j),
                                       at(i + 1, j + 1), at(i + 1, j)});
  }
};

// Crate centres of one pyramid on flat ground at y = 0 (rows of 8 down to 1).
std::vector<btVector3> pyramid(float baseX) {
  std::vector<btVector3> centres;
  const float step = 1.98f;
  // Row r holds 8 - r crates, 36 in all; each row is shifted by 1 in x, about half a step, so each
  // crate sits over the gap between two below. The bottom row runs from baseX - 7.92 to baseX +
  // 5.94, and the top crate sits at x = baseX - 0.92, y = 14.86.
  for (int r = 0; r < 8; ++r)
    for (int j = 0; j < 8 - r; ++j)
      centres.emplace_back(baseX - 4 * step + r + j * step, 1.0f + r * step, 0.0f);
  return centres;
}

// The n-th laser shot: from beyond the pyramids outward, sweeping to and fro over a
// half circle that keeps clear of them, so that the scene stays alike in both runs.
void laserShot(int n, btVector3& from, btVector3& velocity) {
  // The sine term lies in 0 to 1, so the angle stays between 0.6 and 2.5 radians, where the z
  // velocity is positive, away from the pyramids; shot 0 leaves at 1.55. The shot depends only on
  // n, so both scenes fire the same sequence at 200 units a second.
  const float angle = 0.6f + 1.9f * (0.5f + 0.5f * std::sin(0.37f * float(n)));
  from = btVector3(0, 6, 60);
  velocity = btVector3(std::cos(angle), 0, std::sin(angle)) * 200.0f;
}

// Takes a copy; for an even count it returns the upper of the two middle values (v[600] of 1200
// frames), and 0 when empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// ---- Through the engine layer ------------------------------------------------------------

class LayerScene {
 public:
  // Material 0, the one every shape without its own index uses, is set up before any body is made,
  // and the frictionless laser material before addLaser needs its index.
  LayerScene() {
    sdk_ = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
    sdk_->setParameter(NX_SKIN_WIDTH, 0.01f);
    NxSceneDesc desc;
    desc.gravity = NxVec3(0, kGravity, 0);
    desc.simType = NX_SIMULATION_SW;
    scene_ = sdk_->createScene(desc);
    NxMaterial* standard = scene_->getMaterialFromIndex(0);
    standard->setRestitution(0.01f);
    standard->setStaticFriction(0.7f);
    standard->setDynamicFriction(0.5f);
    NxMaterialDesc frictionless;
    frictionless.flags = NX_MF_DISABLE_FRICTION;
    laserMaterial_ = scene_->createMaterial(frictionless)->getMaterialIndex();
    addTrack();
    for (float base : {60.0f, -60.0f})
      for (const btVector3& c : pyramid(base)) addCrate(c);
    addCar();
  }
  // The only clean-up: the scene and actors are not released one by one.
  ~LayerScene() { sdk_->release(); }

  void frame(int n) {
    car_->addLocalForce(NxVec3(600, 0, 0), NX_FORCE, true);
    // Frame 257 uses slot 7 and releases the laser shot at frame 207; the slot is empty only
    // during the first 50 frames.
    const int slot = n % kLasers;
    if (lasers_[slot] != nullptr) scene_->releaseActor(*lasers_[slot]);
    btVector3 from, velocity;
    laserShot(n, from, velocity);
    lasers_[slot] = addLaser(from);
    lasers_[slot]->setLinearVelocity(NxVec3(velocity.x(), velocity.y(), velocity.z()));
    // The frame is not done until fetchResults reports the rigid bodies finished, so the timed
    // span covers the whole step and the next simulate never starts over an unfetched one.
    scene_->simulate(kFrame);
    scene_->flushStream();
    while (!scene_->fetchResults(NX_RIGID_BODY_FINISHED, false)) {
    }
  }

 private:
  void addTrack() {
    NxTriangleMeshDesc desc;
    desc.numVertices = uint32_t(terrain_.points.size() / 3);
    desc.numTriangles = uint32_t(terrain_.indices.size() / 3);
    // Twelve-byte strides match Terrain's three floats per point and three ints per triangle.
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = terrain_.points.data();
    desc.triangles = terrain_.indices.data();
    // Cooked in memory, as the game cooks its track.
    MemoryWriteBuffer cooked;
    NxCookTriangleMesh(desc, cooked);
    MemoryReadBuffer readBack(cooked.data, cooked.length);
    NxTriangleMeshShapeDesc shape;
    shape.meshData = sdk_->createTriangleMesh(readBack);
    shape.meshFlags = NX_MESH_SMOOTH_SPHERE_COLLISIONS | NX_MESH_DOUBLE_SIDED;
    // No body description: the track is static.
    NxActorDesc actor;
    actor.shapes.push_back(&shape);
    scene_->createActor(actor);
  }
  void addCrate(const btVector3& at) {
    NxBoxShapeDesc box;
    NxBodyDesc body;
    body.angularDamping = 0.5f;
    NxActorDesc actor;
    actor.shapes.push_back(&box);
    actor.body = &body;
    // Mass comes from density and box volume; the bare crate's mass of 4 equals density 0.5 times
    // its 2 x 2 x 2 box.
    actor.density = 0.5f;
    actor.globalPose.t = NxVec3(at.x(), at.y(), at.z());
    scene_->createActor(actor);
  }
  NxActor* addLaser(const btVector3& at) {
    NxSphereShapeDesc sphere;
    // The sphere sits one unit above the actor origin; the bare scene places its body at from +
    // (0, 1, 0) to match.
    sphere.localPose.t = NxVec3(0, 1, 0);
    sphere.materialIndex = laserMaterial_;
    NxBodyDesc body;
    body.flags = NX_BF_DISABLE_GRAVITY;
    NxActorDesc actor;
    actor.shapes.push_back(&sphere);
    actor.body = &body;
    // Ten times the volume of a radius-1 sphere gives the bare scene's 41.9.
    actor.density = 10.0f;
    actor.globalPose.t = NxVec3(at.x(), at.y(), at.z());
    return scene_->createActor(actor);
  }
  void addCar() {
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(3.0f, 0.6f, 1.7f);
    NxBodyDesc body;
    body.angularDamping = 0.5f;
    NxActorDesc actor;
    actor.shapes.push_back(&box);
    actor.body = &body;
    // Density 2 on a 6 x 1.2 x 3.4 box gives the bare chassis mass 48.96.
    actor.density = 2.0f;
    actor.globalPose.t = NxVec3(0, 4, -100);
    car_ = scene_->createActor(actor);
    // Row-major: a quarter turn about y that takes the wheel's local x onto -z.
    const float rotation[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    for (int i = 0; i < 4; ++i) {
      NxWheelShapeDesc wheel;
      wheel.localPose.M.setRowMajor(rotation);
      // Wheels 0 and 1 sit at x = -3, behind the centre given the +x push in frame, which is why
      // they are the steered pair.
      wheel.localPose.t = NxVec3(i < 2 ? -3.0f : 3.0f, 0.6f, i % 2 == 0 ? -1.7f : 1.7f);
      wheel.radius = 0.3f;
      wheel.suspensionTravel = 3.5f;
      wheel.suspension.spring = 488.57f;
      wheel.suspension.damper = 10.857f;
      wheel.longitudinalTireForceFunction = {1.5f, 0.003f, 2.0f, 0.001f, 100000.0f};
      wheel.inverseWheelMass = 0.1f;
      wheel.steerAngle = i < 2 ? -0.15f : 0.0f;  // rear wheels steer: circles
      car_->createShape(wheel);
    }
    // Three below the box centre; the bare scene gets the same by hanging its box 3 above the body
    // origin.
    car_->setCMassOffsetLocalPosition(NxVec3(0, -3, 0));
    // Keeps the car from sleeping, as DISABLE_DEACTIVATION does in the bare scene.
    car_->wakeUp(1e30f);
  }

  // Built before the constructor body runs, so addTrack can read it.
  Terrain terrain_;
  NxPhysicsSDK* sdk_ = nullptr;
  NxScene* scene_ = nullptr;
  NxMaterialIndex laserMaterial_ = 0;
  NxActor* car_ = nullptr;
  // Zeroed so frame can tell an empty slot from a live laser.
  NxActor* lasers_[kLasers] = {};
};

// ---- Bare Bullet ----------------------------------------------------------------------------

class BareScene {
 public:
  // Members are built in declaration order, not list order: terrain_ before mesh_, which refers to
  // its arrays, and the configuration, dispatcher, broadphase and solver before world_.
  BareScene()
      : dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        mesh_(int(terrain_.indices.size() / 3), terrain_.indices.data(), 12,
              int(terrain_.points.size() / 3), terrain_.points.data(), 12),
        trackShape_(&mesh_, true, true),
        crateShape_(btVector3(1, 1, 1)),
        laserShape_(1.0f),
        carBox_(btVector3(3.0f, 0.6f, 1.7f)),
        raycaster_(&world_) {
    world_.setGravity(btVector3(0, kGravity, 0));
    world_.getSolverInfo().m_linearSlop = 0.02f;  // as the layer sets it for skin width 0.01
    // Mass 0 makes the track static.
    add(0.0f, &trackShape_, btVector3(0, 0, 0));
    for (float base : {60.0f, -60.0f})
      for (const btVector3& c : pyramid(base)) {
        btRigidBody* crate = add(4.0f, &crateShape_, c);
        // Bullet scales velocity by (1 - d) to the power of the step, so d = 1 - e^-0.5, about
        // 0.393, gives the same e^(-0.5 t) decay as the layer's angular damping of 0.5.
        crate->setDamping(0, 1 - std::exp(-0.5f));
      }
    addCar();
  }
  ~BareScene() {
    // Bodies leave the world before the members holding them are destroyed, which happens ahead of
    // world_ since they are declared after it.
    for (auto& body : bodies_) world_.removeRigidBody(body.get());
    for (auto& body : lasers_)
      if (body) world_.removeRigidBody(body.get());
    world_.removeVehicle(vehicle_.get());
  }

  void frame(int n) {
    // 150 on each of wheels 0 and 1, none on the other two.
    for (int w = 0; w < 4; ++w) vehicle_->applyEngineForce(w < 2 ? 150.0f : 0.0f, w);
    const int slot = n % kLasers;
    // The old laser leaves the world before the assignment below destroys it.
    if (lasers_[slot]) world_.removeRigidBody(lasers_[slot].get());
    btVector3 from, velocity;
    laserShot(n, from, velocity);
    lasers_[slot] = makeBody(41.9f, &laserShape_, from + btVector3(0, 1, 0));
    // The flag must be set before addRigidBody, which otherwise gives the body the world gravity;
    // setGravity afterwards sets it to zero.
    lasers_[slot]->setFlags(lasers_[slot]->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world_.addRigidBody(lasers_[slot].get());
    lasers_[slot]->setGravity(btVector3(0, 0, 0));
    lasers_[slot]->setFriction(0);
    lasers_[slot]->setLinearVelocity(velocity);
    world_.stepSimulation(kFrame, 8, kFrame);
  }

 private:
  // Mass 0 leaves inertia zero and the body static; without a motion state the transform is set
  // directly. Friction 0.5 and restitution 0.01 follow the layer's material 0.
  std::unique_ptr<btRigidBody> makeBody(float mass, btCollisionShape* shape, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    body->setFriction(0.5f);
    body->setRestitution(0.01f);
    return body;
  }
  btRigidBody* add(float mass, btCollisionShape* shape, const btVector3& at) {
    bodies_.push_back(makeBody(mass, shape, at));
    world_.addRigidBody(bodies_.back().get());
    return bodies_.back().get();
  }
  void addCar() {
    carShape_.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 3, 0)), &carBox_);
    // The chassis origin at y = 1 puts the box centre at 4, where the layer's car starts.
    btRigidBody* chassis = add(48.96f, &carShape_, btVector3(0, 1, -100));
    chassis->setActivationState(DISABLE_DEACTIVATION);
    chassis->setDamping(0, 1 - std::exp(-0.5f));
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis, &raycaster_);
    // Right along z, up along y, forward along x, the direction the layer's car is pushed.
    vehicle_->setCoordinateSystem(2, 1, 0);
    world_.addVehicle(vehicle_.get());
    for (int i = 0; i < 4; ++i) {
      // A height of 3.6 is the layer's 0.6 plus the 3 by which the box sits above the chassis
      // origin.
      const btVector3 mount(i < 2 ? -3.0f : 3.0f, 3.6f, i % 2 == 0 ? -1.7f : 1.7f);
      btWheelInfo& w = vehicle_->addWheel(mount, btVector3(0, -1, 0), btVector3(0, 0, -1), 3.5f,
                                          0.3f, tuning, i >= 2);
      // Bullet multiplies the suspension force by the chassis mass, so the layer's spring is
      // divided by 48.96: 488.57 / 48.96 x 4 is about 39.9.
      w.m_suspensionStiffness = 488.57f / 48.96f * 4;
      w.m_wheelsDampingRelaxation = w.m_wheelsDampingCompression = 0.5f;
      w.m_frictionSlip = 20.0f;
      w.m_maxSuspensionForce = 100000.0f;
      // 350 cm is the layer's travel of 3.5.
      w.m_maxSuspensionTravelCm = 350.0f;
      w.m_steering = i < 2 ? -0.15f : 0.0f;
    }
  }

  // Declared first because mesh_ is built from its arrays.
  Terrain terrain_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btTriangleIndexVertexArray mesh_;
  btBvhTriangleMeshShape trackShape_;
  btBoxShape crateShape_;
  btSphereShape laserShape_;
  btBoxShape carBox_;
  btCompoundShape carShape_;
  // Built on world_, so declared after it.
  btDefaultVehicleRaycaster raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::unique_ptr<btRigidBody> lasers_[kLasers];
};

template <class Scene>
void runFrames(benchmark::State& state, double& medianOut) {
  Scene scene;
  int n = 0;
  // Warm-up is untimed, and n keeps counting afterwards so the laser sweep continues without a
  // restart.
  for (; n < kWarmUpFrames; ++n) scene.frame(n);
  std::vector<double> frames;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.frame(n++);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Only the frame call is timed; with manual time the benchmark reports these spans, not the
    // loop overhead.
    state.SetIterationTime(took.count());
    frames.push_back(took.count() * 1e6);
  }
  medianOut = median(frames);
  state.counters["median_us"] = medianOut;
}

void BM_LayerFrame(benchmark::State& state) { runFrames<LayerScene>(state, layerMedianUs); }
void BM_BareBulletFrame(benchmark::State& state) { runFrames<BareScene>(state, bareMedianUs); }

void BM_LayerOverBare(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(layerMedianUs);
  state.counters["layer_us"] = layerMedianUs;
  state.counters["bare_us"] = bareMedianUs;
  state.counters["ratio"] = bareMedianUs > 0 ? layerMedianUs / bareMedianUs : 0.0;
}

// 1200 frames are 20 simulated seconds after the 240 warm-up frames.
BENCHMARK(BM_LayerFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBulletFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);
// One iteration, which only prints the medians already stored; a ratio above 1 means the layer
// frame takes longer than the bare one.
BENCHMARK(BM_LayerOverBare)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
