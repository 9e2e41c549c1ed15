// Bitmap fonts: CreateFontA finds the face through fontconfig, wglUseFontBitmapsA renders
// its glyphs with FreeType into glBitmap display lists. The only file that sees the
// FreeType and fontconfig headers.
#include "platform/win32/win32.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Debian's fonts-wine puts Tahoma here, in a folder fontconfig does not index.
const char* const kWineFontDir = "/usr/share/wine/fonts";
const char* const kFallbackFamily = "sans-serif";
const int kDefaultPixelHeight = 16;  // for height 0
// Keeps a mistaken height from asking for glyph bitmaps of hundreds of megabytes.
const int kMaxPixelHeight = 1024;

struct GdiFont {
  std::string file;
  int faceIndex = 0;
  std::string family;
  int pixelSize = 0;  // em height in pixels
  bool bold = false;  // weight >= 600 was asked for
};

std::mutex fontsMutex;
std::set<GdiFont*> liveFonts;           // CreateFontA adds, DeleteObject removes
std::map<HDC, GdiFont*> selectedFonts;  // SelectObject writes, DeleteObject clears

// --- Finding the face --------------------------------------------------------------

// A private configuration that also indexes the wine fonts; built on first use and kept
// for the whole run, so nobody else's fontconfig set-up can drop the added folder.
FcConfig* fontConfig() {
  static FcConfig* config = [] {
    FcConfig* loaded = FcInitLoadConfigAndFonts();
    if (loaded != nullptr) {
      FcConfigAppFontAddDir(loaded, reinterpret_cast<const FcChar8*>(kWineFontDir));
    }
    return loaded;
  }();
  return config;
}

bool hasFamily(FcPattern* match, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  }
  return false;
}

// The best installed face for `family`; with `exact`, only a face of that very family.
bool matchFace(const char* family, bool bold, bool exact, GdiFont* font) {
  FcConfig* config = fontConfig();
  if (config == nullptr) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;

  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  int index = 0;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                     (!exact || hasFamily(match, family));
  if (found) {
    font->file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) font->faceIndex = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
      font->family = reinterpret_cast<const char*>(name);
    }
  }
  FcPatternDestroy(match);
  return found;
}

// The named face, else a sans face with one line on stderr saying so.
bool findFace(const char* faceName, bool bold, GdiFont* font) {
  const std::string wanted = faceName != nullptr ? faceName : "";
  if (!wanted.empty() && matchFace(wanted.c_str(), bold, true, font)) return true;
  if (!matchFace(kFallbackFamily, bold, false, font)) {
    std::fprintf(stderr, "Font \"%s\" not found and no sans face to stand in for it\n",
                 wanted.c_str());
    return false;
  }
  std::fprintf(stderr, "Font \"%s\" not found; using %s%s (%s) instead\n", wanted.c_str(),
               font->family.c_str(), bold ? " Bold" : "", font->file.c_str());
  return true;
}

// --- FreeType ----------------------------------------------------------------------

// One library and face for the length of one call; FreeType objects are not shared
// between threads, so each call has its own.
struct FaceScope {
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  bool open(const GdiFont& font) {
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return false;
    }
    if (FT_New_Face(library, font.file.c_str(), font.faceIndex, &face) != 0) {
      face = nullptr;
      return false;
    }
    return true;
  }
  ~FaceScope() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

// The cell height in font units: ascent plus descent as Windows measures them, from the
// OS/2 table's Windows metrics where the face has them.
int64_t cellUnits(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFFu) {
    const int64_t cell = static_cast<int64_t>(os2->usWinAscent) + os2->usWinDescent;
    if (cell > 0) return cell;
  }
  return static_cast<int64_t>(face->ascender) - face->descender;
}

// Negative: the em (character) height; positive: the cell height, ascent plus descent.
int pixelSizeFor(FT_Face face, int height) {
  int64_t pixels = kDefaultPixelHeight;
  if (height < 0) {
    pixels = -static_cast<int64_t>(height);
  } else if (height > 0) {
    const int64_t cell = cellUnits(face);
    const int64_t em = face->units_per_EM;
    pixels = cell > 0 && em > 0 ? (height * em + cell / 2) / cell : height;
  }
  return static_cast<int>(std::clamp<int64_t>(pixels, 1, kMaxPixelHeight));
}

// --- Glyph bitmaps -----------------------------------------------------------------

struct GlyphBitmap {
  int width = 0;
  int rows = 0;
  float xorig = 0;
  float yorig = 0;
  float advance = 0;
};

const unsigned char* rowFromTop(const FT_Bitmap& bitmap, int row) {
  // A negative pitch means the rows are stored bottom row first.
  const int pitch = bitmap.pitch;
  const int stored = pitch >= 0 ? row : static_cast<int>(bitmap.rows) - 1 - row;
  return bitmap.buffer + static_cast<ptrdiff_t>(stored) * (pitch >= 0 ? pitch : -pitch);
}

// 1-bit rows, most significant bit first, bottom row first, byte aligned: glBitmap's
// layout with the unpack state set in wglUseFontBitmapsA.
bool packRows(const FT_Bitmap& bitmap, std::vector<GLubyte>* bits) {
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  const int rowBytes = (width + 7) / 8;
  bits->assign(static_cast<size_t>(rowBytes) * rows, 0);
  for (int r = 0; r < rows; ++r) {
    const unsigned char* src = rowFromTop(bitmap, r);
    GLubyte* dst = bits->data() + static_cast<size_t>(rows - 1 - r) * rowBytes;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::copy(src, src + rowBytes, dst);
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (int x = 0; x < width; ++x) {
        if (src[x] >= 128) dst[x / 8] |= static_cast<GLubyte>(0x80u >> (x % 8));
      }
    } else {
      return false;
    }
  }
  return true;
}

GlyphBitmap renderGlyph(FT_Face face, FT_ULong code, std::vector<GLubyte>* bits) {
  GlyphBitmap glyph;
  bits->clear();
  const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO;
  if (FT_Load_Char(face, code, flags) != 0) return glyph;  // draws nothing, moves nothing
  const FT_GlyphSlot slot = face->glyph;
  glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
  // A space has no bitmap; a pixel format we cannot pack leaves only the advance.
  if (slot->bitmap.width == 0 || slot->bitmap.rows == 0 || !packRows(slot->bitmap, bits)) {
    bits->clear();
    return glyph;
  }
  glyph.width = static_cast<int>(slot->bitmap.width);
  glyph.rows = static_cast<int>(slot->bitmap.rows);
  glyph.xorig = static_cast<float>(-slot->bitmap_left);
  glyph.yorig = static_cast<float>(glyph.rows - slot->bitmap_top);
  return glyph;
}

void compileGlyph(FT_Face face, FT_ULong code, GLuint list, std::vector<GLubyte>* bits) {
  const GlyphBitmap glyph = renderGlyph(face, code, bits);
  glNewList(list, GL_COMPILE);
  glBitmap(glyph.width, glyph.rows, glyph.xorig, glyph.yorig, glyph.advance, 0.0f,
           bits->empty() ? nullptr : bits->data());
  glEndList();
}

bool selectedFont(HDC dc, GdiFont* font) {
  std::lock_guard<std::mutex> lock(fontsMutex);
  const auto it = selectedFonts.find(dc);
  if (it == selectedFonts.end()) return false;
  *font = *it->second;
  return true;
}

}  // namespace

HFONT CreateFontA(int height, int /*width*/, int /*escapement*/, int /*orientation*/,
                  int weight, DWORD /*italic*/, DWORD /*underline*/, DWORD /*strikeOut*/,
                  DWORD /*charSet*/, DWORD /*outputPrecision*/, DWORD /*clipPrecision*/,
                  DWORD /*quality*/, DWORD /*pitchAndFamily*/, LPCSTR faceName) {
  auto* font = new GdiFont;
  font->bold = weight >= 600;
  FaceScope scope;
  if (!findFace(faceName, font->bold, font) || !scope.open(*font)) {
    delete font;
    return nullptr;
  }
  font->pixelSize = pixelSizeFor(scope.face, height);
  std::lock_guard<std::mutex> lock(fontsMutex);
  liveFonts.insert(font);
  return font;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr) return nullptr;
  auto* font = static_cast<GdiFont*>(object);
  std::lock_guard<std::mutex> lock(fontsMutex);
  if (font != nullptr && liveFonts.count(font) == 0) return nullptr;
  GdiFont* previous = nullptr;
  const auto it = selectedFonts.find(dc);
  if (it != selectedFonts.end()) previous = it->second;
  if (font != nullptr) {
    selectedFonts[dc] = font;
  } else if (it != selectedFonts.end()) {
    selectedFonts.erase(it);
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto* font = static_cast<GdiFont*>(object);
  std::lock_guard<std::mutex> lock(fontsMutex);
  if (liveFonts.erase(font) == 0) return FALSE;
  // A device context must never keep a freed font.
  for (auto it = selectedFonts.begin(); it != selectedFonts.end();) {
    it = it->second == font ? selectedFonts.erase(it) : std::next(it);
  }
  delete font;
  return TRUE;
}

BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase) {
  GdiFont font;
  if (dc == nullptr || !selectedFont(dc, &font)) return FALSE;
  if (glXGetCurrentContext() == nullptr) return FALSE;
  // List 0 does not exist, and the lists must not run past the last name.
  if (listBase == 0 || (count > 0 && listBase > UINT32_MAX - (count - 1))) return FALSE;
  FaceScope scope;
  if (!scope.open(font) || FT_Set_Pixel_Sizes(scope.face, 0, font.pixelSize) != 0) return FALSE;

  // glBitmap copies the bitmap into the list when it is compiled, so the unpack state
  // only has to hold during this call.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  std::vector<GLubyte> bits;
  for (DWORD i = 0; i < count; ++i) {
    compileGlyph(scope.face, static_cast<FT_ULong>(first) + i, listBase + i, &bits);
  }
  glPopClientAttrib();
  return TRUE;
}

bool fontChoiceForTesting(HFONT handle, FontChoiceForTesting* choice) {
  auto* font = static_cast<GdiFont*>(handle);
  std::lock_guard<std::mutex> lock(fontsMutex);
  if (choice == nullptr || liveFonts.count(font) == 0) return false;
  *choice = FontChoiceForTesting{font->file, font->family, font->pixelSize, font->bold};
  return true;
}
