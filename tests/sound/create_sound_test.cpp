// Sound creation: which files decode, what fails and how, and the names sounds report.
#include "platform/sound/fmod.h"
#include "platform/sound/fmod_testing.h"
#include "tests/sound/tone_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Shares one 100-channel system; each test writes its files under names no other test uses.
class CreateSoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = makeScratchFolder();
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  }
  static void TearDownTestSuite() { removeScratchFolder(folder); }

  static std::string path(const std::string& name) { return folder + "/" + name; }

  static FMOD_RESULT create(const std::string& name, FMOD::Sound** sound) {
    *sound = reinterpret_cast<FMOD::Sound*>(&folder);  // must be overwritten either way
    return system->createSound(path(name).c_str(), FMOD_DEFAULT, nullptr, sound);
  }

  // The 512-byte buffer is filled with 'x' before getName gets at most length bytes, so length
  // must stay below 512 for the check at buffer[length].
  static std::string nameOf(FMOD::Sound* sound, int length = 256) {
    char buffer[512];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(sound->getName(buffer, length), FMOD_OK);
    EXPECT_EQ(buffer[length], 'x');  // nothing written past the given length
    return buffer;
  }

  static std::string folder;
  static FMOD::System* system;
};

std::string CreateSoundTest::folder;
FMOD::System* CreateSoundTest::system = nullptr;

// Each layout must decode and play at its file's own sample rate: 22050 Hz by default, and 44100
// Hz for the stereo MP3.
TEST_F(CreateSoundTest, DecodesWavAndMp3InTheirLayouts) {
  struct Case {
    const char* name;
    ToneFile tone;
  };
  ToneFile mono;
  ToneFile stereo;
  stereo.channels = 2;
  ToneFile quad;
  quad.channels = 4;
  ToneFile mp3;
  mp3.mp3 = true;
  ToneFile mp3Stereo = stereo;
  mp3Stereo.mp3 = true;
  mp3Stereo.sampleRate = 44100;
  for (const Case& c : {Case{"mono.wav", mono}, Case{"stereo.wav", stereo},
                        Case{"quad.wav", quad}, Case{"mono.mp3", mp3},
                        Case{"stereo.mp3", mp3Stereo}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeToneFile(path(c.name), c.tone));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(create(c.name, &sound), FMOD_OK);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    ChannelInspection state;
    ASSERT_TRUE(inspectChannelForTesting(channel, &state));
    EXPECT_FLOAT_EQ(state.frequency, static_cast<float>(c.tone.sampleRate));
    channel->stop();
  }
}

// A WAV with zero frames and a folder fail as FMOD_ERR_FILE_BAD, while a text file and a zero-byte
// file named .mp3 fail as FMOD_ERR_FORMAT; every failure must leave sound null.
TEST_F(CreateSoundTest, FilesThatHoldNoSoundFail) {
  ToneFile empty;
  empty.seconds = 0.0;
  ASSERT_TRUE(writeToneFile(path("empty.wav"), empty));
  writeTextFile(path("text.mp3"), "these are words, not sound");
  writeTextFile(path("zero.mp3"), "");
  std::filesystem::create_directory(path("folder.mp3"));
  struct Case {
    const char* name;
    FMOD_RESULT result;
  };
  for (const Case& c : {Case{"missing.mp3", FMOD_ERR_FILE_NOTFOUND},
                        Case{"empty.wav", FMOD_ERR_FILE_BAD}, Case{"text.mp3", FMOD_ERR_FORMAT},
                        Case{"zero.mp3", FMOD_ERR_FORMAT}, Case{"folder.mp3", FMOD_ERR_FILE_BAD}}) {
    SCOPED_TRACE(c.name);
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(create(c.name, &sound), c.result);
    EXPECT_EQ(sound, nullptr);
  }
}

// Halving the byte size leaves a header that claims more data than follows; creation must still
// succeed with about half the tone.
TEST_F(CreateSoundTest, TruncatedFileKeepsWhatDecodes) {
  ToneFile tone;
  tone.seconds = 1.0;
  ASSERT_TRUE(writeToneFile(path("whole.wav"), tone));
  std::filesystem::copy_file(path("whole.wav"), path("cut.wav"));
  std::filesystem::resize_file(path("cut.wav"), std::filesystem::file_size(path("cut.wav")) / 2);
  FMOD::Sound* sound = nullptr;
  EXPECT_EQ(create("cut.wav", &sound), FMOD_OK);
  EXPECT_NE(sound, nullptr);
}

TEST_F(CreateSoundTest, RefusesMissingArguments) {
  FMOD::Sound* sound = nullptr;
  EXPECT_EQ(system->createSound(nullptr, FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(system->createSound(path("x.wav").c_str(), FMOD_DEFAULT, nullptr, nullptr),
            FMOD_ERR_INVALID_PARAM);
  // info points at a local pointer variable, not at a filled-in extended-info block, and the call
  // must be refused.
  auto* info = reinterpret_cast<FMOD_CREATESOUNDEXINFO*>(&sound);
  EXPECT_EQ(system->createSound(path("x.wav").c_str(), FMOD_DEFAULT, info, &sound),
            FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(sound, nullptr);
}

// getName gives the title tag if there is one, else the bare file name, cut to length-1 characters
// plus a NUL: length 5 gives "Nigh", 1 gives "", and a 300-character title at 256 gives 255 't's.
TEST_F(CreateSoundTest, NameIsTheTitleTagElseTheFileName) {
  const std::string longTitle(300, 't');
  struct Case {
    const char* file;
    bool mp3;
    std::string title;
    int length;
    std::string expected;
  };
  const Case cases[] = {
      {"titled.mp3", true, "Night Drive", 256, "Night Drive"},
      {"titled.wav", false, "Dune Run", 256, "Dune Run"},
      {"untitled.mp3", true, "", 256, "untitled.mp3"},
      {"short.mp3", true, "Night Drive", 5, "Nigh"},
      {"one.wav", false, "", 1, ""},
      {"long.mp3", true, longTitle, 256, std::string(255, 't')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ToneFile tone;
    tone.mp3 = c.mp3;
    tone.title = c.title;
    ASSERT_TRUE(writeToneFile(path(c.file), tone));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(create(c.file, &sound), FMOD_OK);
    EXPECT_EQ(nameOf(sound, c.length), c.expected);
  }
}

// buffer[0] still holding 'k' shows that the refused call wrote nothing.
TEST_F(CreateSoundTest, GetNameRefusesNoBuffer) {
  ASSERT_TRUE(writeToneFile(path("plain.wav"), ToneFile{}));
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(create("plain.wav", &sound), FMOD_OK);
  char buffer[4] = {'k', 'e', 'p', 't'};
  EXPECT_EQ(sound->getName(buffer, 0), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(sound->getName(nullptr, 16), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(buffer[0], 'k');
}

}  // namespace
