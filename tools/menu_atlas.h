// "menu.png": the start menu's picture atlas. Eight rows of equal height; item i uses
// row i, its left half plain and its right half highlighted. Row 0 reads START (start a
// race or resume), row 1 EXIT; the other rows are clear. Text rendered with FreeType.
#pragma once

#include <string>

#include "tools/image.h"

// The atlas, 1024 x 1024: each cell is 512 x 128 texels for the menu's 256 x 64 units,
// so the text keeps its proportions. Empty when no usable font file is found.
Image makeMenuAtlas();

// The bold sans-serif face used for the text: DejaVu Sans Bold, else Wine's Tahoma Bold.
std::string menuFontPath();
