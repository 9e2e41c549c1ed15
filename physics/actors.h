// The game's dynamic rigid bodies: the crates of the two pyramids, a box the size of a
// model (the glider's body) and the laser spheres. Every factory returns null, creating
// nothing, when the world has no scene.
#pragma once

#include "physics/types.h"
#include "platform/physics/nx_physics.h"

class NxActor;
struct Model;
struct PhysicsWorld;

constexpr int kPyramidCrates = 36;

// Base positions of the two pyramids; constant.
extern const Vector3 pyramidBase1;  // (211, 49, -42)
extern const Vector3 pyramidBase2;  // (-82.5, 13, -96)
// The crates of each pyramid, bottom row first (slots 0..7) up to the top crate (35).
// Null at program start; rewritten by buildBoxPyramid (start-up and key l). A slot may
// hold null when the engine refused a crate.
extern NxActor* pyramidActors1[kPyramidCrates];
extern NxActor* pyramidActors2[kPyramidCrates];

// A cube of edge 2 x halfSize at `position`: density 0.5, angular damping 0.5.
NxActor* createBoxActor(const Vector3& position, PhysicsWorld* world, int halfSize);

// Releases the 36 crates in `actors` (null slots skipped) and builds 36 anew in eight
// rows of 8, 7, ..., 1 cubes of half size 1 from `base`, spaced by 2 - 2 x skin width.
// Uses the global physicsWorld; does nothing without its SDK and scene.
void buildBoxPyramid(const Vector3& base, NxActor* actors[kPyramidCrates]);

// A box with half extents of half the model's bounding-box size, at `position`, of the
// given density (angular damping 0.05). Null also when the model is null or has no size.
NxActor* createModelBoxActor(PhysicsWorld* world, const Model* model, const Vector3& position,
                             float density);

// A laser sphere: gravity off, frictionless, its centre one radius above the camera's
// laserSpawnPosition. Uses the global physicsWorld.
NxActor* createSphereActor(float radius, float density);

// The material of the laser spheres and the glider's wheels: no friction (disabled), no
// restitution, average combine modes.
NxMaterialDesc frictionlessMaterialDesc();
