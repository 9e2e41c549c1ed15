// One play of a sound on a channel slot, either on an OpenAL source or, with no output,
// on the silent clock: position advances with wall-clock time times the pitch, so that a
// silent channel ends when its sound would have.
#include "platform/sound/sound_engine.h"

namespace sound {
namespace {

double silentPosition(const SilentVoice& voice, Clock::time_point now) {
  if (voice.paused) return voice.positionSeconds;
  const double elapsed = std::chrono::duration<double>(now - voice.resumedAt).count();
  return voice.positionSeconds + elapsed * voice.pitch;
}

// Folds the time played so far into the position, so a new pitch or pause applies from now.
void settle(SilentVoice& voice) {
  const Clock::time_point now = Clock::now();
  voice.positionSeconds = silentPosition(voice, now);
  voice.resumedAt = now;
}

}  // namespace

void startVoice(SystemRecord& system, ChannelSlot& slot, SoundRecord& sound, bool paused) {
  slot.sound = &sound;
  slot.volume = 1.0f;
  slot.frequency = static_cast<float>(sound.sampleRate);
  if (system.silent()) {
    slot.silent = SilentVoice{true, paused, 0.0, Clock::now(), 1.0f};
    return;
  }
  useContext(system);
  alSourceStop(slot.source);
  alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(sound.buffer));
  alSourcei(slot.source, AL_LOOPING, sound.looping ? AL_TRUE : AL_FALSE);
  alSourcef(slot.source, AL_GAIN, 1.0f);
  alSourcef(slot.source, AL_PITCH, 1.0f);
  alSourcePlay(slot.source);
  if (paused) alSourcePause(slot.source);
  checkAl("starting a source (alSourcePlay)");
}

void stopVoice(SystemRecord& system, ChannelSlot& slot) {
  if (system.silent()) {
    slot.silent.active = false;
    return;
  }
  useContext(system);
  alSourceStop(slot.source);
  checkAl("alSourceStop");
}

void pauseVoice(SystemRecord& system, ChannelSlot& slot, bool paused) {
  if (system.silent()) {
    settle(slot.silent);
    slot.silent.paused = paused;
    return;
  }
  useContext(system);
  if (paused) {
    alSourcePause(slot.source);
  } else if (voiceState(system, slot) == VoiceState::Paused) {
    // Only a paused source may be played again: playing a playing one rewinds it.
    alSourcePlay(slot.source);
  }
  checkAl(paused ? "alSourcePause" : "alSourcePlay (resume)");
}

void setVoiceVolume(SystemRecord& system, ChannelSlot& slot, float volume) {
  slot.volume = volume;
  if (system.silent()) return;
  useContext(system);
  alSourcef(slot.source, AL_GAIN, volume);
  checkAl("alSourcef(AL_GAIN)");
}

void setVoicePitch(SystemRecord& system, ChannelSlot& slot, float pitch) {
  if (system.silent()) {
    settle(slot.silent);
    slot.silent.pitch = pitch;
    return;
  }
  useContext(system);
  alSourcef(slot.source, AL_PITCH, pitch);
  checkAl("alSourcef(AL_PITCH)");
}

VoiceState voiceState(SystemRecord& system, ChannelSlot& slot) {
  if (slot.sound == nullptr) return VoiceState::Idle;
  if (system.silent()) {
    SilentVoice& voice = slot.silent;
    if (!voice.active) return VoiceState::Idle;
    if (!slot.sound->looping && silentPosition(voice, Clock::now()) >= slot.sound->seconds()) {
      voice.active = false;
      return VoiceState::Idle;
    }
    return voice.paused ? VoiceState::Paused : VoiceState::Playing;
  }
  useContext(system);
  ALint state = AL_STOPPED;
  alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
  if (!checkAl("alGetSourcei(AL_SOURCE_STATE)")) return VoiceState::Idle;
  if (state == AL_PLAYING) return VoiceState::Playing;
  if (state == AL_PAUSED) return VoiceState::Paused;
  return VoiceState::Idle;
}

}  // namespace sound
