// Bitmap-font text.
#include "app/hud_text.h"

#include <GL/glew.h>

#include <cstdio>

namespace {

constexpr unsigned char kFirstGlyph = 32;
constexpr unsigned char kLastGlyph = 127;
// Drawn for bytes the fonts have no glyph for (a music title may hold accented letters or
// UTF-8 sequences): calling their lists would run past the font's 96.
constexpr char kPlaceholderGlyph = '?';

}  // namespace

int32_t formatGlyphText(char (&out)[kTextBufferSize], const char* format, va_list args) {
  out[0] = '\0';
  if (format == nullptr) return 0;
  const int written = std::vsnprintf(out, kTextBufferSize, format, args);
  if (written <= 0) {
    out[0] = '\0';
    return 0;
  }
  const int32_t length = written < kTextBufferSize ? written : kTextBufferSize - 1;
  for (int32_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c < kFirstGlyph || c > kLastGlyph) out[i] = kPlaceholderGlyph;
  }
  return length;
}

void printWithFont(const int32_t* font, const char* format, ...) {
  if (font == nullptr || format == nullptr) return;
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  const int32_t length = formatGlyphText(text, format, args);
  va_end(args);
  if (length == 0) return;
  glPushAttrib(GL_LIST_BIT);
  glListBase(static_cast<GLuint>(*font) - kFirstGlyph);
  glCallLists(length, GL_UNSIGNED_BYTE, text);
  glPopAttrib();
}
