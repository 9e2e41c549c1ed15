// Keyboard callbacks, the held-key table and the per-frame held-key step.
//
// Character keys (the byte the window system reports, so 'w' and 'W' differ) and
// special keys (F1..F12 = 1..12, arrows left 100, up 101, right 102, down 103, page up
// 104 .. insert 108) index one 256-entry table, so a special key shares the entry of the
// character with its code: the left arrow is 'd', up 'e', right 'f', down 'g'.
//
// Key-down callbacks mark the key and first offer it to the menu, which takes every key
// while it is shown. Key-up callbacks clear the mark and run the one-shot commands:
// character commands only while the menu is hidden, special-key commands always.
// Held keys (thrust, steering, reset, fire) act once per running frame in
// processHeldKeys. Everything runs on the main thread.
#pragma once

#include <cstdint>

class NxActor;

extern uint8_t keyState[256];  // 1 while the key is held; written only by the callbacks

// Set when the arrow goes down (unless the menu takes it), cleared when it comes up.
extern bool upKeyHeld;
extern bool downKeyHeld;
extern bool leftKeyHeld;
extern bool rightKeyHeld;

// The laser ring: the 50 most recent spheres. The next shot goes to slot
// laserCount % kLaserSlots and releases the sphere it finds there. Slots may hold null
// (no scene, or the engine refused the actor). Written by fireLaserSphere only; the
// scene drawing draws every non-null slot.
constexpr int kLaserSlots = 50;
extern int32_t laserCount;  // spheres fired so far
extern NxActor* laserActors[kLaserSlots];

void onKeyDown(unsigned char key, int x, int y);
void onKeyUp(unsigned char key, int x, int y);
void onSpecialDown(int key, int x, int y);
void onSpecialUp(int key, int x, int y);

// Once per running frame (race not paused, physics scene present), after the frame has
// collected the physics step and updateGlider has run: turns the held keys into the
// glider's thrust and steering targets, resets it on t and fires on space. Later keys
// overwrite earlier ones: w over s, d over a, and any held arrow over the letters.
void processHeldKeys();

// One laser shot from laserSpawnPosition along gliderForward at the glider's speed x 3
// + 200; reuses the oldest slot of the ring.
void fireLaserSphere();
