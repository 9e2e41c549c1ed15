/*
 * Defines the option globals declared in app/options.h with their start values; keyboard commands
 * change them, and drawing, the camera and the frame driver read them.
 */
#include "app/options.h"

bool shadingEnabled = true;
bool diffuseMappingEnabled = true;
bool normalMappingEnabled = true;
bool parallaxMappingEnabled = true;
bool glossEnabled = false;
bool motionBlurEnabled = true;
bool alphaBlendingEnabled = true;
bool physicsDebugDraw = false;
bool fixedTimeStep = false;
bool showFps = false;
bool wireframeEnabled = false;
// Both codes start at 0: anisotropic filtering, and linear mip-maps on the next line.
int32_t textureFilterMode = 0;
int32_t mipMapMode = 0;
int32_t currentRenderMode = 0;
int32_t cameraMode = 4;
float cameraFollowDivisor = 2.0f;
Vector3 lookDirection{0.0f, 0.0f, -1.0f};

const char* statusMessage = "";
bool statusMessageVisible = false;
