// The generated sounds decode (libsndfile, as the sound stand-in reads them), last as long
// as they should, loop without a click, and the music titles carry their title tags.
#include <sndfile.h>

#include <fstream>
#include <iterator>

#include "data_test_support.h"
#include "tools/sounds.h"

namespace {

// Builds every sound once per test program in its own temporary directory. The string is never
// freed, so the exit handler can still read the path and remove the directory.
const std::string& generatedSounds() {
  static const std::string* directory = [] {
    auto* d = new std::string(makeTempDirectory("sounds"));
    EXPECT_TRUE(generateSounds(*d));
    std::atexit([] { removeDirectory(generatedSounds()); });
    return d;
  }();
  return *directory;
}

// Holds the interleaved samples of every channel; seconds() divides their count by the rate, so it
// is the duration only for mono. An unopened file leaves the rate at 0, and seconds() then gives
// 0.
struct Decoded {
  int sampleRate = 0, channels = 0;
  std::vector<float> samples;
  double seconds() const { return sampleRate ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// On a file libsndfile cannot open, returns an empty Decoded with rate and channels 0.
Decoded decode(const std::string& path) {
  Decoded out;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return out;
  out.sampleRate = info.samplerate, out.channels = info.channels;
  out.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  // Shrinks the buffer to the count sf_read_float actually read, which may fall short of frames
  // times channels.
  out.samples.resize(static_cast<size_t>(sf_read_float(file, out.samples.data(), out.samples.size())));
  sf_close(file);
  return out;
}

// Reads the whole file as raw bytes, giving an empty string if it cannot be opened.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Peak absolute sample value, 0 for an empty buffer.
float largest(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// Each file is checked against the PCM synthesised for it: mono, the same rate, a peak above 0.2,
// and a length within 1152 samples of the source.
TEST(Sounds, EffectsDecodeWithTheirLengths) {
  struct Case {
    const char* file;
    Pcm source;
  };
  for (const Case& c : {Case{"air.mp3", synthAirLoop()}, Case{"laser.mp3", synthLaserLoop()},
                        Case{"supersonic.wav", synthSupersonicBoom()}}) {
    Decoded sound = decode(generatedSounds() + "/" + c.file);
    ASSERT_EQ(sound.channels, 1) << c.file;
    EXPECT_EQ(sound.sampleRate, c.source.sampleRate) << c.file;
    EXPECT_GT(largest(sound.samples), 0.2f) << c.file << " is silent";
    // The MP3s' info frame lets the decoder drop LAME's delay and padding.
    EXPECT_NEAR(static_cast<double>(sound.samples.size()), static_cast<double>(c.source.samples.size()), 1152.0)
        << c.file;
  }
}

// A loop is seamless when the step from its last sample to its first is no larger than the
// steps inside it.
TEST(Sounds, LoopsRunIntoTheirOwnStart) {
  for (const Pcm& loop : {synthAirLoop(), synthLaserLoop()}) {
    const std::vector<float>& s = loop.samples;
    double largestStep = 0.0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, static_cast<double>(std::fabs(s[i] - s[i - 1])));
    // The wrap-around step must be no larger than the biggest step inside the loop, and under a
    // fifth of the peak (below 0.2 for a peak of 1.0).
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    EXPECT_LT(std::fabs(s.front() - s.back()), 0.2 * largest(s));
  }
}

// Every listed title must decode to between 60 and 120 seconds, start with an ID3 tag, and carry
// its title within 64 bytes after the first TIT2 frame id.
TEST(Sounds, MusicFolderHoldsTitledTracksOfOneToTwoMinutes) {
  int count = 0;
  const MusicTitle* titles = musicTitles(&count);
  ASSERT_GE(count, 3);
  for (int i = 0; i < count; ++i) {
    std::string path = generatedSounds() + "/music/" + titles[i].fileName;
    Decoded track = decode(path);
    EXPECT_GE(track.seconds(), 60.0) << path;
    EXPECT_LE(track.seconds(), 120.0) << path;
    EXPECT_GT(largest(track.samples), 0.2f) << path;
    std::string bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_EQ(bytes.substr(0, 3), "ID3") << path;
    size_t frame = bytes.find("TIT2");
    ASSERT_NE(frame, std::string::npos) << path;
    EXPECT_NE(bytes.find(titles[i].title, frame), std::string::npos) << path;
    EXPECT_LT(bytes.find(titles[i].title, frame), 64u + frame);
  }
}

// An empty PCM buffer makes writeMp3 fail, and both writers fail on a folder that does not exist.
TEST(Sounds, EncodingNothingFails) {
  std::string dir = makeTempDirectory("empty");
  EXPECT_FALSE(writeMp3(dir + "/empty.mp3", Pcm{44100, {}}, 64, "x"));
  EXPECT_FALSE(writeMp3("/nonexistent-folder/x.mp3", synthLaserLoop(), 64, ""));
  EXPECT_FALSE(writeWav("/nonexistent-folder/x.wav", synthSupersonicBoom()));
  removeDirectory(dir);
}

}  // namespace
