// The game's sound: the music play-list from the folder "music", the looping air sound
// whose pitch follows the glider, the laser loop heard while firing, and the one-shot
// supersonic sound. Created once at start-up and never released. Main thread only.
#pragma once

#include "platform/sound/fmod.h"

#include <cstdint>
#include <vector>

struct AudioSystem {
  FMOD::System* soundSystem = nullptr;      // 100 channels
  FMOD::Channel* musicChannel = nullptr;    // current title; null until the first plays
  FMOD::Channel* airChannel = nullptr;      // looping "air.mp3"; null if it failed to load
  std::vector<FMOD::Sound*> playList;       // titles in directory order, all loaded
  FMOD::Sound* supersonicSound = nullptr;   // "supersonic.wav"
  FMOD::Channel* supersonicChannel = nullptr;  // last supersonic play; null until the first
  FMOD::Sound* laserSound = nullptr;        // "laser.mp3", looping
  FMOD::Channel* laserChannel = nullptr;    // laser loop, playing (at volume 0) from start-up
  uint32_t nextTrackIndex = 0;              // play-list entry of the next playNextTrack; at
                                            // most playList.size(), wrapped to 0 before use
  char currentTrackName[256] = {};          // title playing, NUL-terminated; empty until then
};

// Set by initAudioSystem at start-up; read by the frame driver, the keys and the HUD.
extern AudioSystem* audioSystem;

// Creates the AudioSystem with createAudio and stores it in audioSystem. Sound files are
// read from the working directory; missing ones leave their sound or channel null.
void initAudioSystem();

// Fills a new record: the sound system, the play-list (whose first title starts at once),
// the air loop at volume 0.7, the supersonic sound and the silent laser loop.
void createAudio(AudioSystem* audio);

// Stops the current title and plays the next, after the last the first again; sets
// currentTrackName. Does nothing when the play-list is empty.
void playNextTrack(AudioSystem* audio);

// Pauses or resumes the music of audioSystem; nothing when no title has played.
void toggleMusicPause();

// Plays the supersonic sound of audioSystem unless its last play is still going.
void playSupersonicSound();

// Sets the volume of audioSystem's air channel, 0 to 1; the camera keys pass 1.0 or 0.6.
void setAirVolume(float volume);
