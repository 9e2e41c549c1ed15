// FMOD_System_Create, FMOD::System and FMOD::Sound: the registry of systems, sound
// creation and starting a sound on a free channel.
#include "platform/sound/sound_engine.h"
#include "platform/sound/fmod_testing.h"

#include <algorithm>
#include <cstring>

namespace sound {
namespace {

constexpr size_t kMaxSystems = size_t{1} << 24;  // the system index fills 24 handle bits

// Every system ever created, by index. Systems are never released, so a channel handle
// can always look up the system it came from. Main thread only.
std::vector<std::unique_ptr<SystemRecord>>& registry() {
  // Allocated once and never deleted, so systems and their sounds stay valid until process exit,
  // even during static destruction elsewhere.
  static auto* systems = new std::vector<std::unique_ptr<SystemRecord>>;
  return *systems;
}

// Valid only because every FMOD::System handed out is a SystemRecord made by FMOD_System_Create.
SystemRecord& record(FMOD::System* system) { return *static_cast<SystemRecord*>(system); }

// Returns the lowest idle slot, or -1 when all are busy. Asking voiceState also retires silent
// voices whose sound has run out, so that their slots count as free.
int freeSlot(SystemRecord& system) {
  for (size_t i = 0; i < system.slots.size(); ++i) {
    if (voiceState(system, system.slots[i]) == VoiceState::Idle) return static_cast<int>(i);
  }
  return -1;
}

// The name is moved out of `decoded`. A silent system makes no buffer, so `buffer` stays 0.
// Otherwise the context is made current first, since the buffer is created in whatever context is
// current. A null result means only that makeBuffer failed.
std::unique_ptr<SoundRecord> makeSound(SystemRecord& system, DecodedSound& decoded,
                                       FMOD_MODE mode) {
  auto sound = std::make_unique<SoundRecord>();
  sound->owner = &system;
  sound->name = std::move(decoded.name);
  sound->looping = (mode & FMOD_LOOP_NORMAL) != 0;
  sound->sampleRate = decoded.sampleRate;
  sound->frames = decoded.frames;
  if (!system.silent()) {
    useContext(system);
    if (!makeBuffer(decoded.samples, decoded.channels, decoded.sampleRate, &sound->buffer)) {
      return nullptr;
    }
  }
  return sound;
}

}  // namespace

// The bounds check makes a handle carrying an unknown system index resolve to null.
SystemRecord* systemAt(uint32_t index) {
  auto& systems = registry();
  return index < systems.size() ? systems[index].get() : nullptr;
}

void useContext(SystemRecord& system) {
  if (system.context != nullptr && alcGetCurrentContext() != system.context) {
    alcMakeContextCurrent(system.context);
  }
}

}  // namespace sound

using sound::SoundRecord;
using sound::SystemRecord;

// A new system's index is its position before the push: the third one created gets 2. Once
// kMaxSystems exist, creation fails with FMOD_ERR_MEMORY.
FMOD_RESULT FMOD_System_Create(FMOD::System** system) {
  if (system == nullptr) return FMOD_ERR_INVALID_PARAM;
  *system = nullptr;
  auto& systems = sound::registry();
  if (systems.size() >= sound::kMaxSystems) return FMOD_ERR_MEMORY;
  auto created = std::make_unique<SystemRecord>();
  created->index = static_cast<uint32_t>(systems.size());
  *system = created.get();
  systems.push_back(std::move(created));
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::init(int maxChannels, FMOD_INITFLAGS, void*) {
  SystemRecord& system = sound::record(this);
  if (system.initialised) return FMOD_ERR_INITIALIZED;
  if (maxChannels < 1 || maxChannels > sound::kMaxChannels) return FMOD_ERR_INVALID_PARAM;
  // Slots must exist before openOutput, which makes one OpenAL source per slot. init succeeds even
  // when the output falls back to silent.
  system.slots.resize(static_cast<size_t>(maxChannels));
  sound::openOutput(system);
  system.initialised = true;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::createSound(const char* name, FMOD_MODE mode,
                                      FMOD_CREATESOUNDEXINFO* info, Sound** created) {
  // *created is nulled before the other checks, so every failure leaves it null.
  if (created == nullptr) return FMOD_ERR_INVALID_PARAM;
  *created = nullptr;
  if (name == nullptr || info != nullptr) return FMOD_ERR_INVALID_PARAM;
  SystemRecord& system = sound::record(this);
  if (!system.initialised) return FMOD_ERR_UNINITIALIZED;

  sound::DecodedSound decoded;
  const FMOD_RESULT result = sound::decodeSoundFile(name, &decoded);
  if (result != FMOD_OK) return result;
  std::unique_ptr<SoundRecord> made = sound::makeSound(system, decoded, mode);
  if (!made) return FMOD_ERR_MEMORY;
  *created = made.get();
  system.sounds.push_back(std::move(made));
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::playSound(FMOD_CHANNELINDEX channelIndex, Sound* played, bool paused,
                                    Channel** channel) {
  if (channel != nullptr) *channel = nullptr;
  SystemRecord& system = sound::record(this);
  if (!system.initialised) return FMOD_ERR_UNINITIALIZED;
  if (channelIndex != FMOD_CHANNEL_FREE || played == nullptr) return FMOD_ERR_INVALID_PARAM;
  auto& sound = *static_cast<SoundRecord*>(played);
  // A sound's buffer lives in its own system's context, so it may only play on that system.
  if (sound.owner != &system) return FMOD_ERR_INVALID_PARAM;

  const int slotIndex = sound::freeSlot(system);
  if (slotIndex < 0) return FMOD_ERR_CHANNEL_ALLOC;
  sound::ChannelSlot& slot = system.slots[static_cast<size_t>(slotIndex)];
  // Generation 0 is reserved for "never used", so no handle can name a fresh slot.
  slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
  sound::startVoice(system, slot, sound, paused);
  // The handle is built after the generation bump, so it carries the new value and handles from
  // earlier plays of the slot no longer match.
  if (channel != nullptr) *channel = sound::channelHandle(system, slotIndex);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getName(char* name, int namelen) {
  if (name == nullptr || namelen < 1) return FMOD_ERR_INVALID_PARAM;
  const std::string& full = static_cast<SoundRecord*>(this)->name;
  // Truncates to namelen - 1 characters: a namelen of 5 with the name "engine" gives "engi" and a
  // NUL, and a namelen of 1 gives an empty string.
  const size_t length = std::min(full.size(), static_cast<size_t>(namelen - 1));
  std::memcpy(name, full.data(), length);
  name[length] = '\0';
  return FMOD_OK;
}

bool playsThroughDeviceForTesting(FMOD::System* system) {
  return system != nullptr && !sound::record(system).silent();
}
