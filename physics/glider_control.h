// Driving the glider once per running frame, its wheels' visual poses, and the small
// pose services other modules use.
//
// Call order in a running frame: wait for the physics step, updateGlider, the held keys
// (which write thrustTarget and steerTarget for the next updateGlider), stepPhysics.
// Forces and impulses given here act in the step started later in the same frame.
#pragma once

#include "physics/glider.h"
#include "physics/glider_math.h"
#include "physics/types.h"

// One frame of the global `glider`: wheel visuals and the airborne flag, take-off
// impulses or ground downforce, the automatic reset after a long flight, speed, steering
// limits, filtered inputs, rear-wheel steering and the thrust force. Only in running
// frames with a physics scene, after the wait for the step.
void updateGlider();

// For every wheel shape with a ShapeRecord in the scene (last actor and last shape
// first): advances its roll angle, writes its visual rotation and centre, and sets the
// glider's `airborne` from the front wheels' contact; the front-left wheel, visited
// last, decides it.
void updateWheelVisuals(Glider* glider);

// A copy of the glider's respawn pose.
Pose getRespawnPose(const Glider* glider);

// Puts the glider at rest on `pose` and clears its inputs; airborne, takeoffArmed,
// takeoffTime and speed stay as they are.
void resetGlider(Glider* glider, const Pose& pose);

// Reads the global glider's actor pose into its `pose` and returns a copy. The engine
// answers from the last finished step, so this may run while a step is outstanding.
Pose fetchGliderPose();
