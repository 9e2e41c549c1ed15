// What the heads-up display shows: its rows, their texts and places, and when the
// status message shows; and the text formatting behind every row.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "app/hud.h"
#include "tests/app/game_flow_fixture.h"

namespace {

// Only the addresses of these cells matter: each font pointer aims at a different one, so a row's
// font is checked by comparing pointers.
int32_t fontCells[3] = {1000, 2000, 3000};

class HudTest : public GameFlowTest {
 protected:
  // The status-message window starts at 100000, the time layout() uses by default, so a default
  // layout sees a window age of 0. With showFps off there is no frame-rate row.
  void SetUp() override {
    GameFlowTest::SetUp();
    fontLarge = &fontCells[0];
    fontMedium = &fontCells[1];
    fontSmall = &fontCells[2];
    fpsWindowStart = 100000;
    showFps = false;
  }
  // The font pointers are cleared before the base teardown so that no later test draws with
  // addresses into this file's array.
  void TearDown() override {
    fontLarge = fontMedium = fontSmall = nullptr;
    GameFlowTest::TearDown();
  }

  // layoutHud fills at most kMaxHudRows rows and returns how many it wrote. Only that many are
  // copied out, in drawing order.
  std::vector<HudRow> layout(uint32_t now = 100000) {
    HudRow rows[kMaxHudRows];
    const int32_t count = layoutHud(now, rows);
    return std::vector<HudRow>(rows, rows + count);
  }

  // The row drawn at (x, y), or null.
  static const HudRow* rowAt(const std::vector<HudRow>& rows, float x, float y) {
    for (const HudRow& r : rows) {
      // Exact float equality works because the tests look rows up by whole-number positions that
      // layoutHud must produce exactly.
      if (r.x == x && r.y == y) return &r;
    }
    return nullptr;
  }
};

// With the fixture's start values (lap 1, no lap times, a fresh glider) there are exactly five
// rows, in this order, and none uses the countdown colour.
TEST_F(HudTest, BeforeTheFirstRaceShowsLapSpeedUnitOneLapLineAndTitle) {
  const std::vector<HudRow> rows = layout();
  ASSERT_EQ(rows.size(), 5u);
  const struct {
    float x, y;
    const int32_t* font;
    const char* text;
  } expected[] = {{20, 430, fontMedium, "Lap 1/3"},
                  {490, 430, fontMedium, "   0"},
                  {590, 430, fontSmall, "km/h"},
                  {490, 385, fontSmall, "Lap 1:  0: 0:  0"},
                  {10, 10, fontSmall, ""}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].x, expected[i].x) << i;
    EXPECT_EQ(rows[i].y, expected[i].y) << i;
    EXPECT_EQ(rows[i].font, expected[i].font) << i;
    EXPECT_STREQ(rows[i].text, expected[i].text) << i;
    EXPECT_FALSE(rows[i].countdownColour) << i;
  }
}

TEST_F(HudTest, SpeedReadoutIsFourWideWholeKilometresPerHourNeverNegative) {
  const struct {
    float speed;
    const char* text;
  } cases[] = {{1.0f, "   0"}, {12.34f, " 113"}, {0.2f, "   0"},
               {124.5f, "1235"}, {1001.0f, "10000"}};
  for (const auto& c : cases) {
    glider->speed = c.speed;
    EXPECT_STREQ(rowAt(layout(), 490, 430)->text, c.text) << c.speed;
  }
  glider = nullptr;
  EXPECT_STREQ(rowAt(layout(), 490, 430)->text, "   0") << "no glider yet";
}

// Lap lines step down 15 units from y 385, one per lap up to currentLap. Minutes and seconds are
// each two wide and milliseconds three wide, so 83456 ms reads 1, 23, 456.
TEST_F(HudTest, OneLapLinePerLapBegunWithBlankPaddedFields) {
  currentLap = 3;
  lapTimes[0] = 5042;
  lapTimes[1] = 83456;
  lapTimes[2] = 600000 + 59999;
  const std::vector<HudRow> rows = layout();
  EXPECT_STREQ(rowAt(rows, 20, 430)->text, "Lap 3/3");
  EXPECT_STREQ(rowAt(rows, 490, 385)->text, "Lap 1:  0: 5: 42");
  EXPECT_STREQ(rowAt(rows, 490, 370)->text, "Lap 2:  1:23:456");
  EXPECT_STREQ(rowAt(rows, 490, 355)->text, "Lap 3: 10:59:999");

  currentLap = 2;
  // Dropping back to lap 2 removes the third line even though its time is still stored.
  EXPECT_EQ(rowAt(layout(), 490, 355), nullptr);
}

TEST_F(HudTest, StatusMessageShowsOnlyInTheFirst900MsOfTheSecondWindow) {
  statusMessage = "Shading - OFF";
  statusMessageVisible = true;
  const std::vector<HudRow> rows = layout(fpsWindowStart + 100);
  const HudRow* shown = rowAt(rows, 20, 370);
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown->text, "Shading - OFF");
  EXPECT_TRUE(statusMessageVisible);
  EXPECT_NE(rowAt(layout(fpsWindowStart + 899), 20, 370), nullptr);

  // At an age of exactly 900 ms, layoutHud both hides the row and clears statusMessageVisible
  // itself.
  EXPECT_EQ(rowAt(layout(fpsWindowStart + 900), 20, 370), nullptr);
  EXPECT_FALSE(statusMessageVisible) << "cleared once the window is 900 ms old";
  EXPECT_EQ(rowAt(layout(fpsWindowStart + 100), 20, 370), nullptr) << "until a key sets it";

  // Set 950 ms into the window: cleared by the next frame without being shown.
  statusMessageVisible = true;
  EXPECT_EQ(rowAt(layout(fpsWindowStart + 950), 20, 370), nullptr);
  EXPECT_FALSE(statusMessageVisible);

  // Across the clock's wrap the window's age is still measured by unsigned difference.
  fpsWindowStart = 0xFFFFFFF0u;
  statusMessageVisible = true;
  // The age here is 0x20 - 0xFFFFFFF0 in unsigned arithmetic, which is 48 ms, inside the window.
  EXPECT_NE(rowAt(layout(0x20u), 20, 370), nullptr);
}

TEST_F(HudTest, FrameRateRowOnlyWithShowFpsAndTheStatusRowDoesNotMove) {
  framesPerSecond = 58;
  statusMessage = "Mip mapping: OFF";
  statusMessageVisible = true;
  // The status message keeps its place at (20, 370) whether or not the frame-rate row is added at
  // (20, 400).
  EXPECT_EQ(rowAt(layout(), 20, 400), nullptr);
  showFps = true;
  const std::vector<HudRow> rows = layout();
  ASSERT_NE(rowAt(rows, 20, 400), nullptr);
  EXPECT_STREQ(rowAt(rows, 20, 400)->text, "58 FPS");
  EXPECT_STREQ(rowAt(rows, 20, 370)->text, "Mip mapping: OFF");
}

TEST_F(HudTest, CountdownDigitOnlyForThreeTwoOneInRedLargeFont) {
  // The values 4 and 0 bracket the three that draw a digit.
  const struct {
    int32_t value;
    const char* text;  // null: no digit
  } cases[] = {{4, nullptr}, {3, "3"}, {2, "2"}, {1, "1"}, {0, nullptr}};
  for (const auto& c : cases) {
    countdown = c.value;
    const std::vector<HudRow> rows = layout();
    const HudRow* digit = rowAt(rows, 270, 170);
    if (c.text == nullptr) {
      EXPECT_EQ(digit, nullptr) << c.value;
      continue;
    }
    ASSERT_NE(digit, nullptr) << c.value;
    EXPECT_STREQ(digit->text, c.text);
    EXPECT_EQ(digit->font, fontLarge);
    EXPECT_TRUE(digit->countdownColour);
    EXPECT_EQ(&rows.back(), digit) << "drawn last, after the white rows";
  }
}

std::string format(const char* fmt, ...) {
  char out[kTextBufferSize];
  va_list args;
  va_start(args, fmt);
  // formatGlyphText takes a va_list, so this helper builds one. Its return value must equal the
  // length of the text it wrote.
  const int32_t length = formatGlyphText(out, fmt, args);
  va_end(args);
  EXPECT_EQ(static_cast<size_t>(length), std::string(out).size());
  return out;
}

TEST(GlyphText, FormatsByPrintfAndReplacesBytesWithoutAGlyph) {
  EXPECT_EQ(format("Lap %d/%d", 2, 3), "Lap 2/3");
  // Each byte of the two-byte UTF-8 é becomes its own '?', as do the tab and byte 0x80, while 0x7f
  // is kept as it is.
  EXPECT_EQ(format("%s", "Caf\xc3\xa9 del Mar"), "Caf?? del Mar");
  EXPECT_EQ(format("%s", "a\tb\x7f\x80"), "a?b\x7f?");
  EXPECT_EQ(format("%s", ""), "");
  EXPECT_EQ(format(nullptr), "");
  const std::string title(400, 'x');
  // A null format gives an empty string, and longer output is cut to 255 characters.
  EXPECT_EQ(format("%s", title.c_str()), std::string(255, 'x'));
}

}  // namespace
