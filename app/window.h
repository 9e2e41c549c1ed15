// The game window, its callbacks and the frame driver. Everything runs on the main
// thread inside the window system's main loop; callbacks never overlap.
#pragma once

#include <cstdint>

extern void* gameWindowDC;          // device context of the game window; set by initWindow
extern int32_t windowWidth;         // window size from the last reshape
extern int32_t windowHeight;
extern float aspectRatio;           // windowWidth / windowHeight; 1.0 until the first reshape
extern int32_t frameCount;          // frames counted in the current one-second window
extern int32_t framesPerSecond;     // frameCount of the last completed window
extern uint32_t fpsWindowStart;     // clock value at which the current window began

// Sets fpsWindowStart to the clock; runs during static initialisation, before main.
uint32_t initFpsClock();

// Opens the one full-screen window (1024 x 768), registers the ten callbacks and onExit,
// and primes the mouse look. Falls back to an ordinary full-screen window when the X
// server cannot switch video modes.
void initWindow(int* argc, char** argv);

void onDisplay();
void onReshape(int width, int height);
void onIdle();
