// The rigid-body engine interface the game is written against, built on Bullet: the SDK,
// its scenes, materials, actors, shapes, triangle meshes and the cooking functions.
//
// Threading: one thread drives a scene (the game's main thread). simulate() hands the
// step to the scene's own worker thread and returns at once; fetchResults() reports
// when it is done (a caller that comes to wait before the worker has even begun runs
// the step itself). Until then every read returns the state of the last fetched step
// and every write (forces, poses, velocities, actor creation and release, parameters)
// is queued and applied in call order when the step is fetched, before the next one.
#pragma once

#include <cstdint>

#include "platform/physics/nx_actor.h"
#include "platform/physics/nx_math.h"
#include "platform/physics/nx_mesh.h"
#include "platform/physics/nx_shapes.h"
#include "platform/physics/nx_stream.h"

enum NxSimulationStatus { NX_RIGID_BODY_FINISHED = 1 };
enum NxParameter { NX_SKIN_WIDTH = 1 };
enum NxSimulationType { NX_SIMULATION_SW = 0, NX_SIMULATION_HW = 1 };
// Fixed: whole sub-steps of maxTimestep, the remainder carried to the next call.
// Variable: the call's time split into equal sub-steps no longer than maxTimestep.
enum NxTimeStepMethod { NX_TIMESTEP_FIXED = 0, NX_TIMESTEP_VARIABLE = 1 };

#define NX_PHYSICS_SDK_VERSION 0x02070000u

struct NxPhysicsSDKDesc {
  uint32_t hwPageSize = 65536;
  uint32_t hwPageMax = 256;
  uint32_t hwConvexMax = 2048;
  uint32_t flags = 0;
};

// Only software scenes exist; asking for a hardware scene yields none.
struct NxSceneDesc {
  NxVec3 gravity;
  float maxTimestep = 1.0f / 60.0f;  // seconds per sub-step
  uint32_t maxIter = 8;              // sub-steps per simulate call at most
  NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
  NxSimulationType simType = NX_SIMULATION_HW;
  bool groundPlane = false;
  bool boundsPlanes = false;
};

enum NxMaterialFlag : uint32_t {
  NX_MF_ANISOTROPIC = 1 << 0,
  NX_MF_DISABLE_FRICTION = 1 << 4,  // contacts with this material have no friction at all
};

// How the values of two touching materials combine; the higher mode of the two wins.
enum NxCombineMode { NX_CM_AVERAGE = 0, NX_CM_MIN = 1, NX_CM_MULTIPLY = 2, NX_CM_MAX = 3 };

// Bullet knows one Coulomb coefficient per contact; it is the dynamic friction.
struct NxMaterialDesc {
  float dynamicFriction = 0.0f;
  float staticFriction = 0.0f;
  float restitution = 0.0f;
  float dynamicFrictionV = 0.0f;  // second anisotropic direction; kept, not simulated
  float staticFrictionV = 0.0f;
  NxVec3 dirOfAnisotropy{1.0f, 0.0f, 0.0f};
  uint32_t flags = 0;             // NxMaterialFlag
  NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
  NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;
};

class NxMaterial {
 public:
  virtual NxMaterialIndex getMaterialIndex() const = 0;
  virtual void setRestitution(float value) = 0;
  virtual void setStaticFriction(float value) = 0;
  virtual void setDynamicFriction(float value) = 0;
  virtual void saveToDesc(NxMaterialDesc& desc) const = 0;

 protected:
  virtual ~NxMaterial() = default;
};

class NxScene {
 public:
  // Null when the descriptor is invalid (no shapes, a dynamic actor without mass, a
  // triangle mesh, plane or height field on a dynamic actor, a bad size or material).
  virtual NxActor* createActor(const NxActorDesc& desc) = 0;
  // The actor and its shapes are gone for the caller at once (the handle is dead).
  virtual void releaseActor(NxActor& actor) = 0;
  virtual uint32_t getNbActors() const = 0;
  virtual NxActor** getActors() = 0;  // in creation order

  // Null when all 65536 indices are taken or the values are not finite.
  virtual NxMaterial* createMaterial(const NxMaterialDesc& desc) = 0;
  virtual NxMaterial* getMaterialFromIndex(NxMaterialIndex index) = 0;  // 0: default
  virtual uint32_t getNbMaterials() const = 0;

  // Starts a step of `seconds` on the worker thread and returns. Ignored while a step
  // is outstanding.
  virtual void simulate(float seconds) = 0;
  virtual void flushStream() = 0;
  // True once the outstanding step has finished (and always when none is outstanding);
  // with block set it waits for that.
  virtual bool fetchResults(NxSimulationStatus status, bool block) = 0;

 protected:
  virtual ~NxScene() = default;
};

class NxPhysicsSDK {
 public:
  virtual bool setParameter(NxParameter parameter, float value) = 0;
  virtual float getParameter(NxParameter parameter) const = 0;
  virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
  // Waits for the scene's outstanding step, then frees it with all its actors.
  virtual void releaseScene(NxScene& scene) = 0;
  // Reads a mesh that NxCookTriangleMesh wrote; null when the bytes are not one.
  virtual NxTriangleMesh* createTriangleMesh(NxStream& stream) = 0;
  virtual NxConvexMesh* createConvexMesh(const NxConvexMeshDesc& desc) = 0;
  virtual NxHeightField* createHeightField(const NxHeightFieldDesc& desc) = 0;
  // Releases the SDK with every scene and mesh it still holds.
  virtual void release() = 0;

 protected:
  virtual ~NxPhysicsSDK() = default;
};

class NxUserAllocator;
class NxUserOutputStream;
enum NxSDKCreateError { NXCE_NO_ERROR = 0, NXCE_WRONG_VERSION = 2 };

// Null when the version word's major and minor numbers are not 2.7.
NxPhysicsSDK* NxCreatePhysicsSDK(uint32_t sdkVersion, NxUserAllocator* allocator,
                                 NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc, NxSDKCreateError* errorCode);

// Cooking needs no state of its own; NxInitCooking only reports that it is ready.
bool NxInitCooking(NxUserAllocator* allocator = nullptr,
                   NxUserOutputStream* outputStream = nullptr);
// Writes the mesh into the stream. False (and nothing written) when the description is
// not a valid triangle mesh: no points or triangles, an index out of range, a stride
// too small, a point that is not finite.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
