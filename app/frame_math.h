// The frame driver's arithmetic, apart from GL so it can be tested without a window.
#pragma once

#include <cstdint>

// The one-second window closes at the first frame more than 1000 ms after its start
// (unsigned difference: harmless across the clock's wrap).
inline bool oneSecondTickDue(uint32_t now, uint32_t windowStart) {
  return now - windowStart > 1000u;
}

// The speed readout, as the heads-up display shows it.
inline float speedKmh(float speed) { return (speed - 1.0f) * 10.0f; }

// The supersonic band: 1235 <= km/h < 1240, so 124.5 <= speed < 125.
inline bool inSupersonicBand(float speed) {
  const float kmh = speedKmh(speed);
  return kmh >= 1235.0f && kmh < 1240.0f;
}

// Weight of the previous image in the motion blur: 0.55 at speed 120 and above.
inline float motionBlurWeight(float speed) {
  const float f = speed > 120.0f ? 120.0f : speed;
  return f / 120.0f * 0.55f;
}

// Playback frequency of the air sound in Hz.
inline float airFrequency(float speed) { return speed * 800.0f + 30000.0f; }

// Width over height. A window of height 0 (minimised) keeps a finite aspect by taking
// the height as 1 pixel, so the projection never divides by zero.
inline float aspectFor(int width, int height) {
  return static_cast<float>(width) / static_cast<float>(height > 0 ? height : 1);
}
