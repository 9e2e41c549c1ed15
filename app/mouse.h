// Mouse look: dragging (and, in camera modes 1 and 2, plain motion) turns lookDirection
// about +Y and about its own right axis, by unit quaternions. No pitch limit, no recentring.
#pragma once

#include <cstdint>

#include "physics/types.h"

extern Vector3 lookRight;      // lookDirection x (0, 1, 0), recomputed at every turn
extern int32_t lastMouseX;     // pointer position of the last mouse event, window pixels
extern int32_t lastMouseY;

void onMouse(int button, int state, int x, int y);
void onMotion(int x, int y);
void onPassiveMotion(int x, int y);
void rotateLookDirection(int x, int y);
