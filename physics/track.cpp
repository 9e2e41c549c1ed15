// Track cooking: model triangles -> MemoryWriteBuffer -> MemoryReadBuffer -> mesh -> actor.
#include "physics/track.h"

#include <algorithm>

#include "app/startup.h"
#include "models/model.h"
#include "physics/memory_stream.h"
#include "physics/nx_pose.h"
#include "physics/physics_world.h"
#include "platform/physics/nx_physics.h"

namespace {

// The description points into the model's arrays; the counts never exceed what the
// arrays hold, whatever the model's count fields say.
NxTriangleMeshDesc describeModel(const Model& model) {
  const int32_t vertices =
      std::min<int64_t>(std::max(model.controlPointCount, 0), int64_t(model.vertices.size() / 3));
  const int32_t indices =
      std::min<int64_t>(std::max(model.indexCount, 0), int64_t(model.indices.size()));
  NxTriangleMeshDesc desc;
  desc.numVertices = uint32_t(vertices);
  desc.numTriangles = uint32_t(indices / 3);
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 12;
  desc.points = model.vertices.data();
  desc.triangles = model.indices.data();
  desc.flags = NX_MF_HARDWARE_MESH;
  return desc;
}

NxTriangleMesh* cookMesh(NxPhysicsSDK& sdk, const NxTriangleMeshDesc& desc) {
  NxInitCooking();
  MemoryWriteBuffer cooked;
  NxCookTriangleMesh(desc, cooked);  // on failure the empty buffer yields no mesh below
  MemoryReadBuffer reader(cooked.data, cooked.length);
  return sdk.createTriangleMesh(reader);
}

}  // namespace

NxActor* createTrackActor(const Vector3& position) {
  if (physicsWorld == nullptr || physicsWorld->sdk == nullptr || physicsWorld->scene == nullptr ||
      trackPhysicsModel == nullptr)
    return nullptr;
  NxTriangleMesh* mesh = cookMesh(*physicsWorld->sdk, describeModel(*trackPhysicsModel));
  if (mesh == nullptr) return nullptr;

  NxTriangleMeshShapeDesc shape;
  shape.meshData = mesh;
  shape.meshFlags = NX_MESH_SMOOTH_SPHERE_COLLISIONS | NX_MESH_DOUBLE_SIDED;
  NxActorDesc actor;
  actor.shapes.push_back(&shape);
  actor.globalPose.t = toNxVec3(position);
  return physicsWorld->scene->createActor(actor);
}
