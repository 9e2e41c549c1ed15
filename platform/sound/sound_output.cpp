// The OpenAL side of the stand-in: opening an output with its fallbacks, one buffer per
// sound, and error checks that name the call.
#include "platform/sound/sound_engine.h"

#include <cstdio>

namespace sound {
namespace {

// Errors logged so far; past the limit they are only counted, so that a call made every
// frame cannot flood the console. Written by checkAl on the main thread.
int loggedErrors = 0;
constexpr int kMaxLoggedErrors = 20;

ALCdevice* openDevice() {
  if (ALCdevice* device = alcOpenDevice(nullptr)) return device;
  // No sound card: OpenAL Soft still mixes into nothing when its null backend was chosen
  // (ALSOFT_DRIVERS=null), which keeps channel timing real.
  return alcOpenDevice("No Output");
}

bool makeSources(SystemRecord& system) {
  for (ChannelSlot& slot : system.slots) {
    alGenSources(1, &slot.source);
    if (!checkAl("alGenSources")) {
      slot.source = 0;
      return false;
    }
    // Every sound plays unpositioned: at the listener and never attenuated.
    alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(slot.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(slot.source, AL_ROLLOFF_FACTOR, 0.0f);
    if (!checkAl("alSource* (unpositioned set-up)")) return false;
  }
  return true;
}

void closeOutput(SystemRecord& system) {
  if (system.context != nullptr && alcMakeContextCurrent(system.context)) {
    for (ChannelSlot& slot : system.slots) {
      if (slot.source != 0) alDeleteSources(1, &slot.source);
      slot.source = 0;
    }
    alcMakeContextCurrent(nullptr);
  }
  if (system.context != nullptr) alcDestroyContext(system.context);
  if (system.device != nullptr) alcCloseDevice(system.device);
  system.context = nullptr;
  system.device = nullptr;
}

}  // namespace

bool checkAl(const char* context) {
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return true;
  if (loggedErrors < kMaxLoggedErrors) {
    ++loggedErrors;
    const ALchar* text = alGetString(error);
    std::fprintf(stderr, "sound: OpenAL error 0x%04x (%s) in %s\n", static_cast<unsigned>(error),
                 text != nullptr ? text : "unknown", context);
  }
  return false;
}

void openOutput(SystemRecord& system) {
  system.device = openDevice();
  if (system.device != nullptr) {
    system.context = alcCreateContext(system.device, nullptr);
    if (system.context != nullptr && alcMakeContextCurrent(system.context) &&
        makeSources(system)) {
      return;
    }
  }
  closeOutput(system);
  std::fprintf(stderr, "sound: no audio output could be opened; playing silently\n");
}

bool makeBuffer(const std::vector<int16_t>& samples, int channels, int sampleRate,
                ALuint* buffer) {
  alGenBuffers(1, buffer);
  if (!checkAl("alGenBuffers")) {
    *buffer = 0;
    return false;
  }
  const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const auto bytes = static_cast<ALsizei>(samples.size() * sizeof(int16_t));
  alBufferData(*buffer, format, samples.data(), bytes, sampleRate);
  if (!checkAl("alBufferData")) {
    alDeleteBuffers(1, buffer);
    *buffer = 0;
    return false;
  }
  return true;
}

}  // namespace sound
