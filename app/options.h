// The run-time options the keys toggle, with their start values. Written only by the
// keyboard commands; read by the drawing, the camera and the frame driver.
#pragma once

#include <cstdint>

#include "physics/types.h"

extern bool shadingEnabled;          // b; first drawing switch
extern bool diffuseMappingEnabled;   // y
extern bool normalMappingEnabled;    // c
extern bool parallaxMappingEnabled;  // x
extern bool glossEnabled;            // v
extern bool motionBlurEnabled;       // m; the accumulation-buffer blur of the frame driver
extern bool alphaBlendingEnabled;    // F9
extern bool physicsDebugDraw;        // z
extern bool fixedTimeStep;           // u; steps of exactly 1/60 s instead of the frame time
extern bool showFps;                 // F2
extern bool wireframeEnabled;        // F3
extern int32_t textureFilterMode;    // F4; 0 anisotropic, 1 nearest neighbour
extern int32_t mipMapMode;           // F5; 0 linear, 1 nearest neighbour, 2 off
extern int32_t currentRenderMode;    // F6; a RenderMode value
extern int32_t cameraMode;           // 1..5
extern float cameraFollowDivisor;    // camera keys 1..5
extern Vector3 lookDirection;        // r, 3, 4, 5 reset it; the mouse turns it

// The heads-up display's status line: points at one of the constant command texts
// (never a copy). statusMessageVisible is set by every command that sets a text.
extern const char* statusMessage;
extern bool statusMessageVisible;
