// Key auto-repeat as the game expects it of the window system: while a key is held its
// repeats arrive as key-down events only, and its key-up callback runs once, when the key
// really comes up. An X server reports each repeat as a release followed by a press of
// the same key, which would run the key-up commands again and again while a key is held.
// Main thread only. Kept apart from window.cpp because Xlib's internal header, needed
// for the event hook, defines macros (min, max) that clash with the standard library.
#pragma once

// Once the game window exists: asks the X server of the current GL context to report
// repeats as presses only (XKB detectable auto-repeat). Where the server refuses, the
// release filter below is turned on instead. Returns whether the server agreed. Does
// nothing and returns false without a current context.
bool initKeyRepeat();

// The fallback, on the display of the current GL context: from now on, each release
// that Xlib reads with a press of the same key and time stamp right behind it counts as
// the first half of a repeat.
void filterRepeatReleases();

// Asked by the key-up callbacks that initWindow registers, while the window system is
// handing over a release: true when that release is the first half of a repeat and
// must not reach the game. Always false without the filter.
bool isRepeatRelease();
