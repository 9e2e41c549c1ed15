// Inside the sound stand-in: the records behind System, Sound and Channel handles, and
// the voice operations that play a sound either through OpenAL or on the silent clock.
// Nothing outside platform/sound includes this.
#pragma once

#include "platform/sound/fmod.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sound {

using Clock = std::chrono::steady_clock;

// OpenAL accepts any pitch from 0 up, but its mixer goes no faster than this.
constexpr float kMaxPitch = 255.0f;
constexpr int kMaxChannels = 255;  // the slot number must fit a handle's low byte

struct SystemRecord;

struct SoundRecord : FMOD::Sound {
  SystemRecord* owner = nullptr;
  std::string name;      // title tag or file name, as getName reports it
  bool looping = false;  // created with FMOD_LOOP_NORMAL
  int sampleRate = 0;    // Hz
  int64_t frames = 0;    // decoded length in sample frames, at least 1
  ALuint buffer = 0;     // OpenAL buffer holding the whole sound; 0 when silent

  double seconds() const { return static_cast<double>(frames) / sampleRate; }
};

// The silent output's idea of one voice: where in the sound it is, by the wall clock.
struct SilentVoice {
  bool active = false;         // started and not stopped or ended
  bool paused = false;
  double positionSeconds = 0;  // sound time reached at resumedAt
  Clock::time_point resumedAt;
  float pitch = 1.0f;          // sound seconds per wall-clock second
};

struct ChannelSlot {
  uint32_t generation = 0;  // bumped each time the slot starts a sound; 0 = never used
  SoundRecord* sound = nullptr;
  float volume = 1.0f;      // last value set, 0..1
  float frequency = 0.0f;   // last rate set in Hz; the sound's own rate at start
  ALuint source = 0;        // OpenAL source; 0 when silent
  SilentVoice silent;
};

struct SystemRecord : FMOD::System {
  uint32_t index = 0;        // position in the registry; part of every channel handle
  bool initialised = false;
  ALCdevice* device = nullptr;  // both null: the silent output
  ALCcontext* context = nullptr;
  std::vector<ChannelSlot> slots;
  std::vector<std::unique_ptr<SoundRecord>> sounds;  // kept until exit, like the system

  bool silent() const { return context == nullptr; }
};

// --- Systems and handles (fmod_system.cpp) ----------------------------------------

SystemRecord* systemAt(uint32_t index);  // null when no such system exists

// Makes the system's OpenAL context current; a process may hold several systems.
void useContext(SystemRecord& system);

// Logs an OpenAL error, if one is pending, naming the call that caused it.
bool checkAl(const char* context);

// --- Channel handles (fmod_channel.cpp) ---------------------------------------------

// The handle for the play that the slot has just started (its current generation).
FMOD::Channel* channelHandle(const SystemRecord& system, int slotIndex);

// --- Output (sound_output.cpp) ------------------------------------------------------

// Opens the default device, else OpenAL Soft's "No Output" device, and makes a source
// per slot. Leaves the system silent when neither is possible.
void openOutput(SystemRecord& system);
bool makeBuffer(const std::vector<int16_t>& samples, int channels, int sampleRate,
                ALuint* buffer);

// --- Voices (voice.cpp): one play of a sound on a slot, on either output ------------

enum class VoiceState { Idle, Playing, Paused };

void startVoice(SystemRecord& system, ChannelSlot& slot, SoundRecord& sound, bool paused);
void stopVoice(SystemRecord& system, ChannelSlot& slot);
void pauseVoice(SystemRecord& system, ChannelSlot& slot, bool paused);
void setVoiceVolume(SystemRecord& system, ChannelSlot& slot, float volume);
void setVoicePitch(SystemRecord& system, ChannelSlot& slot, float pitch);
VoiceState voiceState(SystemRecord& system, ChannelSlot& slot);

// --- Decoding (sound_decode.cpp) ----------------------------------------------------

struct DecodedSound {
  std::vector<int16_t> samples;  // interleaved, one or two channels
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = 0;
  std::string name;  // the title tag, else the file name without its folder
};

// Decodes the whole file into 16-bit samples; files with more than two channels keep
// their first two.
FMOD_RESULT decodeSoundFile(const char* path, DecodedSound* decoded);

}  // namespace sound
