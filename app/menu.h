// The start menu: a column of picture buttons over the game, shown at program start,
// on pause and after the third lap. Item 0 starts or resumes a race, item 1 ends the
// program. Both pictures come from the atlas "menu.png": item i in row i of eight, the
// plain picture in the left half, the highlighted one in the right half.
#pragma once

#include <cstdint>

struct Menu {
  bool visible = true;      // drawn and taking every key that goes down
  int32_t itemCount = 2;
  int32_t selectedItem = 0; // highlighted item; never reset, stays where the player left it
  uint32_t texture = 0;     // GL texture of the atlas
  void (*onSelect)(int32_t item) = nullptr;  // called on Enter; main sets onMenuSelect
};

// Created by main at start-up (createMenu) and kept for the whole run; null before.
// The pause key and the race end show it, onMenuSelect hides it.
extern Menu* menu;

// Fills a menu that the caller allocated: visible, two items, item 0 highlighted, no
// callback, and the atlas "menu.png" from the working directory as its texture. Needs a
// current GL context. Returns the same menu.
Menu* createMenu(Menu* target);

// Draws the global menu when it is visible, under the 640 x 480 overlay projection.
void drawMenu();

// Offers a key that went down (character or special code; only the low byte counts, so
// e and g move the highlight like the up and down arrows). Returns false when the menu
// is hidden or absent; otherwise acts on Enter, up/w, down/s and takes the key.
bool handleMenuKey(int key);

// The overlay space of the menu and the heads-up display: 640 x 480 units over the whole
// viewport, origin at the lower left, near 0 and far 128; the model-view is reset.
void setOverlayProjection();
