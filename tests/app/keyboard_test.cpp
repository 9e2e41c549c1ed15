// Keys: which held keys win, the one-shot commands with their messages and option
// cycles, and what still acts while the menu shows.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <string>
#include <vector>

#include "tests/app/game_flow_fixture.h"

namespace {

// Each test starts with the menu hidden and the race unpaused, so keys reach the game's commands
// rather than the menu.
class KeyboardTest : public GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    menu->visible = false;
    paused = false;
  }

  // Codes of 256 and above go to the special-key callback with 256 taken off, so one int can name
  // either a character or an arrow. The position passed is always (0, 0).
  static void press(int key) {
    if (key >= 256) {
      onSpecialDown(key - 256, 0, 0);
    } else {
      onKeyDown(static_cast<unsigned char>(key), 0, 0);
    }
  }
  static void release(int key) {
    if (key >= 256) {
      onSpecialUp(key - 256, 0, 0);
    } else {
      onKeyUp(static_cast<unsigned char>(key), 0, 0);
    }
  }
  // The glider's targets after one held-key step.
  void heldStep() {
    // Both targets are zeroed first, so a step in which no key sets them reads as 0 rather than as
    // the previous case's value.
    glider->thrustTarget = 0.0f;
    glider->steerTarget = 0.0f;
    processHeldKeys();
  }
};

// Special keys in the tables below: 256 + the window system's code.
constexpr int kLeft = 256 + GLUT_KEY_LEFT;
constexpr int kUp = 256 + GLUT_KEY_UP;
constexpr int kRight = 256 + GLUT_KEY_RIGHT;
constexpr int kDown = 256 + GLUT_KEY_DOWN;

TEST_F(KeyboardTest, HeldKeysSetTheTargetsWithTheLaterKeyWinning) {
  const float T = 6000.0f, S = 2000.0f;  // the glider's default limits
  const struct {
    const char* name;
    std::vector<int> held;
    float thrust, steer;
  } cases[] = {
      {"w", {'w'}, T, 0},
      {"s", {'s'}, -T, 0},
      {"w over s", {'s', 'w'}, T, 0},
      {"a", {'a'}, 0, -S},
      {"d over a", {'d', 'a'}, 0, S},
      {"up arrow", {kUp}, T, 0},
      {"down over up", {kUp, kDown}, -T, 0},
      {"right over left", {kRight, kLeft}, 0, S},
      {"held arrow over letter", {'a', kRight, 's', kUp}, T, S},
      {"left arrow marks d's entry, then wins", {kLeft}, 0, -S},
      {"upper case does nothing", {'W', 'A', 'S', 'D', 'T'}, 0, 0},
      {"other letters do nothing", {'q', 'e', 'k'}, 0, 0},
  };
  // Each case presses its keys in order and checks one step. It then releases them all and checks
  // that both targets fall back to 0, so no key stays held into the next case.
  for (const auto& c : cases) {
    for (int key : c.held) press(key);
    heldStep();
    EXPECT_EQ(glider->thrustTarget, c.thrust) << c.name;
    EXPECT_EQ(glider->steerTarget, c.steer) << c.name;
    for (int key : c.held) release(key);
    heldStep();
    EXPECT_EQ(glider->thrustTarget, 0.0f) << c.name << " released";
    EXPECT_EQ(glider->steerTarget, 0.0f) << c.name << " released";
  }
}

TEST_F(KeyboardTest, SteeringUsesThisFramesLimits) {
  // The steer target takes the glider's current minSteer and maxSteer rather than fixed numbers:
  // -700 to the left, 650 to the right.
  glider->minSteer = -700.0f;
  glider->maxSteer = 650.0f;
  press('a');
  heldStep();
  EXPECT_EQ(glider->steerTarget, -700.0f);
  press(kRight);
  heldStep();
  EXPECT_EQ(glider->steerTarget, 650.0f);
}

TEST_F(KeyboardTest, ReleasingTheLeftArrowStopsAHeldD) {
  // GLUT_KEY_LEFT is 100, the byte of d, so the arrow and the letter share one keyState entry.
  // Releasing the arrow clears that entry, and d no longer counts as held even though it was never
  // released.
  press('d');
  press(kLeft);
  release(kLeft);  // clears the shared entry
  heldStep();
  EXPECT_EQ(glider->steerTarget, 0.0f);
}

TEST_F(KeyboardTest, WhileTheMenuShowsLettersAreMarkedButIgnoredAndArrowsNotSet) {
  // The up arrow pressed while the menu was hidden keeps driving thrust. Once the menu shows, a is
  // recorded but unused, and the down arrow goes to the menu instead of setting downKeyHeld,
  // moving the highlight from 0 to 1.
  press(kUp);  // held from before the menu opened
  menu->visible = true;
  press('a');
  press(kDown);
  EXPECT_EQ(keyState['a'], 1);
  EXPECT_FALSE(downKeyHeld) << "the menu took the arrow";
  heldStep();
  EXPECT_EQ(glider->steerTarget, 0.0f) << "a is ignored";
  EXPECT_EQ(glider->thrustTarget, 6000.0f) << "the arrow held from before acts";
  EXPECT_EQ(menu->selectedItem, 1) << "the down arrow moved the highlight";
}

TEST_F(KeyboardTest, ModifierKeysThatAliasLettersAreIgnored) {
  // freeglut reports Shift, Ctrl, Alt and Super as special keys 112..119, the codes of
  // p..w: left Alt would hold t (reset) and right Ctrl s (brake).
  for (int key = 109; key <= 119; ++key) press(256 + key);
  // None of the codes 109 to 119 leaves a mark in any keyState entry.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(keyState[i], 0) << i;
  heldStep();
  EXPECT_EQ(glider->thrustTarget, 0.0f);
  for (int key = 109; key <= 119; ++key) release(256 + key);

  menu->visible = true;
  press(256 + 115);  // right Ctrl shares its byte with s, which moves the highlight
  EXPECT_EQ(menu->selectedItem, 0);
  // The codes 1000 and -3, outside the key range, leave the highlight at 0 as well.
  onSpecialDown(1000, 0, 0);
  onSpecialUp(-3, 0, 0);
  EXPECT_EQ(menu->selectedItem, 0);
}

TEST_F(KeyboardTest, ToggleKeysFlipTheirOptionAndNameTheNewState) {
  const struct {
    int key;
    bool* flag;
    const char* onText;   // null: the key sets no message
    const char* offText;
  } cases[] = {
      {'b', &shadingEnabled, "Shading - ON", "Shading - OFF"},
      {'c', &normalMappingEnabled, "Normal mapping - ON", "Normal mapping - OFF"},
      {'x', &parallaxMappingEnabled, "Parallax mapping - ON", "Parallax mapping - OFF"},
      {'y', &diffuseMappingEnabled, "Diffuse mapping - ON", "Diffuse mapping - OFF"},
      {256 + GLUT_KEY_F9, &alphaBlendingEnabled, "Alpha blending - ON", "Alpha blending - OFF"},
      {256 + GLUT_KEY_F3, &wireframeEnabled, "Wireframe mode - ON", "Wireframe mode - OFF"},
      {'v', &glossEnabled, nullptr, nullptr},
      {'m', &motionBlurEnabled, nullptr, nullptr},
      {'u', &fixedTimeStep, nullptr, nullptr},
      {'z', &physicsDebugDraw, nullptr, nullptr},
      {256 + GLUT_KEY_F2, &showFps, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Each key is pressed and released twice, so both directions of the flip are checked. The
    // message is cleared each round, so keys that post none must leave it empty.
    for (int round = 0; round < 2; ++round) {
      statusMessage = "";
      statusMessageVisible = false;
      const bool before = *c.flag;
      press(c.key);
      release(c.key);
      EXPECT_EQ(*c.flag, !before) << c.key;
      if (c.onText == nullptr) {
        EXPECT_FALSE(statusMessageVisible) << c.key;
        EXPECT_STREQ(statusMessage, "") << c.key;
      } else {
        EXPECT_TRUE(statusMessageVisible) << c.key;
        EXPECT_STREQ(statusMessage, *c.flag ? c.onText : c.offText) << c.key;
      }
    }
  }
}

TEST_F(KeyboardTest, SelectionKeysCycleWithTheirMessagesIntoEveryListedModel) {
  Model listed[2];
  Model unlisted;
  // Only models[0] to models[modelCount - 1] receive the new value. The model left out of the list
  // keeps its own.
  models[0] = &listed[0];
  models[1] = &listed[1];
  modelCount = 2;
  const struct {
    int key;
    int32_t* selection;
    std::vector<std::string> messages;  // after each press, from the start value 0
  } cases[] = {
      {GLUT_KEY_F4,
       &textureFilterMode,
       {"Texture filtering: NEAREST NEIGHBOUR", "Texture filtering: ANISOTROPIC"}},
      {GLUT_KEY_F5,
       &mipMapMode,
       {"Mip mapping: NEAREST NEIGHBOUR", "Mip mapping: OFF", "Mip mapping: LINEAR"}},
      {GLUT_KEY_F6,
       &currentRenderMode,
       {"Render mode: Vertex arrays", "Render mode: Immediate mode", "Render mode: Display Lists",
        "Render mode: VBO"}},
  };
  for (const auto& c : cases) {
    // Selection keys act on release alone. After the i-th release the value is (i + 1) mod the
    // number of messages, so F4 runs 1, 0; F5 runs 1, 2, 0; and F6 runs 1, 2, 3, 0, ending back at
    // the start.
    for (size_t i = 0; i < c.messages.size(); ++i) {
      statusMessageVisible = false;
      release(256 + c.key);
      const int32_t expected = static_cast<int32_t>((i + 1) % c.messages.size());
      EXPECT_EQ(*c.selection, expected) << c.key;
      EXPECT_EQ(statusMessage, c.messages[i]) << c.key;
      EXPECT_TRUE(statusMessageVisible);
      for (const Model& m : listed) {
        const int32_t copied = c.key == GLUT_KEY_F4   ? m.filterMode
                               : c.key == GLUT_KEY_F5 ? m.mipMode
                                                      : static_cast<int32_t>(m.renderMode);
        EXPECT_EQ(copied, expected) << c.key;
      }
    }
  }
  // One more F6 release moves from 0 to 1, which the messages pair with vertex arrays. The
  // unlisted model keeps filter mode 0 and RENDER_VBO, the render mode paired with 0.
  release(256 + GLUT_KEY_F6);
  EXPECT_EQ(listed[1].renderMode, RENDER_VERTEX_ARRAY);
  EXPECT_EQ(unlisted.filterMode, 0);
  EXPECT_EQ(unlisted.renderMode, RENDER_VBO);
}

TEST_F(KeyboardTest, CameraKeysSetModeAndFollowAndResetTheLookOnlyForChaseModes) {
  const Vector3 turned{0.6f, 0.0f, -0.8f};
  const struct {
    unsigned char key;
    int32_t mode;
    float divisor;
    bool lookReset;
  } cases[] = {{'1', 1, 2.0f, false}, {'2', 2, 2.0f, false}, {'3', 3, 2.0f, true},
               {'4', 4, 2.0f, true},  {'5', 5, 4.0f, true}};
  // The divisor is set to 9 and the look is turned each round, so the test sees whether each key
  // sets them. Only 5 uses divisor 4, and only modes 3 to 5 reset the look to (0, 0, -1).
  for (const auto& c : cases) {
    lookDirection = turned;
    cameraFollowDivisor = 9.0f;
    release(c.key);
    EXPECT_EQ(cameraMode, c.mode);
    EXPECT_EQ(cameraFollowDivisor, c.divisor);
    EXPECT_EQ(lookDirection.x, c.lookReset ? 0.0f : turned.x) << c.key;
    EXPECT_EQ(lookDirection.z, c.lookReset ? -1.0f : turned.z) << c.key;
  }
  lookDirection = turned;
  // Releasing r resets the look direction without posting a status message.
  release('r');
  EXPECT_EQ(lookDirection.z, -1.0f);
  EXPECT_FALSE(statusMessageVisible);
}

TEST_F(KeyboardTest, WhileTheMenuShowsOnlySpecialKeyCommandsAct) {
  menu->visible = true;
  // Character keys, Esc (27) and p included, change nothing while the menu shows.
  for (int key : {int{'b'}, int{'y'}, int{'3'}, int{'r'}, int{'m'}, 27, int{'p'}}) {
    press(key);
    release(key);
  }
  EXPECT_TRUE(shadingEnabled);
  EXPECT_TRUE(diffuseMappingEnabled);
  EXPECT_TRUE(motionBlurEnabled);
  EXPECT_EQ(cameraMode, 4);
  EXPECT_FALSE(paused) << "Esc and p do nothing under the menu";
  EXPECT_FALSE(statusMessageVisible);

  // F4 still cycles texture filtering from 0 to 1, and F2 still switches the frame-rate row on.
  release(256 + GLUT_KEY_F4);
  EXPECT_EQ(textureFilterMode, 1);
  EXPECT_STREQ(statusMessage, "Texture filtering: NEAREST NEIGHBOUR");
  release(256 + GLUT_KEY_F2);
  EXPECT_TRUE(showFps);
}

TEST_F(KeyboardTest, PauseKeysPauseTheRunningRace) {
  for (int key : {27, int{'p'}}) {
    menu->visible = false;
    paused = false;
    // Releasing Esc or p pauses the race and shows the menu, with no status message.
    release(key);
    EXPECT_TRUE(paused) << key;
    EXPECT_TRUE(menu->visible) << key;
  }
  EXPECT_FALSE(statusMessageVisible);
}

TEST_F(KeyboardTest, HeldKeysNeedAGlider) {
  // With no glider, held keys are still recorded in keyState, but space fires no laser and the
  // steering keys act on nothing.
  glider = nullptr;
  press(' ');
  processHeldKeys();
  EXPECT_EQ(laserCount, 0);  // no shot without a glider to fire from
  for (int key : {int{'w'}, int{'t'}, kUp, kLeft}) press(key);
  processHeldKeys();  // and nothing to steer: no crash
  EXPECT_EQ(laserCount, 0);
  EXPECT_EQ(keyState['w'], 1);  // still held for when there is one
}

}  // namespace
