// Channel behaviour that the game relies on, run once on OpenAL Soft's null output and
// once with no output at all (the silent wall-clock stand-in): both must agree.
#include "platform/sound/fmod.h"
#include "platform/sound/fmod_testing.h"
#include "tests/sound/tone_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Reads the playing flag into a local that starts false, so a query that writes nothing reads as
// not playing.
bool isPlaying(FMOD::Channel* channel) {
  bool playing = false;
  channel->isPlaying(&playing);
  return playing;
}

bool isPaused(FMOD::Channel* channel) {
  bool paused = false;
  channel->getPaused(&paused);
  return paused;
}

// Polls until the channel has ended; false if it still plays after `limit`.
bool waitUntilEnded(FMOD::Channel* channel, std::chrono::milliseconds limit) {
  // The deadline is checked only after a poll still finds the channel playing, and polls come
  // every 5 ms; a 2000 ms limit is about 400 polls.
  const auto until = std::chrono::steady_clock::now() + limit;
  while (isPlaying(channel)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Only the length changes; toneOf(0.15) is a 0.15 s tone with every other default.
ToneFile toneOf(double seconds) {
  ToneFile tone;
  tone.seconds = seconds;
  return tone;
}

// Calls through a null handle are what the game does before a channel exists; the
// sanitizer would flag the null member call itself, which is the point of the test.
__attribute__((no_sanitize("null"))) void callNullHandle(bool* playing, FMOD_RESULT* stopped) {
  // Reading through volatile makes each call load the pointer at run time instead of using a value
  // the optimizer already knows.
  FMOD::Channel* volatile none = nullptr;  // as the game's empty channel fields hold it
  none->isPlaying(playing);
  *stopped = none->stop();
}

// One 100-channel system and five sounds are shared by every test in the suite, so tests stop or
// wait out the channels they start.
class ChannelTest : public ::testing::Test {
 protected:
  // An ASSERT failure returns from this function early and leaves the later sound pointers null.
  static void SetUpTestSuite() {
    folder = makeScratchFolder();
    ASSERT_TRUE(writeToneFile(folder + "/short.wav", toneOf(0.15)));
    ASSERT_TRUE(writeToneFile(folder + "/long.wav", toneOf(6.0)));
    ASSERT_TRUE(writeToneFile(folder + "/medium.wav", toneOf(0.6)));
    // rate8000.wav has 0.4 s at 8000 Hz, 3200 frames; at 64000 Hz it plays in 0.05 s and at 1000
    // Hz in 3.2 s.
    ToneFile slow;
    slow.seconds = 0.4;
    slow.sampleRate = 8000;
    ASSERT_TRUE(writeToneFile(folder + "/rate8000.wav", slow));
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    shortSound = load("short.wav", FMOD_DEFAULT);
    longSound = load("long.wav", FMOD_DEFAULT);
    mediumSound = load("medium.wav", FMOD_DEFAULT);
    // loopSound reuses short.wav, so the mode alone decides whether a play ends at 0.15 s or
    // repeats.
    loopSound = load("short.wav", FMOD_LOOP_NORMAL | FMOD_2D | FMOD_HARDWARE);
    rateSound = load("rate8000.wav", FMOD_DEFAULT);
  }
  // Only the folder is removed; the system and sounds are not released here.
  static void TearDownTestSuite() { removeScratchFolder(folder); }

  // EXPECT is used instead of ASSERT so the function can return a value; on failure the test goes
  // on with whatever createSound left in sound, nullptr if it wrote nothing.
  static FMOD::Sound* load(const char* name, FMOD_MODE mode) {
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound((folder + "/" + name).c_str(), mode, nullptr, &sound), FMOD_OK);
    return sound;
  }

  // FMOD_CHANNEL_FREE lets the system pick any free channel; with paused true the channel starts
  // without advancing.
  static FMOD::Channel* play(FMOD::Sound* sound, bool paused = false) {
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, paused, &channel), FMOD_OK);
    EXPECT_NE(channel, nullptr);
    return channel;
  }

  static std::string folder;
  static FMOD::System* system;
  static FMOD::Sound* shortSound;
  static FMOD::Sound* longSound;
  static FMOD::Sound* mediumSound;
  static FMOD::Sound* loopSound;
  static FMOD::Sound* rateSound;
};

// The static members need these out-of-class definitions; they stay null until SetUpTestSuite
// fills them.
std::string ChannelTest::folder;
FMOD::System* ChannelTest::system = nullptr;
FMOD::Sound* ChannelTest::shortSound = nullptr;
FMOD::Sound* ChannelTest::longSound = nullptr;
FMOD::Sound* ChannelTest::mediumSound = nullptr;
FMOD::Sound* ChannelTest::loopSound = nullptr;
FMOD::Sound* ChannelTest::rateSound = nullptr;

// Compares the system's own report of a device with SOUND_TEST_EXPECT_DEVICE, so a run meant for
// one output fails if it got the other.
TEST_F(ChannelTest, RunsOnTheExpectedOutput) {
  EXPECT_EQ(playsThroughDeviceForTesting(system), SOUND_TEST_EXPECT_DEVICE != 0);
}

// Both start together; the loop is at least 0.15 s plus 200 ms into its play, past two of its
// ends, and must still play.
TEST_F(ChannelTest, PlaysUntilTheSoundEndsUnlessLooping) {
  FMOD::Channel* once = play(shortSound);
  FMOD::Channel* looped = play(loopSound);
  EXPECT_TRUE(isPlaying(once));
  EXPECT_TRUE(waitUntilEnded(once, 2000ms));
  std::this_thread::sleep_for(200ms);  // more than the loop's length past its first end
  EXPECT_TRUE(isPlaying(looped));
  looped->stop();
  // isPlaying must turn false right after stop, without waiting for the mixer.
  EXPECT_FALSE(isPlaying(looped));
}

// A handle that was stopped or ran out must refuse calls with FMOD_ERR_INVALID_HANDLE and read as
// neither playing nor paused.
TEST_F(ChannelTest, StoppedOrEndedHandleNamesNothing) {
  FMOD::Channel* stopped = play(longSound);
  EXPECT_EQ(stopped->stop(), FMOD_OK);
  EXPECT_FALSE(isPlaying(stopped));
  // The first stop already freed the handle, so a second stop is refused.
  EXPECT_EQ(stopped->stop(), FMOD_ERR_INVALID_HANDLE);

  FMOD::Channel* ended = play(shortSound);
  ASSERT_TRUE(waitUntilEnded(ended, 2000ms));
  EXPECT_EQ(ended->setVolume(0.5f), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(ended->setPaused(true), FMOD_ERR_INVALID_HANDLE);
  // With setPaused refused, the paused query must still read false.
  EXPECT_FALSE(isPaused(ended));
  EXPECT_FALSE(isPlaying(ended));
}

// The stale handle's calls run before the new play is inspected, so a setVolume(1.0) or setPaused
// that leaked through would show in the 0.25 volume or the paused state.
TEST_F(ChannelTest, StaleHandleLeavesTheChannelsNewPlayAlone) {
  FMOD::Channel* old = play(longSound);
  old->stop();
  FMOD::Channel* current = play(longSound);  // takes the freed channel again
  ASSERT_NE(old, current);
  current->setVolume(0.25f);

  EXPECT_FALSE(isPlaying(old));
  EXPECT_EQ(old->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(old->setPaused(true), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(old->stop(), FMOD_ERR_INVALID_HANDLE);

  // Reads the stored settings directly, showing that 0.25 survived the stale calls.
  ChannelInspection state;
  ASSERT_TRUE(inspectChannelForTesting(current, &state));
  EXPECT_FLOAT_EQ(state.volume, 0.25f);
  EXPECT_FALSE(state.paused);
  EXPECT_TRUE(isPlaying(current));
  current->stop();
}

// playing starts true and stopped starts FMOD_OK, so the checks only pass if the null handle wrote
// both.
TEST_F(ChannelTest, NullHandleNamesNothing) {
  bool playing = true;
  FMOD_RESULT stopped = FMOD_OK;
  callNullHandle(&playing, &stopped);
  EXPECT_FALSE(playing);
  EXPECT_EQ(stopped, FMOD_ERR_INVALID_HANDLE);
}

// Pausing must hold a 0.15 s sound past its length: after 300 ms it still counts as playing and
// paused, and it ends only once resumed.
TEST_F(ChannelTest, PausedPlayCountsAsPlayingAndResumes) {
  FMOD::Channel* channel = play(shortSound);
  EXPECT_EQ(channel->setPaused(true), FMOD_OK);
  EXPECT_TRUE(isPaused(channel));
  std::this_thread::sleep_for(300ms);  // twice the sound's length
  EXPECT_TRUE(isPlaying(channel));
  EXPECT_TRUE(isPaused(channel));

  EXPECT_EQ(channel->setPaused(false), FMOD_OK);
  EXPECT_FALSE(isPaused(channel));
  EXPECT_TRUE(waitUntilEnded(channel, 2000ms));
}

// Started paused, the channel stays paused through 300 ms and counts as playing as soon as it is
// resumed.
TEST_F(ChannelTest, StartedPausedWaitsForResume) {
  FMOD::Channel* channel = play(shortSound, true);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(isPaused(channel));
  channel->setPaused(false);
  EXPECT_TRUE(isPlaying(channel));
  EXPECT_TRUE(waitUntilEnded(channel, 2000ms));
}

// A 0.6 s sound resumed at 0.4 s while it plays: it must end at 0.6 s, not start over.
TEST_F(ChannelTest, ResumingAPlayingChannelDoesNotRewind) {
  FMOD::Channel* channel = play(mediumSound);
  std::this_thread::sleep_for(400ms);
  ASSERT_TRUE(isPlaying(channel));
  EXPECT_EQ(channel->setPaused(false), FMOD_OK);
  // 400 + 350 = 750 ms is past the 0.6 s end but short of the 1.0 s a rewind at 0.4 s would reach.
  std::this_thread::sleep_for(350ms);
  EXPECT_FALSE(isPlaying(channel));
  // Stops the channel in case it still plays, so it does not take a slot from later tests.
  channel->stop();
}

// A 0.4 s sound at 8000 Hz: played eight times faster it is over at once; eight times
// slower it takes 3.2 s and still plays after half a second.
TEST_F(ChannelTest, FrequencySetsThePlaybackRate) {
  struct Case {
    float hertz;
    bool endsWithinHalfASecond;
  };
  for (const Case& c : {Case{64000.0f, true}, Case{1000.0f, false}}) {
    SCOPED_TRACE(c.hertz);
    FMOD::Channel* channel = play(rateSound);
    // The inspection must report exactly the rate that was set.
    EXPECT_EQ(channel->setFrequency(c.hertz), FMOD_OK);
    ChannelInspection state;
    ASSERT_TRUE(inspectChannelForTesting(channel, &state));
    EXPECT_FLOAT_EQ(state.frequency, c.hertz);
    std::this_thread::sleep_for(500ms);
    // At 64000 Hz the 0.05 s play is over by 500 ms; at 1000 Hz it still has 2.7 s left.
    EXPECT_EQ(!isPlaying(channel), c.endsWithinHalfASecond);
    channel->stop();
  }
}

// setVolume clamps into 0..1 and still returns FMOD_OK, so 2.0 stores 1.0 and -1.0 stores 0.0; NaN
// alone is refused and keeps the last stored 0.7, which is why 0.7 comes just before it.
TEST_F(ChannelTest, OutOfRangeVolumeAndFrequencyAreClampedOrRefused) {
  FMOD::Channel* channel = play(longSound);
  ChannelInspection state;
  struct Case {
    float volume;
    FMOD_RESULT result;
    float kept;
  };
  for (const Case& c : {Case{2.0f, FMOD_OK, 1.0f}, Case{-1.0f, FMOD_OK, 0.0f},
                        Case{0.7f, FMOD_OK, 0.7f}, Case{std::nanf(""), FMOD_ERR_INVALID_PARAM, 0.7f}}) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(channel->setVolume(c.volume), c.result);
    ASSERT_TRUE(inspectChannelForTesting(channel, &state));
    EXPECT_FLOAT_EQ(state.volume, c.kept);
  }
  // Far beyond what the mixer can do, or below zero: still a playing channel.
  EXPECT_EQ(channel->setFrequency(1e9f), FMOD_OK);
  EXPECT_EQ(channel->setFrequency(-5.0f), FMOD_OK);
  EXPECT_EQ(channel->setFrequency(std::nanf("")), FMOD_ERR_INVALID_PARAM);
  EXPECT_TRUE(isPlaying(channel));
  channel->stop();
}

// Its own 3-channel system makes a fourth play fail with FMOD_ERR_CHANNEL_ALLOC and null the
// out-pointer; stopping channels[1] frees one slot, which the retry takes while the other two keep
// playing.
TEST_F(ChannelTest, PoolRunsOutAndRecovers) {
  FMOD::System* small = nullptr;
  ASSERT_EQ(FMOD_System_Create(&small), FMOD_OK);
  ASSERT_EQ(small->init(3, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(small->createSound((folder + "/long.wav").c_str(), FMOD_DEFAULT, nullptr, &sound),
            FMOD_OK);
  FMOD::Channel* channels[3] = {};
  for (FMOD::Channel*& channel : channels) {
    ASSERT_EQ(small->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
  }
  FMOD::Channel* extra = reinterpret_cast<FMOD::Channel*>(&small);  // must be overwritten
  EXPECT_EQ(small->playSound(FMOD_CHANNEL_FREE, sound, false, &extra), FMOD_ERR_CHANNEL_ALLOC);
  EXPECT_EQ(extra, nullptr);

  channels[1]->stop();
  EXPECT_EQ(small->playSound(FMOD_CHANNEL_FREE, sound, false, &extra), FMOD_OK);
  EXPECT_TRUE(isPlaying(extra));
  EXPECT_TRUE(isPlaying(channels[0]));
  EXPECT_TRUE(isPlaying(channels[2]));
  // All three remaining 6 s plays are stopped so none run on.
  for (FMOD::Channel* channel : {channels[0], channels[2], extra}) channel->stop();
}

// Two systems each have their own first channel; a handle must reach its own system's.
TEST_F(ChannelTest, HandlesReachTheirOwnSystem) {
  // other gets its own sound from the same file, because a sound made by the shared system is
  // refused by any other system.
  FMOD::System* other = nullptr;
  ASSERT_EQ(FMOD_System_Create(&other), FMOD_OK);
  ASSERT_EQ(other->init(2, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(other->createSound((folder + "/long.wav").c_str(), FMOD_DEFAULT, nullptr, &sound),
            FMOD_OK);
  FMOD::Channel* mine = play(longSound);
  FMOD::Channel* theirs = nullptr;
  ASSERT_EQ(other->playSound(FMOD_CHANNEL_FREE, sound, false, &theirs), FMOD_OK);

  // Stopping mine must leave theirs playing; a handle resolved against the wrong system would stop
  // theirs.
  mine->stop();
  EXPECT_FALSE(isPlaying(mine));
  EXPECT_TRUE(isPlaying(theirs));
  theirs->stop();
}

// Before init, createSound and playSound must refuse with FMOD_ERR_UNINITIALIZED; init must refuse
// 0 and 256 channels, accept 1 and refuse a second call.
TEST_F(ChannelTest, BadCallsAreRefused) {
  FMOD::System* fresh = nullptr;
  ASSERT_EQ(FMOD_System_Create(&fresh), FMOD_OK);
  // sound starts non-null, so the later null check shows the refused createSound cleared it.
  FMOD::Sound* sound = shortSound;
  FMOD::Channel* channel = nullptr;
  EXPECT_EQ(fresh->createSound((folder + "/short.wav").c_str(), FMOD_DEFAULT, nullptr, &sound),
            FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(sound, nullptr);
  EXPECT_EQ(fresh->playSound(FMOD_CHANNEL_FREE, shortSound, false, &channel),
            FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(fresh->init(0, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(fresh->init(256, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INVALID_PARAM);
  ASSERT_EQ(fresh->init(1, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  EXPECT_EQ(fresh->init(1, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INITIALIZED);

  // A sound of another system, no sound, or a fixed channel index.
  EXPECT_EQ(fresh->playSound(FMOD_CHANNEL_FREE, shortSound, false, &channel),
            FMOD_ERR_INVALID_PARAM);
  // system is the shared, initialized one, so only the null sound or the fixed index 0 can cause
  // these refusals.
  EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, nullptr, false, &channel), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(system->playSound(0, shortSound, false, &channel), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(channel, nullptr);
  EXPECT_EQ(FMOD_System_Create(nullptr), FMOD_ERR_INVALID_PARAM);
}

}  // namespace
