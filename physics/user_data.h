// The game's records in the user-data fields of the physics actors and shapes: attached
// once at start-up, after every start-up actor exists and before the first step. Actors
// and shapes made later (rebuilt crates, laser spheres) keep null user data. Records are
// never freed.
#pragma once

#include <cstdint>

class NxActor;
class NxScene;
struct NxSimpleTriangleMesh;

struct ActorRecord {
  int32_t id = 0;  // visiting index: 0 on the last actor of the scene's array
};

struct ShapeRecord {
  int32_t id = 0;  // index within its actor: 0 on the actor's last shape
  // Convex shapes: an owned NxConvexMeshDesc; triangle-mesh shapes: an owned
  // NxTriangleMeshDesc; both filled by the mesh itself (its points and triangles live as
  // long as the mesh). Null for every other shape.
  NxSimpleTriangleMesh* meshDescription = nullptr;
  // Wheel shapes: written every running frame by the wheel visuals, read by the physics
  // debug drawing. visualRotation followed by visualPosition is laid out as a Pose.
  float rollAngle = 0.0f;  // radians
  float visualRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
  float visualPosition[3] = {0, 0, 0};
};

// Gives every actor of the scene a numbered ActorRecord and every shape of those actors
// a numbered ShapeRecord. Does nothing for a null scene.
void attachActorUserData(NxScene* scene);
void attachShapeUserData(NxActor* actor);
