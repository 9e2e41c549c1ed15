// The static track actor, cooked in memory from the triangles of trackPhysicsModel.
#pragma once

#include "physics/types.h"

class NxActor;

// Cooks trackPhysicsModel's triangle list (whole triangles only) into an engine mesh and
// makes a static actor of it at `position` (identity rotation): double-sided, smooth
// sphere collisions, the default material. Null without an SDK and scene, without a
// model, or when the mesh cannot be made (no triangles, an index out of range).
NxActor* createTrackActor(const Vector3& position);
