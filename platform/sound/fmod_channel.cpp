// FMOD::Channel over encoded handles. A handle is no object: its bits name the system,
// the slot and the slot's generation at the time of the play, so a handle kept after
// its play ended, or after the slot was reused, is recognised and names nothing.
#include "platform/sound/sound_engine.h"
#include "platform/sound/fmod_testing.h"

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

// Handle bits: generation (32) | system index (24) | slot index + 1 (8). The low byte
// is never 0 for a real handle, so a null handle names no slot.
static_assert(sizeof(uintptr_t) >= 8, "channel handles need 64-bit pointers");
constexpr int kSystemShift = 8;
constexpr int kGenerationShift = 32;

struct LivePlay {
  SystemRecord* system = nullptr;
  ChannelSlot* slot = nullptr;
  VoiceState state = VoiceState::Idle;
};

// Finds the play a handle names, if it is still going (playing or paused).
bool resolve(const FMOD::Channel* handle, LivePlay* play) {
  const auto bits = reinterpret_cast<uintptr_t>(handle);
  const uint32_t slotNumber = static_cast<uint32_t>(bits & 0xFFu);
  if (slotNumber == 0) return false;
  SystemRecord* system = systemAt(static_cast<uint32_t>((bits >> kSystemShift) & 0xFFFFFFu));
  if (system == nullptr || slotNumber > system->slots.size()) return false;
  ChannelSlot& slot = system->slots[slotNumber - 1];
  if (slot.generation != static_cast<uint32_t>(bits >> kGenerationShift)) return false;
  const VoiceState state = voiceState(*system, slot);
  if (state == VoiceState::Idle) return false;
  *play = LivePlay{system, &slot, state};
  return true;
}

}  // namespace

FMOD::Channel* channelHandle(const SystemRecord& system, int slotIndex) {
  const uintptr_t generation = system.slots[static_cast<size_t>(slotIndex)].generation;
  const uintptr_t bits = (generation << kGenerationShift) |
                         (uintptr_t{system.index} << kSystemShift) |
                         static_cast<uintptr_t>(slotIndex + 1);
  return reinterpret_cast<FMOD::Channel*>(bits);
}

}  // namespace sound

using sound::LivePlay;

FMOD_RESULT FMOD::Channel::setVolume(float volume) {
  if (std::isnan(volume)) return FMOD_ERR_INVALID_PARAM;
  LivePlay play;
  if (!sound::resolve(this, &play)) return FMOD_ERR_INVALID_HANDLE;
  sound::setVoiceVolume(*play.system, *play.slot, std::clamp(volume, 0.0f, 1.0f));
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setFrequency(float hertz) {
  if (std::isnan(hertz)) return FMOD_ERR_INVALID_PARAM;
  LivePlay play;
  if (!sound::resolve(this, &play)) return FMOD_ERR_INVALID_HANDLE;
  const float rate = std::max(hertz, 0.0f);
  play.slot->frequency = rate;
  const float pitch = rate / static_cast<float>(play.slot->sound->sampleRate);
  sound::setVoicePitch(*play.system, *play.slot, std::min(pitch, sound::kMaxPitch));
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::isPlaying(bool* playing) {
  if (playing == nullptr) return FMOD_ERR_INVALID_PARAM;
  LivePlay play;
  *playing = sound::resolve(this, &play);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::stop() {
  LivePlay play;
  if (!sound::resolve(this, &play)) return FMOD_ERR_INVALID_HANDLE;
  sound::stopVoice(*play.system, *play.slot);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPaused(bool* paused) {
  if (paused == nullptr) return FMOD_ERR_INVALID_PARAM;
  LivePlay play;
  const bool live = sound::resolve(this, &play);
  *paused = live && play.state == sound::VoiceState::Paused;
  return live ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT FMOD::Channel::setPaused(bool paused) {
  LivePlay play;
  if (!sound::resolve(this, &play)) return FMOD_ERR_INVALID_HANDLE;
  sound::pauseVoice(*play.system, *play.slot, paused);
  return FMOD_OK;
}

bool inspectChannelForTesting(FMOD::Channel* channel, ChannelInspection* state) {
  LivePlay play;
  if (state == nullptr || !sound::resolve(channel, &play)) return false;
  state->paused = play.state == sound::VoiceState::Paused;
  state->looping = play.slot->sound->looping;
  state->volume = play.slot->volume;
  state->frequency = play.slot->frequency;
  state->sound = play.slot->sound;
  return true;
}
