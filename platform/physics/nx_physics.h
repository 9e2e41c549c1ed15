// The rigid-body engine interface the game is written against. Until the engine is
// built, NxCreatePhysicsSDK returns null: the game then runs without physics.
#pragma once

#include <cstdint>

typedef uint16_t NxMaterialIndex;

struct NxVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

enum NxSimulationStatus { NX_RIGID_BODY_FINISHED = 1 };
enum NxForceMode { NX_FORCE = 0, NX_IMPULSE = 1 };
enum NxParameter { NX_SKIN_WIDTH = 1 };
enum NxSimulationType { NX_SIMULATION_SW = 0, NX_SIMULATION_HW = 1 };
enum NxTimeStepMethod { NX_TIMESTEP_FIXED = 0, NX_TIMESTEP_VARIABLE = 1 };

#define NX_PHYSICS_SDK_VERSION 0x02070000u

struct NxPhysicsSDKDesc {
  uint32_t hwPageSize = 65536;
  uint32_t hwPageMax = 256;
  uint32_t hwConvexMax = 2048;
  uint32_t flags = 0;
};

struct NxSceneDesc {
  NxVec3 gravity;
  float maxTimestep = 1.0f / 60.0f;
  uint32_t maxIter = 8;
  NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
  NxSimulationType simType = NX_SIMULATION_HW;
  bool groundPlane = false;
  bool boundsPlanes = false;
};

class NxMaterial {
 public:
  virtual ~NxMaterial() = default;
  virtual NxMaterialIndex getMaterialIndex() const = 0;
  virtual void setRestitution(float value) = 0;
  virtual void setStaticFriction(float value) = 0;
  virtual void setDynamicFriction(float value) = 0;
};

class NxActor {
 public:
  virtual ~NxActor() = default;
  virtual void addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup) = 0;
};

class NxScene {
 public:
  virtual ~NxScene() = default;
  virtual void simulate(float seconds) = 0;
  virtual void flushStream() = 0;
  virtual bool fetchResults(NxSimulationStatus status, bool block) = 0;
  virtual NxMaterial* getMaterialFromIndex(NxMaterialIndex index) = 0;
};

class NxPhysicsSDK {
 public:
  virtual ~NxPhysicsSDK() = default;
  virtual bool setParameter(NxParameter parameter, float value) = 0;
  virtual float getParameter(NxParameter parameter) const = 0;
  virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
  virtual void releaseScene(NxScene& scene) = 0;
  virtual void release() = 0;
};

class NxUserAllocator;
class NxUserOutputStream;
enum NxSDKCreateError { NXCE_NO_ERROR = 0 };

NxPhysicsSDK* NxCreatePhysicsSDK(uint32_t sdkVersion, NxUserAllocator* allocator,
                                 NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc, NxSDKCreateError* errorCode);
