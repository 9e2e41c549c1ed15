// Whole-file decoding with libsndfile into 16-bit samples for one OpenAL buffer.
#include "platform/sound/sound_engine.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace sound {
namespace {

constexpr sf_count_t kChunkFrames = 4096;
// One OpenAL buffer takes at most INT_MAX bytes.
constexpr int64_t kMaxSamples = INT_MAX / static_cast<int64_t>(sizeof(int16_t));

struct FileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

int16_t toPcm16(float value) {
  // Decoded MP3 overshoots full scale now and then; clamp instead of wrapping around.
  if (!(value > -1.0f)) return -32767;  // also catches NaN
  if (value >= 1.0f) return 32767;
  return static_cast<int16_t>(std::lround(value * 32767.0f));
}

// Reads every frame, keeping the first `kept` of `channels` channels of each.
bool readAllFrames(SNDFILE* file, int channels, int kept, std::vector<int16_t>* samples) {
  std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(file, chunk.data(), kChunkFrames);
    if (got <= 0) break;
    if (static_cast<int64_t>(samples->size()) + got * kept > kMaxSamples) return false;
    for (sf_count_t frame = 0; frame < got; ++frame) {
      for (int c = 0; c < kept; ++c) samples->push_back(toPcm16(chunk[frame * channels + c]));
    }
  }
  return true;
}

std::string baseName(const char* path) {
  const std::string full(path);
  const size_t slash = full.find_last_of("/\\");
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

}  // namespace

FMOD_RESULT decodeSoundFile(const char* path, DecodedSound* decoded) {
  struct stat info {};
  if (stat(path, &info) != 0) return FMOD_ERR_FILE_NOTFOUND;
  if (!S_ISREG(info.st_mode)) return FMOD_ERR_FILE_BAD;

  SF_INFO format{};
  std::unique_ptr<SNDFILE, FileCloser> file(sf_open(path, SFM_READ, &format));
  if (!file) return FMOD_ERR_FORMAT;
  if (format.channels < 1 || format.samplerate < 1) return FMOD_ERR_FILE_BAD;

  const int kept = std::min(format.channels, 2);
  std::vector<int16_t> samples;
  if (!readAllFrames(file.get(), format.channels, kept, &samples)) return FMOD_ERR_MEMORY;
  // A truncated file keeps what could be decoded; one with nothing in it is no sound.
  if (samples.empty()) return FMOD_ERR_FILE_BAD;

  const char* title = sf_get_string(file.get(), SF_STR_TITLE);
  decoded->name = title != nullptr && title[0] != '\0' ? title : baseName(path);
  decoded->samples = std::move(samples);
  decoded->channels = kept;
  decoded->sampleRate = format.samplerate;
  decoded->frames = static_cast<int64_t>(decoded->samples.size()) / kept;
  return FMOD_OK;
}

}  // namespace sound
