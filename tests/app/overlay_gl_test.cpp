// The heads-up display and the menu drawn in a real window of 640 x 480 pixels, so one
// overlay unit is one pixel: the texts land where their rows say, in their colours, and
// the menu shows the atlas rows with the highlighted half.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/hud.h"
#include "app/startup.h"
#include "app/window.h"
#include "tests/app/game_flow_fixture.h"
#include "tests/render/gl_window.h"

namespace {

// The window opened in SetUpTestSuite and every Image readback use these sizes, and the pixel
// boxes in the HUD test rely on one overlay unit being one pixel at 640 x 480.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Channels held as ints in 0..255, copied from the read-back bytes, so EXPECT_NEAR can compare
// them with a tolerance.
struct Rgb {
  int r, g, b;
};

// The window's pixels, bottom row first.
class Image {
 public:
  // Reads the back buffer, where SetUp sends drawing, without a swap. glFinish lets every queued
  // draw land first, and a pack alignment of 1 keeps rows tightly packed at 3 bytes a pixel, as at
  // indexes them.
  Image() : pixels_(kWidth * kHeight * 3) {
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
  }
  Rgb at(int x, int y) const {
    // No bounds check, and y counts from the bottom: (320, 272) is byte (272 * 640 + 320) * 3 =
    // 523200.
    const unsigned char* p = &pixels_[(y * kWidth + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
  // Lit pixels in the box [x0, x1) x [y0, y1), and the brightest red and green found.
  int litIn(int x0, int y0, int x1, int y1, Rgb* brightest = nullptr) const {
    int count = 0;
    Rgb top{0, 0, 0};
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Rgb c = at(x, y);
        // The clear colour is black, so only a pixel with some colour counts as lit.
        if (c.r + c.g + c.b == 0) continue;
        ++count;
        // Only red is compared, and ties keep the first pixel found, so a lit pixel with no red
        // never replaces top. The white and red texts checked here both have red.
        if (c.r > top.r) top = c;
      }
    }
    if (brightest != nullptr) *brightest = top;
    return count;
  }
  int litTotal() const { return litIn(0, 0, kWidth, kHeight); }

 private:
  std::vector<unsigned char> pixels_;
};

// An atlas of eight rows: row 0 red | green, row 1 blue | yellow, the rest grey; as RGBA
// bytes, top row first.
std::vector<unsigned char> atlasPixels(int size) {
  std::vector<unsigned char> px(size * size * 4);
  const Rgb colours[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 0}}};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Eight bands down and two halves across: at size 64, y = 10 is band 1, and x = 40 is the
      // right half (40 * 2 / 64 = 1), so the pixel is yellow.
      const int row = y * 8 / size;
      const Rgb c = row < 2 ? colours[row][x * 2 / size] : Rgb{128, 128, 128};
      unsigned char* p = &px[(y * size + x) * 4];
      p[0] = static_cast<unsigned char>(c.r);
      p[1] = static_cast<unsigned char>(c.g);
      p[2] = static_cast<unsigned char>(c.b);
      p[3] = 255;
    }
  }
  return px;
}

class OverlayGlTest : public GameFlowTest {
 protected:
  static void SetUpTestSuite() {
    // One window and GL context per suite; the fonts made here stay in the globals for every test
    // in it.
    ASSERT_TRUE(render_test::openTestWindow("overlay", kWidth, kHeight,
                                            GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH));
    ilInit();
    gameWindowDC = GetDC(FindWindowA("GLUT", nullptr));
    fontLarge = makeFont(-300, FW_BOLD);
    fontMedium = makeFont(-60, FW_BOLD);
    fontSmall = makeFont(-20, FW_DONTCARE);
  }

  void SetUp() override {
    GameFlowTest::SetUp();
    windowWidth = kWidth;
    windowHeight = kHeight;
    // The clock is read afresh for each test; the HUD test then expects no frame-rate row.
    fpsWindowStart = timeGetTime();
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth test and lighting are switched on so that expectOverlayStateRestored can see the
    // overlay put lighting back.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }

  // Draws the menu with the test atlas loaded straight into a texture.
  static GLuint atlasTexture() {
    // Created on the first call and kept for the rest of the suite; 0 means not made yet.
    static GLuint texture = 0;
    if (texture != 0) return texture;
    const std::vector<unsigned char> px = atlasPixels(64);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Both filters are linear, because the default minifying filter needs mipmaps and only level 0
    // is given.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL takes the first row given as t = 0, so the atlas's top band lies at the lowest t.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
  }

  // Allows 8 levels per channel for rounding in blending and filtering.
  static void expectColour(const Rgb& c, const Rgb& want, const std::string& what) {
    EXPECT_NEAR(c.r, want.r, 8) << what;
    EXPECT_NEAR(c.g, want.g, 8) << what;
    EXPECT_NEAR(c.b, want.b, 8) << what;
  }

  // createMenu over a record that is not fresh: every field is set anew, with a texture.
  static void expectCreatedWhole(Menu* m) {
    // Values unlike a fresh menu's, so the checks below prove createMenu writes them.
    m->selectedItem = 1;
    m->visible = false;
    EXPECT_EQ(createMenu(m), m);
    EXPECT_TRUE(m->visible);
    EXPECT_EQ(m->itemCount, 2);
    EXPECT_EQ(m->selectedItem, 0);
    EXPECT_EQ(m->onSelect, nullptr);
    EXPECT_NE(m->texture, 0u);
  }

  // SetUp leaves lighting on and blending off; the blending test turns blending on before drawing
  // and still expects it off afterwards.
  static void expectOverlayStateRestored() {
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
};

TEST_F(OverlayGlTest, HudDrawsEachRowWhereItBelongsInItsColour) {
  currentLap = 2;
  // Lap 1 is 61000 ms, and lap 2 has a time too; lap 3 stays 0 and should draw no line.
  lapTimes[0] = 61000;
  lapTimes[1] = 2345;
  glider->speed = 12.34f;
  countdown = 3;
  statusMessage = "Shading - OFF";
  statusMessageVisible = true;
  alphaBlendingEnabled = false;  // opaque: white rows, the digit in (1, 0.2, 0.2)
  // Any current colour: the checks at the end expect drawHud to leave it as it found it.
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);

  drawHud();
  const Image image;

  const struct {
    const char* row;
    int x0, y0, x1, y1;
    bool drawn;
  } boxes[] = {
      {"Lap 2/3", 20, 425, 260, 480, true},
      {"speed", 490, 425, 588, 480, true},
      {"km/h", 590, 428, 640, 455, true},
      {"lap 1 line", 490, 382, 640, 400, true},
      {"lap 2 line", 490, 367, 640, 382, true},
      {"no lap 3 line", 490, 340, 640, 366, false},
      {"status", 20, 366, 250, 390, true},
      {"no frame rate", 20, 396, 250, 410, false},  // below: the descender of "Lap"
      {"empty corner", 300, 10, 460, 160, false},
  };
  for (const auto& b : boxes) {
    Rgb top{};
    const int lit = image.litIn(b.x0, b.y0, b.x1, b.y1, &top);
    EXPECT_EQ(lit > 0, b.drawn) << b.row;
    // Only the right-hand column is checked for white; the texts on the left are checked for
    // presence alone.
    if (b.drawn && b.x0 > 400) expectColour(top, Rgb{255, 255, 255}, b.row);
  }
  Rgb red{};
  EXPECT_GT(image.litIn(270, 170, 470, 420, &red), 500) << "the large countdown digit";
  // 0.2 of 255 is 51, hence (255, 51, 51).
  expectColour(red, Rgb{255, 51, 51}, "countdown");

  expectOverlayStateRestored();
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.1f);
  EXPECT_FLOAT_EQ(colour[3], 0.4f);
}

TEST_F(OverlayGlTest, WithAlphaBlendingTheTextsAreHalfTransparent) {
  glEnable(GL_BLEND);
  countdown = 2;
  drawHud();
  const Image image;
  Rgb white{}, red{};
  ASSERT_GT(image.litIn(490, 382, 640, 400, &white), 0);
  // White at alpha 0.5 over black gives 127.5, and 0.8 red gives 204 and 0.2 * 0.8 * 255 = 41.
  expectColour(white, Rgb{128, 128, 128}, "white at alpha 0.5 over black");
  ASSERT_GT(image.litIn(270, 170, 470, 420, &red), 0);
  expectColour(red, Rgb{204, 41, 41}, "red at alpha 0.8 over black");
  expectOverlayStateRestored();
}

TEST_F(OverlayGlTest, BytesWithoutAGlyphDrawThePlaceholder) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // An ortho projection of one unit per pixel, so raster position (50, 50) is pixel (50, 50).
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glColor3f(1, 1, 1);
  glRasterPos2f(50, 50);
  printWithFont(fontSmall, "%s", "?\xe9\x01");
  glRasterPos2f(50, 150);
  printWithFont(fontSmall, "%s", "???");
  const Image image;
  // The two lines, 100 pixels apart, must match in red over a 160 x 40 box; the lit check below
  // keeps both from passing by being empty.
  for (int y = 0; y < 40; ++y) {
    for (int x = 40; x < 200; ++x) {
      const Rgb a = image.at(x, 40 + y), b = image.at(x, 140 + y);
      ASSERT_EQ(a.r, b.r) << x << "," << y;
    }
  }
  EXPECT_GT(image.litIn(40, 40, 200, 80), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayGlTest, MenuShowsEachItemFromItsAtlasRowWithTheHighlightedHalf) {
  testMenu_.texture = atlasTexture();
  const struct {
    int32_t selected;
    Rgb item0, item1;
  } cases[] = {{0, {0, 255, 0}, {0, 0, 255}}, {1, {255, 0, 0}, {255, 255, 0}}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // as every frame does
    testMenu_.selectedItem = c.selected;
    drawMenu();
    const Image image;
    expectColour(image.at(320, 272), c.item0, "item 0");
    expectColour(image.at(320, 208), c.item1, "item 1");
    expectColour(image.at(200, 300), c.item0, "item 0 near its top-left corner");
    expectColour(image.at(440, 180), c.item1, "item 1 near its bottom-right corner");
    // Together these bound the menu column to x >= 190 and 174 <= y < 306.
    EXPECT_EQ(image.litIn(0, 0, 190, kHeight), 0) << "left of the column";
    EXPECT_EQ(image.litIn(0, 306, kWidth, kHeight), 0) << "above the column";
    EXPECT_EQ(image.litIn(0, 0, kWidth, 174), 0) << "below the column";
    expectOverlayStateRestored();
  }

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  testMenu_.visible = false;
  drawMenu();
  EXPECT_EQ(Image().litTotal(), 0) << "a hidden menu draws nothing";
}

TEST_F(OverlayGlTest, CreateMenuLoadsTheAtlasFromTheWorkingDirectory) {
  // createMenu reads menu.png from the working directory, so the test works in a directory of its
  // own and returns to the previous one at the end.
  char dir[] = "/tmp/vx_menu_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir), 0);

  // Written top row first, as an image editor would save it.
  std::vector<unsigned char> px = atlasPixels(64);
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  ilTexImage(64, 64, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, px.data());
  // Marks the data's first row as the image's top, so band 0 is saved at the top of the file.
  ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_FILE_OVERWRITE);
  ASSERT_TRUE(ilSaveImage("menu.png"));
  ilDeleteImages(1, &image);

  Menu created;
  expectCreatedWhole(&created);

  // drawMenu draws through the global menu, pointed here at the local record.
  menu = &created;
  drawMenu();
  const Image shot;
  expectColour(shot.at(320, 272), Rgb{0, 255, 0}, "item 0 highlighted: top row, right half");
  expectColour(shot.at(320, 208), Rgb{0, 0, 255}, "item 1 plain: second row, left half");

  // No atlas at all: the menu is still made whole, with a texture object of its own, and
  // drawing it raises no GL error and restores the overlay state.
  ASSERT_EQ(unlink("menu.png"), 0);
  Menu missing;
  expectCreatedWhole(&missing);
  // A missing atlas still gets a texture object of its own, not the one made for the earlier menu.
  EXPECT_NE(missing.texture, created.texture);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  menu = &missing;
  drawMenu();
  expectOverlayStateRestored();
  ASSERT_EQ(chdir(previous), 0);
  // menu.png was unlinked above, so the directory is empty and can be removed.
  rmdir(dir);
}

}  // namespace
