// The keys that reach the sound: the fire key turns the laser loop up and down, the
// camera keys set the air volume, 0 skips to the next title and 9 pauses the music; the
// heads-up display shows the title. Runs on the silent sound output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/hud.h"
#include "audio/audio_system.h"
#include "platform/sound/fmod_testing.h"
#include "tests/app/game_flow_fixture.h"

namespace {

// A second of silence as a 16-bit mono WAV file.
void writeSilentWav(const std::string& path) {
  // At 8000 mono 16-bit samples a second, 8000 samples make one second and 16000 data bytes; the
  // RIFF size written below is 36 + 16000 = 16036, which counts the header bytes after that size
  // field plus the data.
  const uint32_t rate = 8000, samples = 8000, dataBytes = samples * 2;
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  // The format chunk: its size 16, PCM format 1, one channel, the rate, bytes per second (rate x
  // 2), bytes per sample frame 2 and 16 bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  // Every sample is zero, so the file is silent.
  for (uint32_t i = 0; i < samples; ++i) u16(0);
  std::fclose(f);
}

class SoundKeysTest : public GameFlowTest {
 protected:
  static void SetUpTestSuite() {
    // Asks OpenAL Soft for no output driver; it has to be set before the first sound system in the
    // suite is created.
    setenv("ALSOFT_DRIVERS", "none", 1);
    // mkdtemp rewrites the six X characters in place, so the template must be a writable array
    // rather than a string literal.
    char dir[] = "/tmp/vx_sound_keys_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder_ = dir;
    // Both files are made once for the suite; each test loads them again into its own sound
    // system.
    writeSilentWav(folder_ + "/first.wav");
    writeSilentWav(folder_ + "/second.wav");
  }
  static void TearDownTestSuite() {
    std::remove((folder_ + "/first.wav").c_str());
    std::remove((folder_ + "/second.wav").c_str());
    // The folder goes last, as remove deletes a directory only once it is empty.
    std::remove(folder_.c_str());
  }

  void SetUp() override {
    GameFlowTest::SetUp();
    // Each test starts with the menu hidden and the game running; the cases that need the menu
    // turn it on themselves.
    menu->visible = false;
    paused = false;
    // A fresh record for each test, so play-list position, channels and the current title never
    // carry over between tests.
    audio_ = AudioSystem{};
    ASSERT_EQ(FMOD_System_Create(&audio_.soundSystem), FMOD_OK);
    audio_.soundSystem->init(100, FMOD_INIT_NORMAL, nullptr);
    // Two titles, so that the next-title key lands on a title whose name differs from the first.
    for (const char* name : {"first.wav", "second.wav"}) {
      FMOD::Sound* sound = nullptr;
      audio_.soundSystem->createSound((folder_ + "/" + name).c_str(), FMOD_DEFAULT, nullptr,
                                      &sound);
      ASSERT_NE(sound, nullptr);
      audio_.playList.push_back(sound);
    }
    // The laser loop starts muted, which is the state a release of the fire key returns it to.
    audio_.laserChannel = loop();
    audio_.laserChannel->setVolume(0.0f);
    audio_.airChannel = loop();
    // The key handlers reach the sound through this global; TearDown clears it before the base
    // teardown, since audio_ belongs to the fixture.
    audioSystem = &audio_;
  }
  void TearDown() override {
    audioSystem = nullptr;
    GameFlowTest::TearDown();
  }

  // Each call loads first.wav again as a looping sound and starts it unpaused on any free channel,
  // so the air and laser loops each get a channel of their own.
  FMOD::Channel* loop() {
    FMOD::Sound* sound = nullptr;
    audio_.soundSystem->createSound((folder_ + "/first.wav").c_str(), FMOD_LOOP_NORMAL, nullptr,
                                    &sound);
    FMOD::Channel* channel = nullptr;
    audio_.soundSystem->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    return channel;
  }

  // A failed inspection is reported as a test failure, but the default-built state is still
  // returned.
  static ChannelInspection inspect(FMOD::Channel* channel) {
    ChannelInspection state;
    EXPECT_TRUE(inspectChannelForTesting(channel, &state));
    return state;
  }

  static std::string folder_;
  AudioSystem audio_;
};

std::string SoundKeysTest::folder_;

TEST_F(SoundKeysTest, FireKeyMakesTheLaserLoopAudibleWhileHeld) {
  onKeyDown(' ', 0, 0);
  // Space acts on both key down and key up: down sets the laser loop's volume to 1 and up sets it
  // back to 0.
  EXPECT_EQ(inspect(audio_.laserChannel).volume, 1.0f);
  onKeyUp(' ', 0, 0);
  EXPECT_EQ(inspect(audio_.laserChannel).volume, 0.0f);

  menu->visible = true;
  onKeyDown(' ', 0, 0);
  EXPECT_EQ(inspect(audio_.laserChannel).volume, 0.0f) << "the menu takes the key";
  menu->visible = false;
  onKeyDown(' ', 0, 0);
  // Pressed with the menu hidden and released under it, the release is ignored, so the loop stays
  // loud.
  menu->visible = true;
  onKeyUp(' ', 0, 0);
  EXPECT_EQ(inspect(audio_.laserChannel).volume, 1.0f)
      << "released under the menu: audible until space is next released without it";
  menu->visible = false;
  onKeyUp(' ', 0, 0);
  EXPECT_EQ(inspect(audio_.laserChannel).volume, 0.0f);
}

TEST_F(SoundKeysTest, CameraKeysSetTheAirVolume) {
  const struct {
    unsigned char key;
    float volume;
  } cases[] = {{'3', 0.6f}, {'1', 1.0f}, {'4', 0.6f}, {'2', 1.0f}, {'5', 0.6f}};
  for (const auto& c : cases) {
    // The camera keys act on key up; the alternating order shows that each key sets its volume
    // outright rather than stepping it.
    onKeyUp(c.key, 0, 0);
    EXPECT_FLOAT_EQ(inspect(audio_.airChannel).volume, c.volume) << c.key;
  }
}

TEST_F(SoundKeysTest, NextTitleAndMusicPauseKeysAndTheTitleOnTheDisplay) {
  // The fixture's record starts with no music playing, so the first 0 starts a title and fills in
  // its name.
  onKeyUp('0', 0, 0);
  const std::string first = audio_.currentTrackName;
  ASSERT_FALSE(first.empty());
  // The channel is held so that both 9 presses are checked on the same channel.
  FMOD::Channel* music = audio_.musicChannel;
  EXPECT_FALSE(inspect(music).paused);

  onKeyUp('9', 0, 0);
  EXPECT_TRUE(inspect(music).paused);
  onKeyUp('9', 0, 0);
  EXPECT_FALSE(inspect(music).paused);

  onKeyUp('0', 0, 0);
  EXPECT_NE(std::string(audio_.currentTrackName), first);

  HudRow rows[kMaxHudRows];
  const int32_t count = layoutHud(timeGetTime(), rows);
  bool shown = false;
  for (int32_t i = 0; i < count; ++i) {
    // The title row is picked out by its place at 10, 10 rather than by its index among the rows.
    if (rows[i].x == 10.0f && rows[i].y == 10.0f) {
      EXPECT_STREQ(rows[i].text, audio_.currentTrackName);
      shown = true;
    }
  }
  EXPECT_TRUE(shown);

  menu->visible = true;
  const std::string second = audio_.currentTrackName;
  onKeyUp('0', 0, 0);
  EXPECT_EQ(std::string(audio_.currentTrackName), second) << "no character command under the menu";
}

}  // namespace
