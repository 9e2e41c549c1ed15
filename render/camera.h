// The chase camera and the view.
#pragma once

#include "physics/types.h"

// Written by the camera update every frame with a physics scene.
extern Vector3 gliderForward;       // the glider's +x axis in world space
extern Vector3 laserSpawnPosition;  // camera anchor plus 9 times gliderForward
