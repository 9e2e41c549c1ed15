// The menu atlas: rounded panels with centred text, rendered through FreeType.
#include "tools/menu_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Each of the 8 rows is split into two cells of 512 x 128 texels, the left one at x 0 and the
// right one at kCellWidth.
constexpr int kSize = 1024, kRows = 8, kCellWidth = kSize / 2, kCellHeight = kSize / kRows;

// Channels and opacity lie in 0..1.
struct Colour {
  double r, g, b, a;
};

// "Over" compositing of a colour with coverage onto a texel.
void blend(uint8_t* p, Colour c, double coverage) {
  // The colour's own opacity is scaled by the coverage. For example, a = 0.8 at coverage 0.5 gives
  // 0.4.
  double a = std::clamp(c.a * coverage, 0.0, 1.0);
  // The result's opacity is the source alpha plus whatever of the texel shows through. With a =
  // 0.4: over an opaque texel out is 1.0, and over a clear one it is 0.4.
  double below = p[3] / 255.0, out = a + below * (1.0 - a);
  double channel[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    // Each channel is weighted by how much each layer contributes, then divided by out to get a
    // straight, non-premultiplied value. A fully clear result keeps black.
    double mixed = out > 0.0 ? (channel[i] * a + p[i] / 255.0 * below * (1.0 - a)) / out : 0.0;
    p[i] = static_cast<uint8_t>(std::clamp(mixed, 0.0, 1.0) * 255.0 + 0.5);
  }
  p[3] = static_cast<uint8_t>(out * 255.0 + 0.5);
}

// A rounded panel filling the cell with a margin; the fill fades downwards.
void drawPanel(Image& atlas, int x0, int y0, Colour top, Colour bottom, Colour border) {
  const double margin = 6.0, radius = 28.0, borderWidth = 4.0;
  for (int y = y0; y < y0 + kCellHeight; ++y) {
    for (int x = x0; x < x0 + kCellWidth; ++x) {
      double px = x - x0 + 0.5, py = y - y0 + 0.5;
      // These are the half extents of the inner rectangle whose corners get rounded by `radius`:
      // 512 / 2 - 6 - 28 = 222 and 128 / 2 - 6 - 28 = 30.
      double hx = kCellWidth / 2.0 - margin - radius, hy = kCellHeight / 2.0 - margin - radius;
      double dx = std::max(std::fabs(px - kCellWidth / 2.0) - hx, 0.0);
      double dy = std::max(std::fabs(py - kCellHeight / 2.0) - hy, 0.0);
      // dx and dy measure how far the texel lies beyond that inner rectangle, so `inside` is a
      // rounded-rectangle distance. At the cell centre dx = dy = 0 and inside = 28.
      double inside = radius - std::hypot(dx, dy);  // distance inside the panel's edge
      // Texels more than one texel outside the edge are left untouched.
      if (inside <= -1.0) continue;
      // t is 0 at the top margin and 1 at the bottom margin, so the fill runs from `top` to
      // `bottom`.
      double t = (py - margin) / (kCellHeight - 2 * margin);
      Colour fill{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                  top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
      // Two half-ramps give anti-aliasing over two texels. Coverage is 0 at inside = -1, 0.5 at 0
      // and 1 from inside = 1 inwards.
      double edge = std::clamp(inside + 1.0, 0.0, 1.0) * 0.5 + std::clamp(inside, 0.0, 1.0) * 0.5;
      // The outer four texels inside the edge take the border colour, and the rest takes the
      // gradient.
      blend(pixelAt(atlas, x, y), inside < borderWidth ? border : fill, edge);
    }
  }
}

// Draws `text` centred in the cell; false when FreeType cannot render it.
bool drawText(Image& atlas, FT_Face face, const char* text, int x0, int y0, Colour colour) {
  // The first pass only measures: the advances are in 26.6 fixed point, so >> 6 yields whole
  // pixels. Any character FreeType cannot load fails the whole string.
  int width = 0;
  for (const char* c = text; *c; ++c) {
    if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_DEFAULT)) return false;
    width += static_cast<int>(face->glyph->advance.x >> 6);
  }
  int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  int descent = static_cast<int>(-face->size->metrics.descender >> 6);
  int penX = x0 + (kCellWidth - width) / 2;
  // This places the ascent-plus-descent box in the vertical middle of the cell: the box top sits
  // at baseline - ascent.
  int baseline = y0 + (kCellHeight + ascent - descent) / 2;
  for (const char* c = text; *c; ++c) {
    // The second pass loads each glyph again, this time rendered to a coverage bitmap.
    if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER)) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned col = 0; col < bitmap.width; ++col) {
        int x = penX + face->glyph->bitmap_left + static_cast<int>(col);
        // bitmap_top counts upward from the baseline while atlas rows go down, hence the
        // subtraction.
        int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
        // Glyph texels outside the cell are clipped, so overlong text cannot spill into a
        // neighbouring cell.
        if (x < x0 || y < y0 || x >= x0 + kCellWidth || y >= y0 + kCellHeight) continue;
        // Rows are `pitch` bytes apart, which need not equal the bitmap's width.
        double coverage = bitmap.buffer[row * bitmap.pitch + col] / 255.0;
        if (coverage > 0.0) blend(pixelAt(atlas, x, y), colour, coverage);
      }
    }
    penX += static_cast<int>(face->glyph->advance.x >> 6);
  }
  return true;
}

bool fileExists(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace

// The first candidate that opens for reading wins. An empty string means no font was found.
std::string menuFontPath() {
  const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                              "/usr/share/wine/fonts/tahomabd.ttf"};
  for (const char* path : candidates)
    if (fileExists(path)) return path;
  return "";
}

// An empty Image comes back if FreeType, the font, the pixel size or any glyph fails.
Image makeMenuAtlas() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return Image{};
  FT_Face face = nullptr;
  std::string font = menuFontPath();
  Image atlas;
  // A 76-pixel size fits the text inside the 128-texel row height.
  if (!font.empty() && !FT_New_Face(library, font.c_str(), 0, &face) && !FT_Set_Pixel_Sizes(face, 0, 76)) {
    atlas = makeImage(kSize, kSize, 4);
    // Clear texels keep a dark colour, so the atlas looks right drawn without blending too.
    for (size_t i = 0; i < atlas.pixels.size(); i += 4) {
      atlas.pixels[i] = 16, atlas.pixels[i + 1] = 20, atlas.pixels[i + 2] = 32;
    }
    const char* items[] = {"START", "EXIT"};
    bool ok = true;
    // Only rows 0 and 1 are drawn, and the loop stops at the first text that fails to render.
    for (int row = 0; row < 2 && ok; ++row) {
      int y0 = row * kCellHeight;
      drawPanel(atlas, 0, y0, {0.10, 0.13, 0.22, 0.80}, {0.04, 0.05, 0.10, 0.80}, {0.55, 0.62, 0.75, 0.9});
      ok = drawText(atlas, face, items[row], 0, y0, {0.92, 0.94, 1.0, 1.0});
      // The right cell gets an orange panel, the highlighted look of the same item.
      drawPanel(atlas, kCellWidth, y0, {1.0, 0.62, 0.12, 0.95}, {0.85, 0.30, 0.05, 0.95}, {1.0, 0.95, 0.7, 1.0});
      ok = ok && drawText(atlas, face, items[row], kCellWidth, y0, {1.0, 1.0, 1.0, 1.0});
    }
    // A partly drawn atlas is thrown away rather than returned.
    if (!ok) atlas = Image{};
  }
  // The face is released before the library that owns it.
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return atlas;
}
