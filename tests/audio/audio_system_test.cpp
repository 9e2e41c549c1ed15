// The AudioSystem against real sound files made on the spot, each test in its own
// working folder: play-list order and wrap, missing and broken files, the loops' start
// volumes, pause, the supersonic one-shot and long names.
#include "audio/audio_system.h"
#include "platform/sound/fmod_testing.h"
#include "tests/sound/tone_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A null channel counts as not playing, so tests can pass channels that were never made.
bool isPlaying(FMOD::Channel* channel) {
  bool playing = false;
  if (channel != nullptr) channel->isPlaying(&playing);
  return playing;
}

// The same rule applies to pause: a null channel reads as unpaused.
bool isPaused(FMOD::Channel* channel) {
  bool paused = false;
  if (channel != nullptr) channel->getPaused(&paused);
  return paused;
}

// A failed inspection fails the test and returns the default state.
ChannelInspection inspect(FMOD::Channel* channel) {
  ChannelInspection state;
  EXPECT_TRUE(inspectChannelForTesting(channel, &state));
  return state;
}

class AudioSystemTest : public ::testing::Test {
 protected:
  // The sounds are made once into a library folder; each test copies the ones it needs into its
  // own working folder.
  static void SetUpTestSuite() {
    library = makeScratchFolder();
    struct Made {
      const char* name;
      double seconds;
      bool mp3;
      std::string title;
    };
    // The six-second titles outlast any test, so none ends by itself; the 300-character title is
    // longer than the name can hold; the 0.2 s supersonic sound is short enough to wait out.
    const Made made[] = {
        {"title.mp3", 6.0, true, ""},           {"titled.mp3", 6.0, true, "Beta"},
        {"long_title.mp3", 6.0, true, std::string(300, 'T')},
        {"air.mp3", 1.0, true, ""},             {"laser.mp3", 1.0, true, ""},
        {"supersonic.wav", 0.2, false, ""},
    };
    for (const Made& m : made) {
      ToneFile tone;
      tone.seconds = m.seconds;
      tone.mp3 = m.mp3;
      tone.title = m.title;
      ASSERT_TRUE(writeToneFile(library + "/" + m.name, tone)) << m.name;
    }
  }
  static void TearDownTestSuite() { removeScratchFolder(library); }

  void SetUp() override {
    // createAudio looks for music and effect files by relative path, so each test switches into a
    // fresh folder.
    work = makeScratchFolder();
    previous = fs::current_path();
    fs::current_path(work);
  }
  void TearDown() override {
    // This clears the global that start() pointed at the test's record, then returns to the
    // previous folder before the working folder is removed.
    audioSystem = nullptr;
    fs::current_path(previous);
    removeScratchFolder(work);
  }

  // Copies a made sound into the working folder under the name the game looks for.
  static void put(const char* made, const std::string& as) {
    // A bare file name has an empty parent, so the current folder is used instead of an empty
    // path.
    fs::create_directories(fs::path(as).parent_path().empty() ? "." : fs::path(as).parent_path());
    // copy_file throws if the target exists, so each name can be put only once per test.
    fs::copy_file(library + "/" + made, as);
  }
  static void putEffects() {
    put("air.mp3", "air.mp3");
    put("laser.mp3", "laser.mp3");
    put("supersonic.wav", "supersonic.wav");
  }

  // A new record made the way start-up makes it, and made current for the global calls.
  std::unique_ptr<AudioSystem> start() {
    auto audio = std::make_unique<AudioSystem>();
    // createAudio fills the record first; the global is set after it, so the global calls in a
    // test act on this record.
    createAudio(audio.get());
    audioSystem = audio.get();
    return audio;
  }

  static std::string library;
  std::string work;
  fs::path previous;
};

std::string AudioSystemTest::library;

TEST_F(AudioSystemTest, PlayListFollowsTheFolderOrderAndWraps) {
  put("titled.mp3", "music/b.mp3");
  put("title.mp3", "music/a.mp3");
  put("title.mp3", "music/c.mp3");
  // Of these six entries only a, b and c become titles: the text file has no .mp3 name, broken.mp3
  // does not load and folder.mp3 is a directory.
  put("title.mp3", "music/notes.txt");  // not an .mp3 name
  writeTextFile("music/broken.mp3", "not a sound");
  fs::create_directory("music/folder.mp3");
  auto audio = start();

  ASSERT_EQ(audio->playList.size(), 3u);
  // a.mp3 plays first even though b was copied first; a file with a title tag is listed by its
  // title, and the others by their file name.
  EXPECT_STREQ(audio->currentTrackName, "a.mp3");
  EXPECT_EQ(audio->nextTrackIndex, 1u);
  const ChannelInspection first = inspect(audio->musicChannel);
  EXPECT_EQ(first.sound, audio->playList[0]);
  EXPECT_FLOAT_EQ(first.volume, 0.6f);
  EXPECT_FALSE(first.looping);

  // Starting from index 1, the steps play b (Beta), then c, then wrap to a, then b again, so the
  // index ends at 2, one past b.
  const char* expected[] = {"Beta", "c.mp3", "a.mp3", "Beta"};
  for (size_t step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    FMOD::Channel* before = audio->musicChannel;
    playNextTrack(audio.get());
    EXPECT_STREQ(audio->currentTrackName, expected[step]);
    // Each step stops the old channel and plays on a new one at the music volume of 0.6.
    EXPECT_FALSE(isPlaying(before));
    EXPECT_TRUE(isPlaying(audio->musicChannel));
    EXPECT_EQ(inspect(audio->musicChannel).sound, audio->playList[(step + 1) % 3]);
    EXPECT_FLOAT_EQ(inspect(audio->musicChannel).volume, 0.6f);
  }
  EXPECT_EQ(audio->nextTrackIndex, 2u);

  audio->nextTrackIndex = 7;  // beyond the list: starts from the first title again
  playNextTrack(audio.get());
  EXPECT_STREQ(audio->currentTrackName, "a.mp3");
  // It plays index 0 and leaves the index at 1, just as at start.
  EXPECT_EQ(audio->nextTrackIndex, 1u);
}

TEST_F(AudioSystemTest, NoTitlesMeansNoMusic) {
  struct Case {
    const char* what;
    void (*prepare)();
  };
  // Each case leaves the play-list empty, and next-title and pause must then change nothing.
  const Case cases[] = {
      {"no music folder", [] {}},
      {"empty music folder", [] { fs::create_directory("music"); }},
      {"only broken titles", [] {
         fs::create_directory("music");
         writeTextFile("music/broken.mp3", "not a sound");
         writeTextFile("music/empty.mp3", "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the working folder, so the music folder is removed before each one.
    fs::remove_all("music");
    c.prepare();
    auto audio = start();
    EXPECT_TRUE(audio->playList.empty());
    playNextTrack(audio.get());
    toggleMusicPause();
    EXPECT_EQ(audio->musicChannel, nullptr);
    EXPECT_EQ(audio->nextTrackIndex, 0u);
    EXPECT_STREQ(audio->currentTrackName, "");
  }
}

TEST_F(AudioSystemTest, LoopsStartWithTheirVolumes) {
  putEffects();
  auto audio = start();
  const ChannelInspection air = inspect(audio->airChannel);
  EXPECT_TRUE(air.looping);
  // The air loop starts at 0.7 and the laser loop muted; the supersonic sound is loaded but not
  // yet played.
  EXPECT_FLOAT_EQ(air.volume, 0.7f);
  const ChannelInspection laser = inspect(audio->laserChannel);
  EXPECT_TRUE(laser.looping);
  EXPECT_FLOAT_EQ(laser.volume, 0.0f);
  EXPECT_EQ(laser.sound, audio->laserSound);
  EXPECT_NE(audio->supersonicSound, nullptr);
  EXPECT_EQ(audio->supersonicChannel, nullptr);

  // 1.0 and 0.6 are the volumes the camera keys ask for.
  for (float volume : {1.0f, 0.6f}) {
    setAirVolume(volume);
    EXPECT_FLOAT_EQ(inspect(audio->airChannel).volume, volume);
  }
}

TEST_F(AudioSystemTest, MissingEffectFilesLeaveEmptySounds) {
  // With no effect files copied, every effect sound and channel stays null, and the volume setter
  // and the one-shot then do nothing.
  auto audio = start();
  EXPECT_EQ(audio->airChannel, nullptr);
  EXPECT_EQ(audio->laserSound, nullptr);
  EXPECT_EQ(audio->laserChannel, nullptr);
  EXPECT_EQ(audio->supersonicSound, nullptr);
  setAirVolume(1.0f);
  playSupersonicSound();
  EXPECT_EQ(audio->supersonicChannel, nullptr);
}

TEST_F(AudioSystemTest, PauseTogglesAndNextTitlePlaysUnpaused) {
  put("title.mp3", "music/a.mp3");
  put("title.mp3", "music/b.mp3");
  auto audio = start();
  // A paused channel still reports playing, so pause and stop are told apart only by getPaused.
  toggleMusicPause();
  EXPECT_TRUE(isPaused(audio->musicChannel));
  EXPECT_TRUE(isPlaying(audio->musicChannel));  // a paused title still counts as playing
  toggleMusicPause();
  EXPECT_FALSE(isPaused(audio->musicChannel));

  // The title is paused again before skipping: the next title starts unpaused on a new channel
  // while the paused one stops.
  toggleMusicPause();
  FMOD::Channel* paused = audio->musicChannel;
  playNextTrack(audio.get());
  EXPECT_FALSE(isPlaying(paused));
  EXPECT_TRUE(isPlaying(audio->musicChannel));
  EXPECT_FALSE(isPaused(audio->musicChannel));
  EXPECT_STREQ(audio->currentTrackName, "b.mp3");
}

TEST_F(AudioSystemTest, SingleTitleStartsOver) {
  put("titled.mp3", "music/only.mp3");
  auto audio = start();
  FMOD::Channel* first = audio->musicChannel;
  // With one title, next plays the same sound again on a new channel; the index wraps back and
  // ends at 1.
  playNextTrack(audio.get());
  EXPECT_NE(audio->musicChannel, first);
  EXPECT_FALSE(isPlaying(first));
  EXPECT_TRUE(isPlaying(audio->musicChannel));
  EXPECT_EQ(inspect(audio->musicChannel).sound, audio->playList[0]);
  EXPECT_STREQ(audio->currentTrackName, "Beta");
  EXPECT_EQ(audio->nextTrackIndex, 1u);
}

TEST_F(AudioSystemTest, SupersonicIsNotRestartedWhilePlaying) {
  putEffects();
  auto audio = start();
  playSupersonicSound();
  FMOD::Channel* first = audio->supersonicChannel;
  ASSERT_TRUE(isPlaying(first));
  // A second call while the first channel is still playing keeps that channel.
  playSupersonicSound();
  EXPECT_EQ(audio->supersonicChannel, first);

  // The wait is bounded at 3 s for a 0.2 s sound, so a stuck channel fails the test instead of
  // hanging it.
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (isPlaying(first) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_FALSE(isPlaying(first));
  // Once the sound has ended, the call starts it again on a new channel.
  playSupersonicSound();
  EXPECT_NE(audio->supersonicChannel, first);
  EXPECT_TRUE(isPlaying(audio->supersonicChannel));
}

TEST_F(AudioSystemTest, LongNamesAndTitlesFit) {
  const std::string longName = std::string(251, 'n') + ".mp3";  // the longest a file system allows
  // 251 + 4 = 255 characters, which fills indexes 0 to 254 of the name and leaves index 255 for
  // the terminator.
  put("title.mp3", "music/" + longName);
  put("long_title.mp3", "music/a.mp3");
  auto audio = start();
  ASSERT_EQ(audio->playList.size(), 2u);
  std::set<std::string> names;
  for (int i = 0; i < 2; ++i) {
    // Both names reach the last byte: the file name has 255 characters, and the 300-character
    // title is cut to 255.
    EXPECT_EQ(audio->currentTrackName[255], '\0');
    names.insert(audio->currentTrackName);
    playNextTrack(audio.get());
  }
  // Which title comes first does not matter, so the names are compared as a set.
  EXPECT_EQ(names, (std::set<std::string>{longName, std::string(255, 'T')}));
}

TEST_F(AudioSystemTest, InitAudioSystemSetsTheGlobal) {
  put("title.mp3", "music/a.mp3");
  // initAudioSystem allocates the record itself and sets the global; the test takes ownership so
  // that the record is deleted at the end.
  initAudioSystem();
  ASSERT_NE(audioSystem, nullptr);
  std::unique_ptr<AudioSystem> owned(audioSystem);
  EXPECT_NE(audioSystem->soundSystem, nullptr);
  EXPECT_TRUE(isPlaying(audioSystem->musicChannel));
}

}  // namespace
