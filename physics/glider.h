// The player's glider: a box actor the size of its model, carried by four ray-cast
// wheel shapes hanging from the corners of the box's top face. Built once at start-up
// and never freed.
//
// The glider's own frame: +x forward (thrust acts along it), +y up, +z to the right.
// The wheel names follow it: "links" = left = -z, "rechts" = right = +z,
// "hinten" = rear = -x, "vorne" = front = +x.
#pragma once

#include <cstdint>

#include "physics/types.h"

class NxActor;
class NxMaterial;
class NxWheelShape;
struct Model;
struct ParticleSystem;
struct PhysicsWorld;

struct Glider {
  NxActor* actor = nullptr;          // the dynamic box that carries the wheels
  NxMaterial* wheelMaterial = nullptr;  // frictionless; made with the first wheel
  NxWheelShape* wheels[4] = {};      // rear left, rear right, front left, front right
  Model* model = nullptr;            // owned; loaded by createGlider
  float size[3] = {0, 0, 0};         // the model's bounding-box size (engine axes)
  float thrustTarget = 0.0f;         // this frame's input, written by the held keys
  float steerTarget = 0.0f;
  float thrust = 0.0f;               // filtered thrust
  float steer = 0.0f;                // filtered steering
  Pose pose;                         // current pose, refreshed by fetchGliderPose
  Pose respawnPose;                  // written by the track progress while grounded
  PhysicsWorld* world = nullptr;     // not owned
  ParticleSystem* exhaust[2] = {};   // owned; either may be null
  float speed = 1.0f;                // never below 1 (a glider at rest)
  float maxThrust = 6000.0f;
  float minThrust = -6000.0f;
  float minSteer = -2000.0f;         // this frame's steering limits
  float maxSteer = 2000.0f;
  float baseMinSteer = -2000.0f;
  float baseMaxSteer = 2000.0f;
  bool airborne = false;             // decided from the front-left wheel's contact
  bool takeoffArmed = true;          // the next take-off gets the take-off impulses
  uint32_t takeoffTime = 0;          // timeGetTime of the last take-off or automatic reset
};

// Created by main at start-up (createGlider); null before that.
extern Glider* glider;

// One wheel as createGliderActor describes it to createWheel. Lengths in world units.
struct WheelDesc {
  Vector3 position;                // mount point in the actor's frame
  float radius = 0.3f;
  float suspensionTravel = 3.5f;
  float spring = 450.0f;
  float damping = 10.0f;
  float bias = 0.0f;               // suspension target value
  float sideFriction = 1.0f;       // scales the lateral tyre stiffness
  float frontFriction = 0.1f;      // scales the longitudinal tyre stiffness
};

// The wheels' names, in the order of `wheels`. They live for the whole run: the engine
// keeps a name by reference, and the wheel visuals find the front wheels by them.
extern const char* const kGliderWheelNames[4];

// Builds the glider into the caller's storage: loads "glider.fbx" (a GL context is
// needed for its textures and buffers), creates the box actor with its wheels at
// `position`, turns it to the heading angles.y (radians about +Y; x and z are ignored)
// and creates the two exhaust emitters. Reads the globals physicsWorld and fbxManager.
// Without a physics scene the actor, material and wheels stay null. Returns `glider`.
Glider* createGlider(Glider* glider, const Vector3& position, const Vector3& angles);

// The parts of createGlider around the model load, for callers that fill `model`
// themselves (tests import the FBX without a window):
//   initGliderRecord: the construction values; `world` = the global physicsWorld.
//   assembleGlider: size from `model`, the actor and wheels, wake-up and heading.
//   createGliderExhaust: the two emitters (GL); a failed allocation leaves a null entry.
void initGliderRecord(Glider* glider);
void assembleGlider(Glider* glider, const Vector3& position, const Vector3& angles);
void createGliderExhaust(Glider* glider);

// The box actor of the model's size (density 2) with angular damping 0.5, the four wheels
// and the centre of mass 3 units down. Needs `world`, `model` and `size` set and
// `wheelMaterial` empty; fills `wheels`. Null without a scene (and then no wheels).
NxActor* createGliderActor(Glider* glider, const Vector3& position);

// One wheel shape on `actor`; makes `wheelMaterial` with the first wheel. The spring,
// damper and target are scaled by (travel + radius) / travel.
NxWheelShape* createWheel(NxActor* actor, const WheelDesc& desc, Glider* glider);
