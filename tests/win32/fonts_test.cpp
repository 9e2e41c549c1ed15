// CreateFontA face lookup and sizing, and the font handles; nothing here needs a display.
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace {

// Tests that name these files skip when the regular one cannot be read.
const char* const kTahoma = "/usr/share/wine/fonts/tahoma.ttf";
const char* const kTahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";

// The arguments the game passes, with height, weight and face free.
HFONT createFont(int height, int weight, const char* face) {
  return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     FF_DONTCARE | DEFAULT_PITCH, face);
}

FontChoiceForTesting choiceOf(HFONT font) {
  FontChoiceForTesting choice{};
  EXPECT_TRUE(fontChoiceForTesting(font, &choice));
  return choice;
}

// Turns a small number into a distinct handle value, so each test has its own device context
// without a window.
HDC fakeDc(int n) { return reinterpret_cast<HDC>(static_cast<intptr_t>(0x1000 + n)); }

TEST(CreateFontA, FindsTahomaAmongTheWineFonts) {
  if (access(kTahoma, R_OK) != 0) GTEST_SKIP() << "fonts-wine is not installed";
  struct Case {
    const char* face;
    int weight;
    const char* file;
  };
  // 600 is the bold threshold: 599 stays on the regular file, 600 picks tahomabd.ttf, and
  // lower-case "tahoma" shows the face name is matched without regard to case.
  const Case cases[] = {
      {"Tahoma", FW_DONTCARE, kTahoma}, {"Tahoma", FW_NORMAL, kTahoma},
      {"Tahoma", 599, kTahoma},         {"Tahoma", 600, kTahomaBold},
      {"Tahoma", FW_BOLD, kTahomaBold}, {"tahoma", FW_BOLD, kTahomaBold},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.weight));
    ::testing::internal::CaptureStderr();
    HFONT font = createFont(-20, c.weight, c.face);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(font, nullptr);
    const FontChoiceForTesting choice = choiceOf(font);
    EXPECT_EQ(choice.file, c.file);
    EXPECT_EQ(choice.family, "Tahoma");
    EXPECT_EQ(choice.bold, c.weight >= 600);
    EXPECT_TRUE(DeleteObject(font));
  }
}

TEST(CreateFontA, UnknownFaceFallsBackToSansWithOneLine) {
  for (const char* face : {"No Such Face Velotrex", "", static_cast<const char*>(nullptr)}) {
    std::string files[2];
    for (const bool bold : {false, true}) {
      SCOPED_TRACE(std::string(face != nullptr ? face : "(null)") + (bold ? " bold" : ""));
      ::testing::internal::CaptureStderr();
      HFONT font = createFont(-20, bold ? FW_BOLD : FW_NORMAL, face);
      const std::string said = ::testing::internal::GetCapturedStderr();
      ASSERT_NE(font, nullptr);
      const FontChoiceForTesting choice = choiceOf(font);
      // The bool indexes the array: regular goes to files[0], bold to files[1].
      files[bold] = choice.file;
      EXPECT_EQ(access(choice.file.c_str(), R_OK), 0);
      EXPECT_NE(choice.family, face != nullptr ? face : "");
      // One line that names the missing face and what stands in for it.
      ASSERT_FALSE(said.empty());
      // The only newline must be the last character, so the message is exactly one line.
      EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
      if (face != nullptr) {
        EXPECT_NE(said.find(face), std::string::npos) << said;
      }
      EXPECT_NE(said.find(choice.family), std::string::npos) << said;
      EXPECT_NE(said.find(choice.file), std::string::npos) << said;
      EXPECT_TRUE(DeleteObject(font));
    }
    EXPECT_NE(files[0], files[1]) << "bold should pick the bold face of the stand-in";
  }
}

struct HeightCase {
  int height;
  int pixelSize;
};

// Each requested height gives its pixel size.
void expectPixelSizes(std::initializer_list<HeightCase> cases) {
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(c.height);
    HFONT font = createFont(c.height, FW_NORMAL, "Tahoma");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(choiceOf(font).pixelSize, c.pixelSize);
    DeleteObject(font);
  }
}

TEST(CreateFontA, HeightSetsThePixelSize) {
  // A negative height gives its magnitude as the pixel size, 0 gives 16, and anything above 1024
  // is held at 1024, INT_MIN included even though its magnitude does not fit in an int.
  expectPixelSizes({{-20, 20}, {-60, 60}, {-300, 300}, {0, 16}, {-5000, 1024}, {INT_MIN, 1024}});
}

// A positive height is scaled by 2048/2472: 24 gives 19.9, so 20; 300 gives 248.5, so 249; 1 gives
// 0.83, so 1.
TEST(CreateFontA, PositiveHeightIsTheCellHeight) {
  if (access(kTahoma, R_OK) != 0) GTEST_SKIP() << "fonts-wine is not installed";
  // Tahoma's cell is 2049 + 423 units of its 2048-unit em (Windows ascent and descent).
  expectPixelSizes({{24, 20}, {300, 249}, {1, 1}});
}

TEST(SelectObject, ReturnsThePreviousFontAndRefusesStrangers) {
  HFONT a = createFont(-20, FW_NORMAL, "Tahoma");
  HFONT b = createFont(-20, FW_BOLD, "Tahoma");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const HDC dc = fakeDc(1);
  const HDC other = fakeDc(2);
  // A context with nothing selected returns null from its first selection.
  EXPECT_EQ(SelectObject(dc, a), nullptr);
  EXPECT_EQ(SelectObject(other, b), nullptr);  // each device context has its own
  EXPECT_EQ(SelectObject(dc, b), a);
  int stranger = 0;
  EXPECT_EQ(SelectObject(dc, &stranger), nullptr);  // not a font: refused
  EXPECT_EQ(SelectObject(dc, a), b);                // selection unchanged by the refusal
  EXPECT_EQ(SelectObject(dc, nullptr), a);          // restoring "nothing selected"
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
  // A null device context gives null and leaves other contexts alone: other still holds b.
  EXPECT_EQ(SelectObject(nullptr, a), nullptr);
  EXPECT_EQ(SelectObject(other, nullptr), b);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
}

TEST(DeleteObject, FreesOnceAndUnselects) {
  HFONT font = createFont(-20, FW_NORMAL, "Tahoma");
  HFONT other = createFont(-20, FW_NORMAL, "Tahoma");
  ASSERT_NE(font, nullptr);
  const HDC dc = fakeDc(3);
  SelectObject(dc, font);
  EXPECT_TRUE(DeleteObject(font));
  // The device context no longer holds the freed font.
  EXPECT_EQ(SelectObject(dc, other), nullptr);
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(nullptr));
  FontChoiceForTesting choice;
  // The freed handle is unknown afterwards, so a second delete and the query both fail.
  EXPECT_FALSE(fontChoiceForTesting(font, &choice));
  SelectObject(dc, nullptr);
  EXPECT_TRUE(DeleteObject(other));
}

TEST(WglUseFontBitmapsA, RefusesWithoutFontOrContext) {
  HFONT font = createFont(-20, FW_NORMAL, "Tahoma");
  const HDC dc = fakeDc(4);
  EXPECT_FALSE(wglUseFontBitmapsA(dc, 32, 96, 1));  // no font selected
  SelectObject(dc, font);
  // A selected font is not enough: without a current GL context no lists are built.
  EXPECT_FALSE(wglUseFontBitmapsA(dc, 32, 96, 1));  // no GL context current
  EXPECT_FALSE(wglUseFontBitmapsA(nullptr, 32, 96, 1));
  SelectObject(dc, nullptr);
  DeleteObject(font);
}

TEST(FindWindowA, NoWindowBeforeTheWindowSystemStarts) {
  // These tests create no window, so a lookup by the GLUT class or by no class finds nothing, and
  // GetDC of a null window gives null.
  EXPECT_EQ(FindWindowA("GLUT", nullptr), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  EXPECT_EQ(GetDC(nullptr), nullptr);
}

}  // namespace
