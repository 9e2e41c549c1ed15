// Auto-repeat on X11: detectable auto-repeat where the server offers it, otherwise the
// release of each release-and-press pair is recognised and dropped.
#include "app/key_repeat.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // XESetWireToEvent: sees every key event as Xlib reads it

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

struct KeyStamp {
  int type = 0;
  Window window = 0;
  unsigned int keycode = 0;
  Time time = 0;
};

KeyStamp stampOf(const XKeyEvent& key) { return {key.type, key.window, key.keycode, key.time}; }

bool sameKeyAndTime(const KeyStamp& a, const KeyStamp& b) {
  return a.window == b.window && a.keycode == b.keycode && a.time == b.time;
}

Display* filteredDisplay = nullptr;
WireToEvent convertKeyPress = nullptr;    // Xlib's own conversions, which the hooks call
WireToEvent convertKeyRelease = nullptr;
KeyStamp lastKeyEvent;                    // the key event Xlib converted last

// Presses that completed a repeat pair. A release is asked about right before its press
// is handled, so a short ring is plenty even when many pairs queue up behind a slow frame.
constexpr int kRepeatMarks = 64;
KeyStamp repeatPresses[kRepeatMarks];
int nextMark = 0;

Bool convertRelease(Display* display, XEvent* event, xEvent* wire) {
  const Bool keep = convertKeyRelease(display, event, wire);
  if (keep) lastKeyEvent = stampOf(event->xkey);
  return keep;
}

// A repeat's release and press are made together, so they are adjacent among the key
// events, with the same key and time; a player's real release and next press never fall
// in the same millisecond.
Bool convertPress(Display* display, XEvent* event, xEvent* wire) {
  const Bool keep = convertKeyPress(display, event, wire);
  if (!keep) return keep;
  const KeyStamp press = stampOf(event->xkey);
  if (lastKeyEvent.type == KeyRelease && sameKeyAndTime(lastKeyEvent, press)) {
    repeatPresses[nextMark] = press;
    nextMark = (nextMark + 1) % kRepeatMarks;
  }
  lastKeyEvent = press;
  return keep;
}

bool isMarkedRepeat(const XKeyEvent& press) {
  const KeyStamp stamp = stampOf(press);
  for (const KeyStamp& mark : repeatPresses) {
    if (mark.type == KeyPress && sameKeyAndTime(mark, stamp)) return true;
  }
  return false;
}

}  // namespace

bool initKeyRepeat() {
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) return false;
  Bool supported = False;
  if (XkbSetDetectableAutoRepeat(display, True, &supported) && supported) return true;
  filterRepeatReleases();
  return false;
}

void filterRepeatReleases() {
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr || display == filteredDisplay) return;
  filteredDisplay = display;
  lastKeyEvent = KeyStamp{};
  for (KeyStamp& mark : repeatPresses) mark = KeyStamp{};
  convertKeyPress = XESetWireToEvent(display, KeyPress, convertPress);
  convertKeyRelease = XESetWireToEvent(display, KeyRelease, convertRelease);
}

// The release being handled has just left Xlib's queue; a repeat's press is next in
// line. The server makes the two together but does not always send them together: when
// the queue is empty, a round trip brings in whatever the server had made before it.
bool isRepeatRelease() {
  if (filteredDisplay == nullptr) return false;
  if (XEventsQueued(filteredDisplay, QueuedAfterReading) == 0) XSync(filteredDisplay, False);
  if (XEventsQueued(filteredDisplay, QueuedAlready) == 0) return false;
  XEvent next;
  XPeekEvent(filteredDisplay, &next);
  return next.type == KeyPress && isMarkedRepeat(next.xkey);
}
