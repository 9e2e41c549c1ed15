// Keyboard callbacks.
#include "app/keyboard.h"

uint8_t keyState[256] = {};

void onKeyDown(unsigned char key, int, int) { keyState[key] = 1; }

void onKeyUp(unsigned char key, int, int) { keyState[key] = 0; }

void onSpecialDown(int key, int, int) { keyState[key & 0xFF] = 1; }

void onSpecialUp(int key, int, int) { keyState[key & 0xFF] = 0; }
