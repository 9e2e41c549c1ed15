// The glyph display lists in a real window: they move the raster position by FreeType's
// advances and draw exactly FreeType's glyph bitmaps.
#include "platform/win32/win32.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace {

const int kWidth = 400;
const int kHeight = 120;

HFONT createFont(int height, int weight) {
  return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     FF_DONTCARE | DEFAULT_PITCH, "Tahoma");
}

// 96 glyph lists made the way the game makes its fonts, and what the font was.
struct FontLists {
  GLuint base = 0;
  FontChoiceForTesting choice{};
};

// FreeType's own view of a face at a pixel size, opened apart from the code under test.
struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  Face(const FontChoiceForTesting& choice) {
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, choice.file.c_str(), 0, &face), 0);
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, choice.pixelSize), 0);
  }
  ~Face() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  // Loads (and with `render`, rasterises) a character as a monochrome glyph.
  FT_GlyphSlot load(char c, bool render) {
    const FT_Int32 flags =
        FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | (render ? FT_LOAD_RENDER : 0);
    EXPECT_EQ(FT_Load_Char(face, static_cast<unsigned char>(c), flags), 0);
    return face->glyph;
  }
  float advance(const std::string& text) {
    float sum = 0;
    for (char c : text) sum += static_cast<float>(load(c, false)->advance.x) / 64.0f;
    return sum;
  }
};

class FontsGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int argc = 1;
    char name[] = "win32_fonts_gl_test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(kWidth, kHeight);
    glutCreateWindow("fonts");
    dc_ = GetDC(FindWindowA("GLUT", nullptr));
  }

  void SetUp() override {
    ASSERT_NE(dc_, nullptr);
    // Window pixels, origin at the lower-left corner; draw into the private back buffer.
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
  }

  static FontLists makeFont(int height, int weight) {
    FontLists lists;
    lists.base = glGenLists(96);
    HFONT font = createFont(height, weight);
    EXPECT_NE(font, nullptr);
    EXPECT_TRUE(fontChoiceForTesting(font, &lists.choice));
    HGDIOBJ previous = SelectObject(dc_, font);
    EXPECT_TRUE(wglUseFontBitmapsA(dc_, 32, 96, lists.base));
    SelectObject(dc_, previous);
    EXPECT_TRUE(DeleteObject(font));
    return lists;
  }

  // Draws `text` from raster position (x, y); returns where the raster position ends.
  static std::pair<float, float> draw(const FontLists& font, const std::string& text, int x,
                                      int y) {
    glRasterPos2i(x, y);
    glListBase(font.base - 32);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    GLfloat position[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_TRUE(valid);
    return {position[0], position[1]};
  }

  static HDC dc_;
};

HDC FontsGlTest::dc_ = nullptr;

TEST_F(FontsGlTest, RasterMovesByTheSumOfAdvances) {
  struct Case {
    int height;
    int weight;
    std::string text;
  };
  const Case cases[] = {
      {-20, FW_DONTCARE, "Lap 1/3   287 km/h"},
      {-20, FW_BOLD, "Lap 1/3   287 km/h"},
      {-20, FW_NORMAL, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {-20, FW_NORMAL, "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7f"},
      {-60, FW_BOLD, "0:42.17"},
      {-300, FW_BOLD, "3"},
      {-20, FW_NORMAL, "   "},  // spaces draw nothing but still move on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " " + c.text);
    const FontLists font = makeFont(c.height, c.weight);
    Face face(font.choice);
    const auto end = draw(font, c.text, 0, 0);
    EXPECT_FLOAT_EQ(end.first, face.advance(c.text));
    EXPECT_FLOAT_EQ(end.second, 0.0f);
    glDeleteLists(font.base, 96);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontsGlTest, BoldIsWiderThanRegular) {
  const FontLists regular = makeFont(-20, FW_NORMAL);
  const FontLists bold = makeFont(-20, FW_BOLD);
  const std::string text = "Velotrex 0:42.17";
  EXPECT_GT(draw(bold, text, 0, 0).first, draw(regular, text, 0, 0).first);
  glDeleteLists(regular.base, 96);
  glDeleteLists(bold.base, 96);
}

// Lit pixels of the back buffer, row 0 at the bottom.
std::vector<bool> readLit() {
  glFinish();
  std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<bool> lit(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < lit.size(); ++i) lit[i] = rgba[i * 4] > 127;
  return lit;
}

// FreeType's bitmaps of `text` laid side by side from pen position (x, y).
std::vector<bool> expectedLit(Face& face, const std::string& text, int x, int y) {
  std::vector<bool> lit(static_cast<size_t>(kWidth) * kHeight);
  for (char c : text) {
    const FT_GlyphSlot slot = face.load(c, true);
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const unsigned char byte = bitmap.buffer[r * bitmap.pitch + col / 8];
        if ((byte & (0x80 >> (col % 8))) == 0) continue;
        const int px = x + slot->bitmap_left + static_cast<int>(col);
        const int py = y + slot->bitmap_top - 1 - static_cast<int>(r);  // FreeType rows run down
        if (px >= 0 && px < kWidth && py >= 0 && py < kHeight) lit[py * kWidth + px] = true;
      }
    }
    x += static_cast<int>(slot->advance.x / 64);
  }
  return lit;
}

TEST_F(FontsGlTest, DrawsFreeTypesGlyphBitmaps) {
  struct Case {
    int height;
    int weight;
    std::string text;
  };
  const Case cases[] = {
      {-20, FW_NORMAL, "Fg 7jQ}"},  // asymmetric glyphs, descenders, a space
      {-60, FW_BOLD, "Lap 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FontLists font = makeFont(c.height, c.weight);
    Face face(font.choice);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);  // latched by glRasterPos
    draw(font, c.text, 10, 30);
    const std::vector<bool> lit = readLit();
    const std::vector<bool> expected = expectedLit(face, c.text, 10, 30);
    int litCount = 0;
    int wrong = 0;
    for (size_t i = 0; i < lit.size(); ++i) {
      litCount += lit[i];
      wrong += lit[i] != expected[i];
    }
    EXPECT_GT(litCount, 50);
    EXPECT_EQ(wrong, 0);
    glDeleteLists(font.base, 96);
  }
}

TEST_F(FontsGlTest, LeavesThePixelUnpackStateAsItWas) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
  const FontLists font = makeFont(-20, FW_NORMAL);
  GLint alignment = 0;
  GLint lsbFirst = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
  EXPECT_EQ(alignment, 4);
  EXPECT_EQ(lsbFirst, GL_TRUE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  // The lists were built with the byte order of the glyphs, not the caller's.
  Face face(font.choice);
  EXPECT_FLOAT_EQ(draw(font, "Ab", 0, 0).first, face.advance("Ab"));
  glDeleteLists(font.base, 96);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontsGlTest, RefusesWithoutFontOrWithBadListNumbers) {
  EXPECT_FALSE(wglUseFontBitmapsA(dc_, 32, 96, glGenLists(1)));  // nothing selected
  HFONT font = createFont(-20, FW_NORMAL);
  SelectObject(dc_, font);
  EXPECT_FALSE(wglUseFontBitmapsA(dc_, 32, 96, 0));
  EXPECT_FALSE(wglUseFontBitmapsA(dc_, 32, 96, 0xFFFFFFF0u));  // runs past the last name
  EXPECT_TRUE(wglUseFontBitmapsA(dc_, 32, 0, 1));              // nothing asked, nothing done
  DeleteObject(font);                                          // still selected: unselected
  EXPECT_FALSE(wglUseFontBitmapsA(dc_, 32, 96, 1));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontsGlTest, WindowIsFoundByItsClass) {
  const HWND window = FindWindowA("GLUT", nullptr);
  EXPECT_NE(window, nullptr);
  EXPECT_EQ(GetDC(window), dc_);
  EXPECT_EQ(FindWindowA("SomethingElse", nullptr), nullptr);
}

}  // namespace
