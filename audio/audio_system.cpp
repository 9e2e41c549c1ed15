// The AudioSystem: start-up of all game sound and the few operations the frame driver
// and the keys use on it.
#include "audio/audio_system.h"

#include "platform/win32/win32.h"

#include <cstring>
#include <string>

AudioSystem* audioSystem = nullptr;

namespace {

constexpr int kChannelCount = 100;
constexpr float kMusicVolume = 0.6f;
constexpr float kAirStartVolume = 0.7f;
constexpr FMOD_MODE kAirMode = FMOD_LOOP_NORMAL | FMOD_2D | FMOD_HARDWARE;

FMOD::Sound* loadSound(AudioSystem* audio, const char* path, FMOD_MODE mode) {
  FMOD::Sound* sound = nullptr;
  audio->soundSystem->createSound(path, mode, nullptr, &sound);
  return sound;
}

// Starts a sound on any free channel; a sound that failed to load leaves no channel.
FMOD::Channel* playSound(AudioSystem* audio, FMOD::Sound* sound) {
  FMOD::Channel* channel = nullptr;
  if (sound != nullptr) audio->soundSystem->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
  return channel;
}

// Every .mp3 of the folder "music" that loads, in the order the search lists them.
void buildPlayList(AudioSystem* audio) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("music/*.mp3", &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // A string rather than a fixed buffer: the folder and any name the search returns
    // (up to MAX_PATH - 1 characters) must form a complete path.
    const size_t nameLength = strnlen(found.cFileName, MAX_PATH);
    const std::string path = "music/" + std::string(found.cFileName, nameLength);
    if (FMOD::Sound* title = loadSound(audio, path.c_str(), FMOD_DEFAULT)) {
      audio->playList.push_back(title);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace

void initAudioSystem() {
  audioSystem = new AudioSystem;
  createAudio(audioSystem);
}

void createAudio(AudioSystem* audio) {
  audio->currentTrackName[0] = '\0';
  audio->musicChannel = nullptr;
  audio->supersonicChannel = nullptr;
  if (FMOD_System_Create(&audio->soundSystem) != FMOD_OK || audio->soundSystem == nullptr) {
    audio->soundSystem = nullptr;
    return;  // no sound system at all: every operation finds empty sounds and channels
  }
  audio->soundSystem->init(kChannelCount, FMOD_INIT_NORMAL, nullptr);

  buildPlayList(audio);
  audio->nextTrackIndex = 0;
  if (!audio->playList.empty()) playNextTrack(audio);

  audio->airChannel = playSound(audio, loadSound(audio, "air.mp3", kAirMode));
  if (audio->airChannel != nullptr) audio->airChannel->setVolume(kAirStartVolume);

  audio->supersonicSound = loadSound(audio, "supersonic.wav", FMOD_DEFAULT);

  // The laser loops silently from the start; the fire key only turns its volume up.
  audio->laserSound = loadSound(audio, "laser.mp3", FMOD_LOOP_NORMAL);
  audio->laserChannel = playSound(audio, audio->laserSound);
  if (audio->laserChannel != nullptr) audio->laserChannel->setVolume(0.0f);
}

void playNextTrack(AudioSystem* audio) {
  if (audio == nullptr || audio->playList.empty()) return;
  if (audio->nextTrackIndex >= audio->playList.size()) audio->nextTrackIndex = 0;
  if (audio->musicChannel != nullptr) audio->musicChannel->stop();

  FMOD::Sound* title = audio->playList[audio->nextTrackIndex];
  title->getName(audio->currentTrackName, sizeof audio->currentTrackName);
  audio->musicChannel = playSound(audio, title);
  if (audio->musicChannel != nullptr) audio->musicChannel->setVolume(kMusicVolume);
  audio->nextTrackIndex += 1;
}

void toggleMusicPause() {
  if (audioSystem == nullptr || audioSystem->musicChannel == nullptr) return;
  bool paused = false;
  audioSystem->musicChannel->getPaused(&paused);
  audioSystem->musicChannel->setPaused(!paused);
}

void playSupersonicSound() {
  if (audioSystem == nullptr || audioSystem->supersonicSound == nullptr) return;
  if (audioSystem->supersonicChannel != nullptr) {
    bool playing = false;
    audioSystem->supersonicChannel->isPlaying(&playing);
    if (playing) return;
  }
  audioSystem->supersonicChannel = playSound(audioSystem, audioSystem->supersonicSound);
}

void setAirVolume(float volume) {
  if (audioSystem == nullptr || audioSystem->airChannel == nullptr) return;
  audioSystem->airChannel->setVolume(volume);
}
