// Numbered user-data records for the actors and shapes that exist at start-up.
#include "physics/user_data.h"

#include "platform/physics/nx_physics.h"

namespace {

// Allocates a description filled by the mesh's own saveToDesc, trying a convex shape first, then a
// triangle mesh; any other shape gets null.
NxSimpleTriangleMesh* copyMeshDescription(NxShape& shape) {
  if (NxConvexShape* convex = shape.isConvexMesh()) {
    auto* desc = new NxConvexMeshDesc();
    convex->getConvexMesh().saveToDesc(*desc);
    return desc;
  }
  if (NxTriangleMeshShape* mesh = shape.isTriangleMesh()) {
    auto* desc = new NxTriangleMeshDesc();
    mesh->getTriangleMesh().saveToDesc(*desc);
    return desc;
  }
  return nullptr;
}

}  // namespace

void attachActorUserData(NxScene* scene) {
  if (scene == nullptr) return;
  const uint32_t count = scene->getNbActors();
  NxActor** actors = scene->getActors();
  int32_t next = 0;
  // Counting down with i-- > 0 runs no iterations for an empty scene, and ids rise as the index
  // falls: with three actors, actors[2] gets 0 and actors[0] gets 2.
  for (uint32_t i = count; i-- > 0;) {
    auto* record = new ActorRecord();
    record->id = next++;
    actors[i]->userData = record;
    attachShapeUserData(actors[i]);
  }
}

void attachShapeUserData(NxActor* actor) {
  if (actor == nullptr) return;
  const uint32_t count = actor->getNbShapes();
  NxShape* const* shapes = actor->getShapes();
  int32_t next = 0;
  // The same downward count for each actor's shapes, so shape numbering restarts at 0 on every
  // actor.
  for (uint32_t j = count; j-- > 0;) {
    auto* record = new ShapeRecord();
    record->id = next++;
    record->meshDescription = copyMeshDescription(*shapes[j]);
    shapes[j]->userData = record;
  }
}
