// The one physics world of the game: engine SDK and scene, gravity and the last frame's
// duration; creation, the asynchronous per-frame step, force scaling and release at exit.
//
// Step protocol: from the start-up step on, exactly one step is outstanding whenever a
// frame begins and a scene exists. A running frame collects it (polling fetchResults)
// and then starts the next with stepPhysics(false); a paused frame does neither.
#pragma once

#include "physics/types.h"

class NxPhysicsSDK;
class NxScene;
class NxActor;

struct PhysicsWorld {
  NxPhysicsSDK* sdk = nullptr;  // null until createPhysicsWorld, and if creation failed
  NxScene* scene = nullptr;     // null until createPhysicsWorld, and if no scene could be made
  Vector3 gravity;              // set by main before createPhysicsWorld reads it
  // Seconds: the measured frame time, set by stepPhysics, at most what one simulate call
  // covers (8 sub-steps of 1/60 s).
  float frameSeconds = 1.0f / 60.0f;
};

// Created once by main at start-up and kept for the whole run; null before that.
extern PhysicsWorld* physicsWorld;

// Creates the SDK and scene of a pre-filled world (hardware scene first, then software),
// sets the skin width and the default material. Failure leaves the handles null.
void createPhysicsWorld(PhysicsWorld* world);

// Seconds since the previous call (the first call returns about 0). One clock for the
// whole program; correct across the 32-bit millisecond clock's wrap-around.
float elapsedFrameSeconds();

// Stores the measured frame time, capped at the 8 x 1/60 s that one simulate call covers,
// in physicsWorld->frameSeconds and, unless paused, starts the next step (1/60 s when
// fixedTimeStep is set). Does nothing without a scene.
void stepPhysics(bool paused);

// Polls the scene until the outstanding step has finished (busy loop, as the game waits
// for every step it started). Does nothing without a scene.
void waitForPhysicsStep(PhysicsWorld* world);

// Adds direction * magnitude * world->frameSeconds to the actor in its own frame;
// mode 0 force, 1 impulse; wakes the actor.
void applyScaledForce(NxActor* actor, const PhysicsWorld* world, const Vector3& direction,
                      float magnitude, int mode);

// The exit routine's work: collect the outstanding step, release scene, then SDK.
void releasePhysicsWorld();
