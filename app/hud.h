// The heads-up display, drawn over the finished frame in every frame, paused or not:
// the lap count, the speed in km/h, the time of every lap begun, the music title, on F2
// the frame rate, the last option message for a short while, and the countdown digit.
// It keeps no state of its own; it only clears statusMessageVisible.
#pragma once

#include <cstdint>

#include "app/hud_text.h"

// One text of the display: where (on the 640 x 480 overlay, origin lower left), with
// which font, in the countdown's red instead of white, and what.
struct HudRow {
  float x = 0.0f;
  float y = 0.0f;
  const int32_t* font = nullptr;
  bool countdownColour = false;
  char text[kTextBufferSize] = {};
};

// Lap, speed, "km/h", three lap lines, title, frame rate, status, countdown.
constexpr int kMaxHudRows = 10;

// The rows to draw at clock value `now`, in drawing order; returns their count. Applies
// the status rule: the message shows while `now` is less than 900 ms into the one-second
// frame-rate window and statusMessageVisible is set; otherwise the flag is cleared.
int32_t layoutHud(uint32_t now, HudRow (&rows)[kMaxHudRows]);

// Draws the rows under the overlay projection. Leaves lighting on and blending off, the
// current colour and raster position as they were, and the overlay projection in force.
// Needs a current GL context with the fixed-function pipeline.
void drawHud();
