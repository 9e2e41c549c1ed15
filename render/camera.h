// Light 0, the chase camera and the view. The camera sits at a fixed offset in the
// glider's own frame (+x forward, +y up), looks along the glider's nose and is turned
// further by the mouse-look direction.
#pragma once

#include "physics/types.h"

// Written by updateCamera in every frame that has a physics scene, paused or not; in
// frames without a scene they keep their last values.
extern Vector3 cameraPosition;      // the anchor: the glider's position, or a point that
                                    // approaches it while fixedTimeStep smooths it
extern float cameraRotation[16];    // inverse of the glider's rotation, column-major;
                                    // all 0 until the first update
extern Vector3 gliderForward;       // the glider's +x axis in world space
extern Vector3 laserSpawnPosition;  // camera anchor plus 9 times gliderForward

// Written by applyCameraView in every frame from cameraMode; kept for any other mode.
extern Vector3 cameraOffset;        // eye offset in the glider's frame (+x behind, -y above)

// Once at start-up, after the shader program: light 0's colours, light 0 and lighting on.
void initLights();

// Every frame with a physics scene, after the frame's physics step has started: reads
// the glider's pose, then as updateCameraFromPose.
void updateCamera();

// updateCamera's work for a given glider pose: the inverse rotation, the anchor, the
// track progress (stored in currentWaypoint), gliderForward and laserSpawnPosition.
void updateCameraFromPose(const Pose& pose);

// Every frame, before the buffers are cleared: the perspective projection, the view of
// the current camera mode and light 0's position and spot direction sent in that view,
// so that the light stays fixed in the world. Leaves the modelview matrix mode current.
void applyCameraView();
