// Shapes: the descriptors an actor is built from, and the shapes it then owns. Eight
// types; the wheel is a ray-cast wheel with suspension and tyre curves, not a solid.
#pragma once

#include <cstdint>

#include "platform/physics/nx_math.h"
#include "platform/physics/nx_mesh.h"

typedef uint16_t NxMaterialIndex;

class NxActor;

enum NxShapeType {
  NX_SHAPE_PLANE = 0,
  NX_SHAPE_SPHERE = 1,
  NX_SHAPE_BOX = 2,
  NX_SHAPE_CAPSULE = 3,
  NX_SHAPE_WHEEL = 4,
  NX_SHAPE_CONVEX = 5,
  NX_SHAPE_MESH = 6,
  NX_SHAPE_HEIGHTFIELD = 7,
};

enum NxShapeFlag : uint32_t { NX_SF_VISUALIZATION = 1 << 3 };

// Triangle-mesh shape flags. Meshes always collide on both faces here.
enum NxMeshShapeFlag : uint32_t {
  NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1 << 0,  // contacts at inner edges use the face normal
  NX_MESH_DOUBLE_SIDED = 1 << 1,
};

// Common part of every shape descriptor. Sizes in world units, density in mass per
// cubic unit; -1 for mass and skin width lets the engine choose.
struct NxShapeDesc {
  explicit NxShapeDesc(NxShapeType shapeType) : type(shapeType) {}
  virtual ~NxShapeDesc() = default;

  NxShapeType type;
  NxMat34 localPose;                   // shape frame in the actor's frame
  uint32_t shapeFlags = NX_SF_VISUALIZATION;
  uint16_t group = 0;
  NxMaterialIndex materialIndex = 0;   // 0: the scene's default material
  float density = 1.0f;                // scales the actor's density for this shape
  float mass = -1.0f;
  float skinWidth = -1.0f;             // -1: the SDK's skin-width parameter
  void* userData = nullptr;
  const char* name = nullptr;          // kept by reference
};

// The plane normal . x = d; static actors only.
struct NxPlaneShapeDesc : NxShapeDesc {
  NxPlaneShapeDesc() : NxShapeDesc(NX_SHAPE_PLANE) {}
  NxVec3 normal{0.0f, 1.0f, 0.0f};
  float d = 0.0f;
};

struct NxSphereShapeDesc : NxShapeDesc {
  NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
  float radius = 1.0f;
};

struct NxBoxShapeDesc : NxShapeDesc {
  NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
  NxVec3 dimensions{1.0f, 1.0f, 1.0f};  // half extents along the shape's x, y, z
};

// Two spheres of `radius` whose centres lie `height` apart along the shape's y axis.
struct NxCapsuleShapeDesc : NxShapeDesc {
  NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
  float radius = 1.0f;
  float height = 1.0f;
};

struct NxConvexShapeDesc : NxShapeDesc {
  NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
  NxConvexMesh* meshData = nullptr;
};

// Static actors only.
struct NxTriangleMeshShapeDesc : NxShapeDesc {
  NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
  NxTriangleMesh* meshData = nullptr;
  uint32_t meshFlags = 0;  // NxMeshShapeFlag
};

// Sample (row r, column c) lies at (r * rowScale, height * heightScale, c * columnScale)
// in the shape's frame. Static actors only.
struct NxHeightFieldShapeDesc : NxShapeDesc {
  NxHeightFieldShapeDesc() : NxShapeDesc(NX_SHAPE_HEIGHTFIELD) {}
  NxHeightField* heightField = nullptr;
  float heightScale = 1.0f;
  float rowScale = 1.0f;
  float columnScale = 1.0f;
  NxMaterialIndex holeMaterial = 0;  // 0: no holes
};

// Suspension: force = spring x compression + damper x compression speed, where the
// compression is measured from targetValue x travel.
struct NxSpringDesc {
  float spring = 0.0f;
  float damper = 0.0f;
  float targetValue = 0.0f;  // 0 fully extended .. 1 fully compressed
};

// A tyre curve of force per unit load over slip (the tyre's sliding speed): rising from
// 0 to the extremum, falling to the asymptote, flat beyond it. The stiffness factor
// scales the whole curve (see platform/physics/wheel_model.h for the units).
struct NxTireFunctionDesc {
  float extremumSlip = 1.0f;
  float extremumValue = 0.02f;
  float asymptoteSlip = 2.0f;
  float asymptoteValue = 0.01f;
  float stiffnessFactor = 1000000.0f;
};

// A ray-cast wheel. It hangs from localPose's origin along the shape's -y axis; its
// rolling direction is the shape's +z turned by the steer angle about +y, its axle the
// shape's x axis.
struct NxWheelShapeDesc : NxShapeDesc {
  NxWheelShapeDesc() : NxShapeDesc(NX_SHAPE_WHEEL) {}
  float radius = 1.0f;
  float suspensionTravel = 1.0f;
  NxSpringDesc suspension;
  NxTireFunctionDesc longitudinalTireForceFunction;
  NxTireFunctionDesc lateralTireForceFunction;
  float inverseWheelMass = 1.0f;
  uint32_t wheelFlags = 0;
  float motorTorque = 0.0f;
  float brakeTorque = 0.0f;
  float steerAngle = 0.0f;  // radians
};

struct NxPlane {
  NxVec3 normal;
  float d = 0.0f;
};

// A wheel's ground contact after the last fetched step.
struct NxWheelContactData {
  NxVec3 contactPoint;           // world
  NxVec3 contactNormal;          // world, the ground's normal
  NxVec3 longitudinalDirection;  // world, rolling direction in the ground plane
  NxVec3 lateralDirection;       // world
  float contactForce = 0.0f;     // suspension force pressing the wheel down (>= 0)
  float longitudinalSlip = 0.0f;  // rim speed - ground speed, units per second
  float lateralSlip = 0.0f;       // sideways sliding speed, units per second
  float contactPosition = 0.0f;  // distance from the mount to the contact along -y
};

class NxPlaneShape;
class NxSphereShape;
class NxBoxShape;
class NxCapsuleShape;
class NxWheelShape;
class NxConvexShape;
class NxTriangleMeshShape;
class NxHeightFieldShape;

// A shape, owned by its actor. Reads give the state of the last fetched step; every
// call comes from the thread that drives the scene.
class NxShape {
 public:
  void* userData = nullptr;  // the game's own record; the engine never touches it

  virtual NxShapeType getType() const = 0;
  virtual NxActor& getActor() const = 0;
  virtual NxMat34 getLocalPose() const = 0;
  virtual NxMat34 getGlobalPose() const = 0;
  virtual NxVec3 getGlobalPosition() const = 0;
  virtual NxMaterialIndex getMaterial() const = 0;
  virtual void setName(const char* name) = 0;  // kept by reference
  virtual const char* getName() const = 0;

  virtual NxPlaneShape* isPlane() { return nullptr; }
  virtual NxSphereShape* isSphere() { return nullptr; }
  virtual NxBoxShape* isBox() { return nullptr; }
  virtual NxCapsuleShape* isCapsule() { return nullptr; }
  virtual NxWheelShape* isWheel() { return nullptr; }
  virtual NxConvexShape* isConvexMesh() { return nullptr; }
  virtual NxTriangleMeshShape* isTriangleMesh() { return nullptr; }
  virtual NxHeightFieldShape* isHeightField() { return nullptr; }

 protected:
  virtual ~NxShape() = default;
};

class NxPlaneShape : public NxShape {
 public:
  virtual NxPlane getPlane() const = 0;  // in world coordinates
};

class NxSphereShape : public NxShape {
 public:
  virtual float getRadius() const = 0;
};

class NxBoxShape : public NxShape {
 public:
  virtual NxVec3 getDimensions() const = 0;  // half extents
};

class NxCapsuleShape : public NxShape {
 public:
  virtual float getRadius() const = 0;
  virtual float getHeight() const = 0;
};

class NxConvexShape : public NxShape {
 public:
  virtual NxConvexMesh& getConvexMesh() const = 0;
};

class NxTriangleMeshShape : public NxShape {
 public:
  virtual NxTriangleMesh& getTriangleMesh() const = 0;
};

class NxHeightFieldShape : public NxShape {
 public:
  virtual NxHeightField& getHeightField() const = 0;
  // Triangle `index` (cell (r, c) holds triangles 2 (r columns + c) and that + 1) in world
  // coordinates. False for a hole or an index outside the field.
  virtual bool getTriangle(uint32_t index, NxTriangle& worldTriangle) const = 0;
};

class NxWheelShape : public NxShape {
 public:
  virtual float getRadius() const = 0;
  virtual float getSuspensionTravel() const = 0;
  virtual NxSpringDesc getSuspension() const = 0;
  virtual float getInverseWheelMass() const = 0;
  virtual void setLongitudinalTireForceFunction(const NxTireFunctionDesc& function) = 0;
  virtual NxTireFunctionDesc getLongitudinalTireForceFunction() const = 0;
  virtual void setLateralTireForceFunction(const NxTireFunctionDesc& function) = 0;
  virtual NxTireFunctionDesc getLateralTireForceFunction() const = 0;
  virtual void setSteerAngle(float radians) = 0;
  virtual float getSteerAngle() const = 0;
  virtual void setMotorTorque(float torque) = 0;
  virtual float getMotorTorque() const = 0;
  virtual void setBrakeTorque(float torque) = 0;
  virtual float getBrakeTorque() const = 0;
  virtual float getAxleSpeed() const = 0;  // radians per second, positive rolling forward
  // The shape the wheel touches (null when it hangs free), with the contact's data.
  virtual NxShape* getContact(NxWheelContactData& contact) const = 0;
};
