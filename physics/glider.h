// The player's glider: a box actor the size of its model, carried by four ray-cast
// wheel shapes hanging from the corners of the box's top face. Built once at start-up
// and never freed.
//
// The glider's own frame: +x forward (thrust acts along it), +y up, +z to the right.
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
