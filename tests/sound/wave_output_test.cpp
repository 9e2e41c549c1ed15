// Listens to what the sound system plays: OpenAL Soft's wave output writes the mix to a
// file, which the test reads back while the sound plays.
#include "platform/sound/fmod.h"
#include "platform/sound/fmod_testing.h"
#include "tests/sound/tone_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The mix as written so far: the first channel of each frame, as -1..1.
struct Mix {
  int rate = 0;
  std::vector<float> frames;
};

uint32_t readLittle(const std::vector<char>& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The writer never finishes its header while the device is open, so the data chunk is
// taken to run to the end of what has reached the file.
Mix readMix(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  Mix mix;
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(&bytes[at], 4);
    const uint32_t size = readLittle(bytes, at + 4, 4);
    if (id == "fmt ") {
      channels = static_cast<int>(readLittle(bytes, at + 10, 2));
      mix.rate = static_cast<int>(readLittle(bytes, at + 12, 4));
      bits = static_cast<int>(readLittle(bytes, at + 22, 2));
    } else if (id == "data" && channels > 0) {
      const size_t frameBytes = static_cast<size_t>(channels * bits / 8);
      for (size_t f = at + 8; f + frameBytes <= bytes.size(); f += frameBytes) {
        if (bits == 32) {
          float value;
          std::memcpy(&value, &bytes[f], sizeof value);
          mix.frames.push_back(value);
        } else {
          mix.frames.push_back(static_cast<int16_t>(readLittle(bytes, f, 2)) / 32768.0f);
        }
      }
      break;
    }
    at += 8 + size + (size & 1u);
  }
  return mix;
}

float peak(const std::vector<float>& frames, size_t from, size_t to) {
  float most = 0.0f;
  for (size_t i = from; i < to && i < frames.size(); ++i) most = std::max(most, std::fabs(frames[i]));
  return most;
}

// The tone's frequency from its zero crossings, over the frames that carry sound.
double toneHertz(const Mix& mix, size_t from, size_t to) {
  while (from < to && std::fabs(mix.frames[from]) < 0.01f) ++from;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if ((mix.frames[i - 1] < 0.0f) != (mix.frames[i] < 0.0f)) ++crossings;
  }
  return to > from ? crossings / 2.0 / (static_cast<double>(to - from) / mix.rate) : 0.0;
}

class WaveOutputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = makeScratchFolder();
    wavePath = folder + "/mix.wav";
    const std::string config = folder + "/alsoft.conf";
    writeTextFile(config, "[general]\ndrivers=wave\n[wave]\nfile=" + wavePath + "\n");
    setenv("ALSOFT_CONF", config.c_str(), 1);
    chooseOpenAlDrivers("wave");
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    ASSERT_TRUE(playsThroughDeviceForTesting(system));
  }
  static void TearDownTestSuite() { removeScratchFolder(folder); }

  static FMOD::Sound* loopedTone(const char* name, const ToneFile& tone) {
    EXPECT_TRUE(writeToneFile(folder + "/" + name, tone));
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound((folder + "/" + name).c_str(), FMOD_LOOP_NORMAL, nullptr, &sound),
              FMOD_OK);
    return sound;
  }

  static std::string folder;
  static std::string wavePath;
  static FMOD::System* system;
};

std::string WaveOutputTest::folder;
std::string WaveOutputTest::wavePath;
FMOD::System* WaveOutputTest::system = nullptr;

TEST_F(WaveOutputTest, SilentAtVolumeZeroAndHeardAtFullVolume) {
  ToneFile tone;
  tone.mp3 = true;
  tone.seconds = 1.0;
  FMOD::Sound* sound = loopedTone("loop.mp3", tone);
  ASSERT_NE(sound, nullptr);
  FMOD::Channel* channel = nullptr;
  // Started paused so that not one block is mixed before the volume drops to zero.
  ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
  channel->setVolume(0.0f);
  channel->setPaused(false);
  std::this_thread::sleep_for(400ms);
  const size_t quietEnd = readMix(wavePath).frames.size();
  channel->setVolume(1.0f);
  std::this_thread::sleep_for(400ms);
  const Mix mix = readMix(wavePath);
  channel->stop();

  ASSERT_GT(quietEnd, 0u);
  ASSERT_GT(mix.frames.size(), quietEnd);
  EXPECT_LT(peak(mix.frames, 0, quietEnd), 1e-3f);
  EXPECT_GT(peak(mix.frames, quietEnd, mix.frames.size()), 0.2f);
}

TEST_F(WaveOutputTest, FrequencyShiftsThePitch) {
  ToneFile tone;
  tone.hertz = 500.0;
  tone.sampleRate = 8000;
  tone.seconds = 1.0;
  FMOD::Sound* sound = loopedTone("pitch.wav", tone);
  ASSERT_NE(sound, nullptr);
  FMOD::Channel* channel = nullptr;
  ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
  struct Case {
    float hertz;  // 0: left at the sound's own rate
    double expected;
  };
  for (const Case& c : {Case{0.0f, 500.0}, Case{16000.0f, 1000.0}, Case{4000.0f, 250.0}}) {
    SCOPED_TRACE(c.hertz);
    if (c.hertz > 0.0f) channel->setFrequency(c.hertz);
    // Let what was mixed before the change reach the file, then listen.
    std::this_thread::sleep_for(100ms);
    const size_t from = readMix(wavePath).frames.size();
    std::this_thread::sleep_for(300ms);
    const Mix mix = readMix(wavePath);
    EXPECT_NEAR(toneHertz(mix, from, mix.frames.size()), c.expected, c.expected * 0.1);
  }
  channel->stop();
}

}  // namespace
