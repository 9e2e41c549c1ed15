// Inside the engine layer: the Bullet-backed classes behind the Nx interfaces. Only the
// sources of platform/physics include this header.
//
// Every object keeps two sides. The front side (poses, velocities and wheel contacts as
// of the last fetched step, parameters as last set, shape and actor lists) belongs to
// the thread that drives the scene and is all that reads see. The simulation side (the
// Bullet world and bodies, wheel set-up and state, pending forces) belongs to the
// scene's worker while a step runs and to the driving thread otherwise; writes reach it
// only through SceneImpl::submit, which runs them at once when no step is outstanding
// and queues them for the fetch otherwise.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/physics/nx_physics.h"
#include "platform/physics/wheel_model.h"

struct btTriangleInfoMap;

namespace nxbullet {

inline btVector3 toBt(const NxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline NxVec3 toNx(const btVector3& v) {
  return NxVec3(float(v.x()), float(v.y()), float(v.z()));
}
btMatrix3x3 toBt(const NxMat33& m);
NxMat33 toNx(const btMatrix3x3& m);
inline btTransform toBt(const NxMat34& p) { return btTransform(toBt(p.M), toBt(p.t)); }
inline NxMat34 toNx(const btTransform& t) { return {toNx(t.getBasis()), toNx(t.getOrigin())}; }
bool isRigid(const NxMat34& pose);  // finite, orthonormal, right-handed

class ActorImpl;
class SceneImpl;
class SdkImpl;

// ---- Meshes (SDK-owned, shared by scenes, read-only once made) ----------------------

class TriangleMeshImpl final : public NxTriangleMesh {
 public:
  TriangleMeshImpl(std::vector<float> points, std::vector<uint32_t> triangles,
                   uint32_t flags, float convexEdgeThreshold);
  ~TriangleMeshImpl() override;
  bool saveToDesc(NxTriangleMeshDesc& desc) const override;
  btBvhTriangleMeshShape* collisionShape() const { return shape_.get(); }

 private:
  std::vector<float> points_;
  std::vector<uint32_t> triangles_;
  uint32_t flags_;
  float convexEdgeThreshold_;
  std::unique_ptr<btTriangleIndexVertexArray> arrays_;
  std::unique_ptr<btBvhTriangleMeshShape> shape_;
  std::unique_ptr<btTriangleInfoMap> edgeInfo_;  // for smooth sphere collisions
};

class ConvexMeshImpl final : public NxConvexMesh {
 public:
  // Null unless the points span a solid hull.
  static ConvexMeshImpl* create(const NxConvexMeshDesc& desc);
  bool saveToDesc(NxConvexMeshDesc& desc) const override;
  const std::vector<float>& points() const { return points_; }
  const std::vector<uint32_t>& triangles() const { return triangles_; }

 private:
  std::vector<float> points_;       // hull vertices
  std::vector<uint32_t> triangles_; // hull faces, fanned into triangles, outward
};

class HeightFieldImpl final : public NxHeightField {
 public:
  HeightFieldImpl(uint32_t rows, uint32_t columns, std::vector<NxHeightFieldSample> samples)
      : rows_(rows), columns_(columns), samples_(std::move(samples)) {}
  uint32_t getNbRows() const override { return rows_; }
  uint32_t getNbColumns() const override { return columns_; }
  const NxHeightFieldSample& sample(uint32_t row, uint32_t column) const {
    return samples_[size_t(row) * columns_ + column];
  }

 private:
  uint32_t rows_, columns_;
  std::vector<NxHeightFieldSample> samples_;
};

// ---- Materials ------------------------------------------------------------------------

class MaterialImpl final : public NxMaterial {
 public:
  MaterialImpl(SceneImpl* scene, NxMaterialIndex index, const NxMaterialDesc& desc)
      : scene_(scene), index_(index), desc_(desc) {}
  NxMaterialIndex getMaterialIndex() const override { return index_; }
  void setRestitution(float value) override;
  void setStaticFriction(float value) override;
  void setDynamicFriction(float value) override;
  void saveToDesc(NxMaterialDesc& desc) const override { desc = desc_; }
  const NxMaterialDesc& desc() const { return desc_; }

 private:
  void changed();
  SceneImpl* scene_;
  NxMaterialIndex index_;
  NxMaterialDesc desc_;  // one copy: the simulation only sees it through its bodies
};

// ---- Shapes ---------------------------------------------------------------------------

// Mass properties of a solid in its shape frame, per unit density.
struct SolidMass {
  float volume = 0.0f;
  NxVec3 centroid;
  NxMat33 inertia = NxMat33::zero();  // about the centroid, per unit density
};

// The engine's side of every shape.
class ShapeCore {
 public:
  ShapeCore(ActorImpl* actor, const NxShapeDesc& desc, float skinWidth);
  virtual ~ShapeCore() = default;
  virtual NxShape* shape() = 0;
  // Solids only; false for shapes that carry no mass (plane, mesh, height field, wheel).
  virtual bool solidMass(SolidMass& out) const { return false; }
  // Simulation side: makes (once) and returns the collision shape in the shape's own
  // frame; null for the wheel, which is no solid.
  virtual btCollisionShape* collision() = 0;

  ActorImpl* actor;
  NxShapeType type;
  NxMat34 localPose;
  NxMaterialIndex material;
  float density;
  float mass;       // > 0 overrides density x volume
  // Resolved (the SDK's value when the descriptor says -1). The simulation lets
  // touching solids overlap by two skin widths of the SDK before it pushes them apart.
  float skinWidth;
  const char* name;
  uint32_t meshFlags = 0;
};

// The common part of the Nx shape interfaces, on top of a ShapeCore.
template <class Interface>
class ShapeBase : public Interface, public ShapeCore {
 public:
  ShapeBase(ActorImpl* owner, const NxShapeDesc& desc, float skin) : ShapeCore(owner, desc, skin) {
    this->userData = desc.userData;
  }
  NxShape* shape() override { return this; }
  NxShapeType getType() const override { return type; }
  NxActor& getActor() const override;
  NxMat34 getLocalPose() const override { return localPose; }
  NxMat34 getGlobalPose() const override;
  NxVec3 getGlobalPosition() const override { return getGlobalPose().t; }
  NxMaterialIndex getMaterial() const override { return material; }
  void setName(const char* text) override { name = text; }
  const char* getName() const override { return name; }
};

// Makes the shape a descriptor asks for, or null when the descriptor is invalid (the
// static-only types on a dynamic actor, bad sizes, a missing mesh).
ShapeCore* createShape(ActorImpl* actor, const NxShapeDesc& desc, float sdkSkinWidth);
bool validShapeDesc(const NxShapeDesc& desc, bool dynamicActor);

// A ray-cast wheel (see wheel_model.h). No solid: it collides only through its ray.
class WheelShapeImpl final : public ShapeBase<NxWheelShape> {
 public:
  WheelShapeImpl(ActorImpl* owner, const NxWheelShapeDesc& desc, float skin);
  NxWheelShape* isWheel() override { return this; }
  btCollisionShape* collision() override { return nullptr; }

  float getRadius() const override { return setup_.radius; }
  float getSuspensionTravel() const override { return setup_.suspensionTravel; }
  NxSpringDesc getSuspension() const override { return setup_.suspension; }
  float getInverseWheelMass() const override { return setup_.inverseWheelMass; }
  void setLongitudinalTireForceFunction(const NxTireFunctionDesc& function) override;
  NxTireFunctionDesc getLongitudinalTireForceFunction() const override {
    return setup_.longitudinal;
  }
  void setLateralTireForceFunction(const NxTireFunctionDesc& function) override;
  NxTireFunctionDesc getLateralTireForceFunction() const override { return setup_.lateral; }
  void setSteerAngle(float radians) override;
  float getSteerAngle() const override { return setup_.steerAngle; }
  void setMotorTorque(float torque) override;
  float getMotorTorque() const override { return setup_.motorTorque; }
  void setBrakeTorque(float torque) override;
  float getBrakeTorque() const override { return setup_.brakeTorque; }
  float getAxleSpeed() const override { return state_.axleSpeed; }
  NxShape* getContact(NxWheelContactData& contact) const override;

  // Front side.
  void refreshSnapshot() { state_ = simState; }
  void forgetContactsWith(const ActorImpl* released);
  // Simulation side, read and written by the sub-steps.
  WheelSetup simSetup;
  WheelState simState;

 private:
  void pushSetup();  // hands the front set-up to the simulation side
  WheelSetup setup_;  // front: as last set
  WheelState state_;  // front: as of the last fetched step
};

// ---- Actors ---------------------------------------------------------------------------

class ActorImpl final : public NxActor {
 public:
  ActorImpl(SceneImpl* scene, const NxActorDesc& desc);
  ~ActorImpl() override;

  bool isDynamic() const override { return dynamic_; }
  const char* getName() const override { return name_; }
  NxMat34 getGlobalPose() const override { return pose_; }
  NxVec3 getGlobalPosition() const override { return pose_.t; }
  NxMat33 getGlobalOrientation() const override { return pose_.M; }
  void setGlobalPose(const NxMat34& pose) override;
  void setGlobalPosition(const NxVec3& position) override;
  void setGlobalOrientation(const NxMat33& orientation) override;
  NxVec3 getLinearVelocity() const override { return linearVelocity_; }
  NxVec3 getAngularVelocity() const override { return angularVelocity_; }
  void setLinearVelocity(const NxVec3& velocity) override;
  void setAngularVelocity(const NxVec3& velocity) override;
  void setLinearMomentum(const NxVec3& momentum) override;
  void setAngularMomentum(const NxVec3& momentum) override;
  NxVec3 getLocalPointVelocity(const NxVec3& point) const override;
  float getMass() const override { return mass_; }
  void setAngularDamping(float damping) override;
  float getAngularDamping() const override { return angularDamping_; }
  NxVec3 getCMassLocalPosition() const override { return massLocal_.t; }
  void setCMassOffsetLocalPosition(const NxVec3& position) override;
  void wakeUp(float wakeCounter) override;
  void addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
  NxShape* createShape(const NxShapeDesc& desc) override;
  uint32_t getNbShapes() const override { return uint32_t(shapes_.size()); }
  NxShape* const* getShapes() const override { return shapes_.data(); }

  SceneImpl* scene() const { return scene_; }
  // Front side, driving thread.
  bool hasMass() const { return mass_ > 0.0f; }
  const std::vector<ShapeCore*>& cores() const { return cores_; }
  // Copies the body's state into the front side; a body asleep since the last copy is
  // left alone unless evenAsleep (a write has just changed it).
  void refreshSnapshot(bool evenAsleep = false);
  void forgetContactsWith(const ActorImpl* released);

  // Simulation side.
  void attach();   // builds the Bullet body and adds it to the world
  void detach();   // removes it and frees every Bullet object
  void beforeSubStep(float seconds);
  void updateWheels(float seconds);
  void clearPendingForce() { pendingForce_.setZero(); }
  btRigidBody* body() const { return body_.get(); }
  NxShape* shapeOfChild(int childIndex) const;
  bool hasWheels() const { return !simWheels_.empty(); }
  bool usesMaterial(NxMaterialIndex index) const;
  void applyMaterial();  // the material's values onto the body

 private:
  void computeMass(const NxActorDesc& desc);
  void rebuildCollision();
  btTransform bodyTransformFor(const NxMat34& actorPose) const;
  void addShape(ShapeCore* core);

  SceneImpl* scene_;
  const char* name_;
  bool dynamic_;
  // Front side.
  std::vector<NxShape*> shapes_;
  std::vector<ShapeCore*> cores_;  // owned; same order as shapes_
  NxMat34 pose_;
  NxVec3 linearVelocity_, angularVelocity_;
  NxVec3 centerOfMass_;            // world
  NxMat34 massLocal_;              // centre-of-mass frame in the actor frame
  NxVec3 massInertia_;             // principal inertia in that frame
  float mass_ = 0.0f;
  float angularDamping_ = 0.05f;
  // Simulation side.
  NxMat34 simMassLocal_;
  float simLinearDamping_ = 0.0f;
  float simAngularDamping_ = 0.05f;
  uint32_t bodyFlags_ = 0;
  NxVec3 initialLinearVelocity_, initialAngularVelocity_;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<ShapeCore*> childShapes_;  // compound child index -> shape
  std::vector<WheelShapeImpl*> simWheels_;
  btVector3 pendingForce_{0, 0, 0};      // world; acts through the next simulate call
  float wakeCounter_ = 0.0f;
  bool inWorld_ = false;
  bool awakeAtSnapshot_ = true;  // front: the body was awake when last copied
};

// ---- Scene ----------------------------------------------------------------------------

class SceneImpl final : public NxScene {
 public:
  SceneImpl(SdkImpl* sdk, const NxSceneDesc& desc);
  ~SceneImpl() override;

  NxActor* createActor(const NxActorDesc& desc) override;
  void releaseActor(NxActor& actor) override;
  uint32_t getNbActors() const override { return uint32_t(actors_.size()); }
  NxActor** getActors() override { return actors_.data(); }
  NxMaterial* createMaterial(const NxMaterialDesc& desc) override;
  NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override;
  uint32_t getNbMaterials() const override { return uint32_t(materials_.size()); }
  void simulate(float seconds) override;
  void flushStream() override {}
  bool fetchResults(NxSimulationStatus status, bool block) override;

  // Runs a write on the simulation side now, or after the outstanding step.
  void submit(std::function<void()> command);
  bool stepOutstanding() const { return outstanding_; }
  SdkImpl* sdk() const { return sdk_; }
  btDiscreteDynamicsWorld& world() { return *world_; }
  const MaterialImpl* material(NxMaterialIndex index) const;
  void materialChanged(NxMaterialIndex index);
  void addSimActor(ActorImpl* actor);
  void removeSimActor(ActorImpl* actor);
  void waitForStep();  // blocks until no step is outstanding

 private:
  void workerLoop();
  void runStepIfNotTaken();
  void runStep(float seconds);
  int subStepCount(float seconds, float& subStepSeconds);
  void subStep(float seconds);
  void applyQueue();

  SdkImpl* sdk_;
  NxSceneDesc desc_;
  // Front side.
  std::vector<NxActor*> actors_;
  std::vector<std::unique_ptr<MaterialImpl>> materials_;
  std::vector<std::function<void()>> queue_;
  bool outstanding_ = false;
  // Simulation side.
  std::unique_ptr<btDefaultCollisionConfiguration> collisionConfig_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<ActorImpl*> simActors_;
  double accumulator_ = 0.0;
  // Hand-over between the driving thread and the worker.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::atomic<bool> requested_{false};  // set under mutex_, so the wait cannot miss it
  bool quit_ = false;                   // guarded by mutex_
  float requestSeconds_ = 0.0f;         // guarded by mutex_
  std::atomic<bool> done_{true};
  std::thread worker_;
};

// ---- SDK ------------------------------------------------------------------------------

class SdkImpl final : public NxPhysicsSDK {
 public:
  SdkImpl();
  ~SdkImpl() override;
  bool setParameter(NxParameter parameter, float value) override;
  float getParameter(NxParameter parameter) const override;
  NxScene* createScene(const NxSceneDesc& desc) override;
  void releaseScene(NxScene& scene) override;
  NxTriangleMesh* createTriangleMesh(NxStream& stream) override;
  NxConvexMesh* createConvexMesh(const NxConvexMeshDesc& desc) override;
  NxHeightField* createHeightField(const NxHeightFieldDesc& desc) override;
  void release() override;

  float skinWidth() const { return skinWidth_; }

 private:
  float skinWidth_ = 0.025f;
  std::vector<std::unique_ptr<SceneImpl>> scenes_;
  std::vector<std::unique_ptr<TriangleMeshImpl>> triangleMeshes_;
  std::vector<std::unique_ptr<ConvexMeshImpl>> convexMeshes_;
  std::vector<std::unique_ptr<HeightFieldImpl>> heightFields_;
};

// Reads a cooked triangle mesh; null when the bytes are not a valid one.
TriangleMeshImpl* readCookedTriangleMesh(NxStream& stream);
// Writes the cooked form of the arrays as given, unchecked: the cooker's last step, and
// how tests make well-formed streams that the cooker would refuse.
void writeCookedTriangleMesh(NxStream& stream, uint32_t flags, float edgeThreshold,
                             uint32_t vertexCount, const float* points, uint32_t triangleCount,
                             const uint32_t* triangles);

// Collision-object user index bits: the material behaviour the combine callbacks read.
constexpr int kFrictionDisabledBit = 1 << 0;
inline int combineBits(const NxMaterialDesc& m) {
  return ((m.flags & NX_MF_DISABLE_FRICTION) ? kFrictionDisabledBit : 0) |
         (int(m.frictionCombineMode) << 1) | (int(m.restitutionCombineMode) << 3);
}
void installCombineCallbacks();  // once per process, before any scene steps
// The contact-added hook for meshes with smooth sphere collisions (meshes.cpp).
bool adjustInnerEdgeContact(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int part0,
                            int index0, const btCollisionObjectWrapper* wrap1, int part1,
                            int index1);

template <class Interface>
NxActor& ShapeBase<Interface>::getActor() const {
  return *actor;
}

template <class Interface>
NxMat34 ShapeBase<Interface>::getGlobalPose() const {
  return actor->getGlobalPose() * localPose;
}

}  // namespace nxbullet
