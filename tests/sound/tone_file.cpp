/*
 * Makes sine-tone sound files with libsndfile and handles the scratch folders and OpenAL driver
 * choice for the sound tests. writeToneFile fills one interleaved float buffer, with the same
 * sample on every channel of a frame, and writes it in a single call.
 */
#include "tests/sound/tone_file.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

bool writeToneFile(const std::string& path, const ToneFile& tone) {
  SF_INFO info{};
  info.samplerate = tone.sampleRate;
  info.channels = tone.channels;
  info.format = tone.mp3 ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
                         : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  if (!tone.title.empty()) sf_set_string(file, SF_STR_TITLE, tone.title.c_str());
  // Truncates the frame count: 0.15 s at 22050 Hz is 3307.5, so 3307 frames; 0 s writes none,
  // which still counts as success.
  const auto frames = static_cast<size_t>(tone.seconds * tone.sampleRate);
  std::vector<float> samples(frames * static_cast<size_t>(tone.channels));
  // The phase step per frame: 440 Hz at 22050 Hz is about 0.125 radians.
  const double step = 2.0 * M_PI * tone.hertz / tone.sampleRate;
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < tone.channels; ++c) {
      samples[i * tone.channels + c] = static_cast<float>(tone.amplitude * std::sin(step * i));
    }
  }
  const sf_count_t written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
  return written == static_cast<sf_count_t>(frames);
}

void writeTextFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string makeScratchFolder() {
  char pattern[] = "/tmp/vx_sound_XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? std::string(made) : std::string();
}

void removeScratchFolder(const std::string& folder) {
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

void chooseOpenAlDrivers(const char* drivers) { setenv("ALSOFT_DRIVERS", drivers, 1); }
