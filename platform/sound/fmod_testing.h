// Test-only views into the sound stand-in, for checking what the game asked of it. The
// game never calls these.
#pragma once

#include "platform/sound/fmod.h"

struct ChannelInspection {
  bool paused = false;
  bool looping = false;
  float volume = 0.0f;     // last volume set, after clamping
  float frequency = 0.0f;  // last frequency set in Hz; the sound's own rate at start
  const FMOD::Sound* sound = nullptr;
};

// Fills `state` and returns true when the handle names a play that is still going.
bool inspectChannelForTesting(FMOD::Channel* channel, ChannelInspection* state);

// True when the system plays through an OpenAL device (a real one or OpenAL Soft's null
// or wave output), false when it plays silently on the wall clock.
bool playsThroughDeviceForTesting(FMOD::System* system);
