// Keyboard callbacks and the held-key table. Character keys (the reported byte) and
// special keys (F1..F12 = 1..12, arrows 100..103) share one 256-entry table.
#pragma once

#include <cstdint>

extern uint8_t keyState[256];  // 1 while the key is held

void onKeyDown(unsigned char key, int x, int y);
void onKeyUp(unsigned char key, int x, int y);
void onSpecialDown(int key, int x, int y);
void onSpecialUp(int key, int x, int y);
