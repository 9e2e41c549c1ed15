// The real start-up in the run directory, once for the process, then what it left and the
// frame driver's own steps on that game: the model table, the placed track, the music
// moved on to the second title; a paused frame during the countdown, the GL error line,
// the reshape's accumulation clear, and the idle callback moving the music on when a
// title ends.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/menu.h"
#include "app/race.h"
#include "app/startup.h"
#include "app/window.h"
#include "audio/audio_system.h"
#include "models/model.h"
#include "models/model_load.h"
#include "physics/glider.h"
#include "physics/physics_world.h"
#include "platform/fbx/fbx_kit.h"
#include "platform/physics/nx_physics.h"
#include "platform/sound/fmod_testing.h"
#include "platform/win32/win32.h"
#include "tests/physics/scene_probe.h"
#include "tests/sound/tone_file.h"

namespace {

// What start-up left in the music before any frame ran.
struct MusicAtStart {
  uint32_t nextTrackIndex = 0;
  size_t titles = 0;
  std::string currentTitle;
  const FMOD::Sound* playing = nullptr;
};
MusicAtStart musicAtStart;

std::string titleOf(FMOD::Sound* sound) {
  char name[256] = {};
  sound->getName(name, sizeof name);
  return name;
}

class StartedGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    started = true;
    int argc = 1;
    char name[] = "velotrex";
    char* argv[] = {name, nullptr};
    startGame(&argc, argv);
    ASSERT_NE(audioSystem, nullptr);
    musicAtStart.nextTrackIndex = audioSystem->nextTrackIndex;
    musicAtStart.titles = audioSystem->playList.size();
    musicAtStart.currentTitle = audioSystem->currentTrackName;
    ChannelInspection music;
    if (inspectChannelForTesting(audioSystem->musicChannel, &music)) {
      musicAtStart.playing = music.sound;
    }
  }

  void SetUp() override {
    ASSERT_NE(glider, nullptr);
    ASSERT_NE(physicsWorld, nullptr);
    ASSERT_NE(physicsWorld->scene, nullptr);
  }
};

TEST_F(StartedGameTest, ModelTableListsTheElevenDrawableModelsInLoadOrder) {
  const struct {
    const char* file;
    Model* global;
  } table[] = {
      {"glider.fbx", glider->model},
      {"track_physics.fbx", trackPhysicsModel},
      {"track_rendering.fbx", trackRenderModel},
      {"cube.fbx", cubeModel},
      {"columns.fbx", columnsModel},
      {"sky.fbx", skyModel},
      {"terrain.fbx", terrainModel},
      {"antigrav_sphere.fbx", antigravSphereModel},
      {"antigrav_ring1.fbx", antigravRing1Model},
      {"antigrav_ring2.fbx", antigravRing2Model},
      {"antigrav_ring3.fbx", antigravRing3Model},
  };
  ASSERT_EQ(modelCount, 11);
  for (int slot = 0; slot < 11; ++slot) {
    SCOPED_TRACE(table[slot].file);
    ASSERT_NE(models[slot], nullptr);
    EXPECT_EQ(models[slot], table[slot].global);
    EXPECT_EQ(models[slot]->name, table[slot].file);
  }
  for (int slot = 11; slot < kMaxModels; ++slot) EXPECT_EQ(models[slot], nullptr) << slot;
  // The positioning model is loaded, positions only, and never listed.
  ASSERT_NE(trackPositionModel, nullptr);
  EXPECT_EQ(trackPositionModel->name, "track_positioning.fbx");
  EXPECT_GT(trackPositionModel->positionCount, 0);
  for (int slot = 0; slot < modelCount; ++slot) EXPECT_NE(models[slot], trackPositionModel);
}

TEST_F(StartedGameTest, TrackIsPlacedByItsActorsPose) {
  ASSERT_NE(trackActor, nullptr);
  const NxMat34 pose = trackActor->getGlobalPose();
  EXPECT_FLOAT_EQ(trackMatrix[12], 0.0f);
  EXPECT_FLOAT_EQ(trackMatrix[13], 0.5f);
  EXPECT_FLOAT_EQ(trackMatrix[14], 20.0f);
  EXPECT_EQ(trackMatrix[15], 1.0f);

  // The waypoints as the file holds them, against those start-up left.
  Model file;
  importFbxMesh(&file, fbxManager, "track_positioning.fbx", false, true, nullptr, nullptr);
  ASSERT_EQ(file.positionCount, trackPositionModel->positionCount);
  ASSERT_EQ(trackPositions, trackPositionModel->positions.data());
  for (int32_t i = 0; i < file.positionCount; ++i) {
    const float* p = &file.positions[3 * i];
    const NxVec3 world = pose * NxVec3(p[0], p[1], p[2]);
    ASSERT_NEAR(trackPositions[3 * i], world.x, 1e-3f) << "waypoint " << i;
    ASSERT_NEAR(trackPositions[3 * i + 1], world.y, 1e-3f) << "waypoint " << i;
    ASSERT_NEAR(trackPositions[3 * i + 2], world.z, 1e-3f) << "waypoint " << i;
  }
}

TEST_F(StartedGameTest, StartUpMovesTheMusicFromTheFirstTitleToTheSecond) {
  ASSERT_GE(musicAtStart.titles, 2u) << "the run directory's music folder";
  EXPECT_EQ(musicAtStart.nextTrackIndex, 2u);
  EXPECT_EQ(musicAtStart.playing, audioSystem->playList[1]);
  EXPECT_EQ(musicAtStart.currentTitle, titleOf(audioSystem->playList[1]));
}

// The countdown runs while paused; only the frame whose tick ends it runs the physics.
TEST_F(StartedGameTest, PausedFrameNeitherWaitsNorStartsAStepWhileTheCountdownRuns) {
  physicsprobe::ProbeScene probe(physicsWorld->scene);
  physicsWorld->scene = &probe;
  menu->visible = false;
  paused = true;

  countdown = 3;
  fpsWindowStart = timeGetTime() - 1500;  // this frame ticks
  physicsWorld->frameSeconds = 5.0f;
  onDisplay();
  EXPECT_EQ(countdown, 2);
  EXPECT_TRUE(paused);
  EXPECT_EQ(probe.fetchCalls, 0) << "a paused frame waited for the step";
  EXPECT_EQ(probe.simulateCalls, 0) << "a paused frame started a step";
  EXPECT_LT(physicsWorld->frameSeconds, 5.0f) << "the frame time is measured all the same";

  countdown = 1;
  fpsWindowStart = timeGetTime() - 1500;
  onDisplay();
  EXPECT_EQ(countdown, 0);
  EXPECT_FALSE(paused);
  EXPECT_GE(probe.fetchCalls, 1);
  EXPECT_EQ(probe.simulateCalls, 1);

  physicsWorld->scene = probe.real();
  paused = true;
  newRacePending = true;
  menu->visible = true;
}

TEST_F(StartedGameTest, PendingGlErrorIsReportedOnTheErrorStream) {
  glBindTexture(0x1234, 0);  // not a texture target: GL_INVALID_ENUM
  testing::internal::CaptureStderr();
  onDisplay();
  onDisplay();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string line = "GL Error: " +
                           std::string(reinterpret_cast<const char*>(gluErrorString(GL_INVALID_ENUM))) +
                           "\n";
  EXPECT_EQ(err, line);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StartedGameTest, ReshapeClearsTheAccumulationBufferToBlack) {
  GLint accumBits = 0;
  glGetIntegerv(GL_ACCUM_RED_BITS, &accumBits);
  ASSERT_GT(accumBits, 0) << "the game's window has an accumulation buffer";
  glClearAccum(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_ACCUM_BUFFER_BIT);

  onReshape(320, 240);
  EXPECT_EQ(windowWidth, 320);
  EXPECT_EQ(windowHeight, 240);
  EXPECT_FLOAT_EQ(aspectRatio, 320.0f / 240.0f);
  GLfloat clear[4] = {};
  glGetFloatv(GL_ACCUM_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 0.0f);
  EXPECT_EQ(clear[1], 0.0f);
  EXPECT_EQ(clear[2], 0.0f);
  EXPECT_EQ(clear[3], 1.0f);

  // What the accumulation buffer now holds, returned into the back buffer.
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glAccum(GL_RETURN, 1.0f);
  unsigned char pixel[3] = {1, 1, 1};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(10, 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 0);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// The idle callback on a play-list of short titles made for the test, in place of the
// game's own: a title is left alone while it plays and followed by the next once it has
// ended by itself.
class IdleMusicTest : public StartedGameTest {
 protected:
  void SetUp() override {
    StartedGameTest::SetUp();
    gameAudio_ = audioSystem;
    folder_ = makeScratchFolder();
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
  }
  void TearDown() override {
    audioSystem = gameAudio_;
    ASSERT_EQ(chdir(previous_), 0);
    removeScratchFolder(folder_);
  }

  // An audio system on the given titles (each a short tone), made current.
  AudioSystem* startWith(const std::vector<std::string>& titles) {
    EXPECT_EQ(chdir(folder_.c_str()), 0);
    mkdir("music", 0755);
    for (const std::string& t : titles) {
      ToneFile tone;
      tone.seconds = 0.3;
      tone.mp3 = true;
      EXPECT_TRUE(writeToneFile("music/" + t, tone));
    }
    audio_ = std::make_unique<AudioSystem>();
    createAudio(audio_.get());
    EXPECT_EQ(chdir(previous_), 0);
    audioSystem = audio_.get();
    return audio_.get();
  }

  // Idle calls, as the main loop makes them, until the current title has ended by itself
  // and the idle callback has moved on; false when nothing moved within the limit.
  static bool idleUntilTheTitleChanges(AudioSystem* audio) {
    FMOD::Channel* before = audio->musicChannel;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      onIdle();
      if (audio->musicChannel != before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static const FMOD::Sound* playing(FMOD::Channel* channel) {
    ChannelInspection state;
    return inspectChannelForTesting(channel, &state) ? state.sound : nullptr;
  }

  AudioSystem* gameAudio_ = nullptr;
  std::unique_ptr<AudioSystem> audio_;
  std::string folder_;
  char previous_[4096] = {};
};

TEST_F(IdleMusicTest, EndedTitleIsFollowedByTheNextAndTheLastByTheFirst) {
  AudioSystem* audio = startWith({"a.mp3", "b.mp3"});
  ASSERT_EQ(audio->playList.size(), 2u);
  FMOD::Channel* first = audio->musicChannel;
  ASSERT_EQ(playing(first), audio->playList[0]);
  onIdle();  // still playing: left alone
  EXPECT_EQ(audio->musicChannel, first);
  EXPECT_STREQ(audio->currentTrackName, "a.mp3");

  ASSERT_TRUE(idleUntilTheTitleChanges(audio));
  EXPECT_STREQ(audio->currentTrackName, "b.mp3");
  EXPECT_EQ(playing(audio->musicChannel), audio->playList[1]);

  ASSERT_TRUE(idleUntilTheTitleChanges(audio));
  EXPECT_STREQ(audio->currentTrackName, "a.mp3");
  EXPECT_EQ(playing(audio->musicChannel), audio->playList[0]);
  EXPECT_EQ(audio->nextTrackIndex, 1u);
}

TEST_F(IdleMusicTest, SingleTitleStartsAgainEachTimeItEnds) {
  AudioSystem* audio = startWith({"only.mp3"});
  ASSERT_EQ(audio->playList.size(), 1u);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FMOD::Channel* before = audio->musicChannel;
    ASSERT_TRUE(idleUntilTheTitleChanges(audio));
    EXPECT_NE(audio->musicChannel, before);
    EXPECT_EQ(playing(audio->musicChannel), audio->playList[0]);
    EXPECT_STREQ(audio->currentTrackName, "only.mp3");
  }
}

}  // namespace
