// Bitmap-font text: printf-style formatting drawn through one of the three fonts made at
// start-up (fontLarge, fontMedium, fontSmall). A font is a cell holding the display list
// of character 32; the glyph of code c is that list + c - 32, for c in 32..127 only.
#pragma once

#include <cstdarg>
#include <cstdint>

// Room for the longest text drawn (a music title of 255 characters) and its terminator.
constexpr int kTextBufferSize = 256;

// Formats by the printf rules into `out` (longer results are cut at 255 characters) and
// replaces every byte outside 32..127, which has no glyph, by '?'. Returns the length;
// 0 and an empty text for a null format.
int32_t formatGlyphText(char (&out)[kTextBufferSize], const char* format, va_list args);

// Draws the formatted text at the current raster position with one display-list call,
// leaving the raster position behind the last glyph. Nothing is drawn for a null format,
// an empty text or a null font. Needs a current GL context.
void printWithFont(const int32_t* font, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
