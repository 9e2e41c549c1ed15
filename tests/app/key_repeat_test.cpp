// Held keys in the real game with real X events: the game's start-up runs in this
// process and the test turns the window system's loop, while xdotool holds a key down
// through the X server for 2.5 s and the server repeats it (250 ms delay, 30 a second).
// Each hold must reach the game as key-down events only, then one key-up at the end:
// F3 switches the wireframe once, 0 moves the music on by one title, and Down on the
// menu moves the highlight once per repeated key-down; two quick taps that queue up
// behind a busy frame still act twice. Both ways are checked: the server's detectable
// auto-repeat that start-up asks for, and the release filter used where a server
// refuses it.
//
// The key callbacks that the window system calls are linked through to the test
// (-Wl,--wrap), which counts them on their way into the game.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/key_repeat.h"
#include "app/keyboard.h"
#include "app/menu.h"
#include "app/options.h"
#include "app/startup.h"
#include "app/window.h"
#include "audio/audio_system.h"
#include "tests/app/no_anisotropy_gl.h"  // the tests are about keys, not filtering

// Last: Xlib's macros (None, Bool, ...) would clash with the names above.
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// What reached the game while xdotool typed, for the watched key only: 'D' per key-down and
// 'U' per key-up, in order.
struct HoldRecord {
  int key = -1;           // key code
  bool special = false;   // special-key callbacks, not character ones
  std::string events;
  int highlightStays = 0;  // key-downs that left the menu's highlight where it was
  int polygonModes = 0;    // glPolygonMode calls, one per wireframe switch
};
HoldRecord hold;

void note(bool special, int key, char event) {
  if (special == hold.special && key == hold.key) hold.events += event;
}

void frame() {
  onIdle();
  glutMainLoopEvent();
}

void framesFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) frame();
}

// Runs the xdotool commands (a shell command) and returns what reached the game for the
// key. With `pumping`, the game runs meanwhile; without, it is busy and every event
// waits in the queue until the commands are done.
HoldRecord typeKeys(const std::string& commands, int key, bool special, bool pumping) {
  hold = HoldRecord{};
  hold.key = key;
  hold.special = special;
  std::atomic<bool> done{false};
  const std::string command = "timeout 60 xdotool " + commands + " >/dev/null 2>&1";
  int status = -1;
  std::thread typist([&] {
    status = std::system(command.c_str());
    done = true;
  });
  while (pumping && !done) frame();
  typist.join();
  EXPECT_EQ(status, 0) << command;
  // The last events may still be on their way from the server.
  XSync(glXGetCurrentDisplay(), False);
  framesFor(std::chrono::milliseconds(500));
  return hold;
}

// Holds the key (an X keysym name) for 2.5 s through the X server while the game runs.
HoldRecord holdKey(const char* keysym, int key, bool special) {
  const std::string name(keysym);
  return typeKeys("keydown " + name + " sleep 2.5 keyup " + name, key, special, true);
}

// A hold as the game should see it: the repeats as key-downs, then one key-up.
void expectOneHold(const HoldRecord& record, const char* what) {
  const size_t downs = record.events.find_first_not_of('D');
  EXPECT_EQ(record.events, std::string(downs, 'D') + "U") << what;
  // 2.25 s of repeats at 30 a second; far fewer still show that the key repeated.
  EXPECT_GE(downs, 11u) << what << ": " << record.events;
}

void holdF3TogglesWireframeOnce() {
  const bool before = wireframeEnabled;
  const HoldRecord record = holdKey("F3", GLUT_KEY_F3, true);
  expectOneHold(record, "F3");
  EXPECT_EQ(record.polygonModes, 1);
  EXPECT_NE(wireframeEnabled, before);
}

void holdZeroMovesTheMusicOnOnce() {
  ASSERT_NE(audioSystem, nullptr);
  ASSERT_GE(audioSystem->playList.size(), 2u) << "the run directory's music folder";
  menu->visible = false;  // the character commands act only without the menu
  const uint32_t next = audioSystem->nextTrackIndex % audioSystem->playList.size();
  const HoldRecord record = holdKey("0", '0', false);
  expectOneHold(record, "0");
  EXPECT_EQ(audioSystem->nextTrackIndex, next + 1);
}

void holdDownMovesTheHighlightPerKeyDown() {
  menu->visible = true;
  const HoldRecord record = holdKey("Down", GLUT_KEY_DOWN, true);
  expectOneHold(record, "Down");
  EXPECT_EQ(record.highlightStays, 0) << record.events;
}

// Two quick taps that queue up behind a busy frame: the release of the first and the
// press of the second lie next to each other, as a repeat's would, but are 100 ms apart.
void twoTapsWhileBusyActTwice() {
  const bool before = wireframeEnabled;
  const HoldRecord record =
      typeKeys("keydown F3 sleep 0.1 keyup F3 sleep 0.1 keydown F3 sleep 0.1 keyup F3",
               GLUT_KEY_F3, true, false);
  EXPECT_EQ(record.events, "DUDU");
  EXPECT_EQ(record.polygonModes, 2);
  EXPECT_EQ(wireframeEnabled, before);
}

class HeldKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int argc = 1;
    char name[] = "velotrex";
    char* argv[] = {name, nullptr};
    startGame(&argc, argv);
    display = glXGetCurrentDisplay();
    ASSERT_NE(display, nullptr);
    glutReshapeWindow(320, 240);  // a small window draws faster
    const Window window = glXGetCurrentDrawable();
    XWindowAttributes attributes{};
    for (int i = 0; i < 200; ++i) {
      frame();
      XGetWindowAttributes(display, window, &attributes);
      if (attributes.map_state == IsViewable) break;
    }
    ASSERT_EQ(attributes.map_state, IsViewable);
    // The keys go to the game window wherever the pointer is.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &savedDelay, &savedInterval);
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 250, 33);
    XAutoRepeatOn(display);
    XSync(display, False);
  }

  static void TearDownTestSuite() {
    if (display == nullptr) return;
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, savedDelay, savedInterval);
    XSync(display, False);
  }

  static Display* display;
  static unsigned int savedDelay;
  static unsigned int savedInterval;
};
Display* HeldKeys::display = nullptr;
unsigned int HeldKeys::savedDelay = 660;
unsigned int HeldKeys::savedInterval = 40;

}  // namespace

extern "C" {
void __real__Z9onKeyDownhii(unsigned char key, int x, int y);
void __real__Z7onKeyUphii(unsigned char key, int x, int y);
void __real__Z13onSpecialDowniii(int key, int x, int y);
void __real__Z11onSpecialUpiii(int key, int x, int y);
void __real_glPolygonMode(GLenum face, GLenum mode);

void __wrap__Z9onKeyDownhii(unsigned char key, int x, int y) {
  note(false, key, 'D');
  __real__Z9onKeyDownhii(key, x, y);
}
void __wrap__Z7onKeyUphii(unsigned char key, int x, int y) {
  note(false, key, 'U');
  __real__Z7onKeyUphii(key, x, y);
}
void __wrap__Z13onSpecialDowniii(int key, int x, int y) {
  note(true, key, 'D');
  const int32_t before = menu != nullptr ? menu->selectedItem : -1;
  __real__Z13onSpecialDowniii(key, x, y);
  if (key == hold.key && menu != nullptr && menu->visible && menu->selectedItem == before) {
    ++hold.highlightStays;
  }
}
void __wrap__Z11onSpecialUpiii(int key, int x, int y) {
  note(true, key, 'U');
  __real__Z11onSpecialUpiii(key, x, y);
}
void __wrap_glPolygonMode(GLenum face, GLenum mode) {
  ++hold.polygonModes;
  __real_glPolygonMode(face, mode);
}
}  // extern "C"

TEST_F(HeldKeys, EachHoldActsOnceWithTheServersDetectableRepeat) {
  Bool supported = False;
  EXPECT_TRUE(XkbGetDetectableAutoRepeat(display, &supported));
  EXPECT_TRUE(supported);
  holdDownMovesTheHighlightPerKeyDown();
  holdF3TogglesWireframeOnce();
  holdZeroMovesTheMusicOnOnce();
  twoTapsWhileBusyActTwice();
}

// Last: the filter stays on for the rest of the run.
TEST_F(HeldKeys, EachHoldActsOnceWithTheReleaseFilterWhereTheServerRefuses) {
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, False, &supported);
  ASSERT_FALSE(XkbGetDetectableAutoRepeat(display, &supported));
  filterRepeatReleases();
  holdDownMovesTheHighlightPerKeyDown();
  holdF3TogglesWireframeOnce();
  holdZeroMovesTheMusicOnOnce();
  twoTapsWhileBusyActTwice();
}
