// The sound library interface the game is written against: a system that decodes whole
// sound files and plays them on a fixed pool of channels, rebuilt over OpenAL Soft and
// libsndfile. Only the operations the game calls exist. Main thread only.
//
// With no sound device the system still works: it plays into OpenAL's null output when
// that is configured, or else silently, keeping time by the wall clock so that channels
// still end when their sound would have ended.
#pragma once

typedef enum {
  FMOD_OK = 0,
  FMOD_ERR_CHANNEL_ALLOC,   // every channel is busy
  FMOD_ERR_FILE_BAD,        // the file opened but holds no playable sound
  FMOD_ERR_FILE_NOTFOUND,
  FMOD_ERR_FORMAT,          // not a sound format the decoder knows
  FMOD_ERR_INITIALIZED,     // init called twice
  FMOD_ERR_INVALID_HANDLE,  // the channel has ended, was stopped or reused, or never was
  FMOD_ERR_INVALID_PARAM,
  FMOD_ERR_MEMORY,
  FMOD_ERR_UNINITIALIZED    // init not called yet
} FMOD_RESULT;

typedef unsigned int FMOD_MODE;
#define FMOD_DEFAULT 0x00000000u
#define FMOD_LOOP_NORMAL 0x00000002u
#define FMOD_2D 0x00000008u        // every sound plays unpositioned; accepted for the game's sake
#define FMOD_HARDWARE 0x00000020u  // mixing is always OpenAL's; accepted for the game's sake

typedef unsigned int FMOD_INITFLAGS;
#define FMOD_INIT_NORMAL 0x00000000u

typedef int FMOD_CHANNELINDEX;
#define FMOD_CHANNEL_FREE (-1)

// Extended creation info is not supported; createSound accepts only null.
struct FMOD_CREATESOUNDEXINFO;

namespace FMOD {

class Channel;

// A whole decoded sound file. Sounds live as long as their system.
class Sound {
 public:
  // The title tag of the file when it has one, else the file name without its folder.
  // Writes at most namelen - 1 characters and a NUL.
  FMOD_RESULT getName(char* name, int namelen);

 protected:
  Sound() = default;
};

// A channel handle names one play of a sound. It stays safe to use after the play has
// ended and after its channel was reused: it then names nothing, isPlaying reports false
// and every other call does nothing and returns FMOD_ERR_INVALID_HANDLE. A null handle
// behaves the same.
class Channel {
 public:
  FMOD_RESULT setVolume(float volume);    // 0 silent .. 1 full; clamped to that range
  FMOD_RESULT setFrequency(float hertz);  // playback rate; the sound's own rate is normal speed
  FMOD_RESULT isPlaying(bool* playing);   // true while playing or paused
  FMOD_RESULT stop();
  FMOD_RESULT getPaused(bool* paused);
  FMOD_RESULT setPaused(bool paused);

  Channel() = delete;  // handles are made by System::playSound only
};

class System {
 public:
  // Opens the output and makes maxChannels channels (1 to 255). flags and driverData
  // are not used.
  FMOD_RESULT init(int maxChannels, FMOD_INITFLAGS flags, void* driverData);
  // Decodes the whole file now (WAV, MP3 and whatever else libsndfile reads). Only
  // FMOD_LOOP_NORMAL changes anything: channels of the sound loop. On failure *sound
  // is null.
  FMOD_RESULT createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info,
                          Sound** sound);
  // Starts the sound from its beginning on a free channel (channelIndex must be
  // FMOD_CHANNEL_FREE), at full volume and the sound's own rate. On failure *channel is
  // null.
  FMOD_RESULT playSound(FMOD_CHANNELINDEX channelIndex, Sound* sound, bool paused,
                        Channel** channel);

 protected:
  System() = default;
};

}  // namespace FMOD

// Creates a system; it is never released.
FMOD_RESULT FMOD_System_Create(FMOD::System** system);
