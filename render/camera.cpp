// The chase camera and the view.
#include "render/camera.h"

Vector3 gliderForward{1.0f, 0.0f, 0.0f};
Vector3 laserSpawnPosition{1.0f, 0.0f, 0.0f};
