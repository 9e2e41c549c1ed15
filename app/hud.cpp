// The heads-up display.
#include "app/hud.h"

#include <GL/glew.h>

#include <cstdio>

#include "app/menu.h"
#include "app/options.h"
#include "app/race.h"
#include "app/startup.h"
#include "app/window.h"
#include "audio/audio_system.h"
#include "physics/glider.h"
#include "platform/win32/win32.h"

namespace {

// The status message shows only in the first 900 ms of the one-second window in which
// it was set (measured from the window's start, not from the key press).
constexpr uint32_t kStatusShownMs = 900;

// The title shown bottom left; an empty string while no audio system exists.
const char* musicTitle() { return audioSystem != nullptr ? audioSystem->currentTrackName : ""; }

// Appends at index count and advances it, resetting every field so no earlier text, colour or font
// leaks into the row; callers add at most kMaxHudRows rows per layout.
HudRow& addRow(HudRow (&rows)[kMaxHudRows], int32_t& count, float x, float y,
               const int32_t* font) {
  HudRow& row = rows[count++];
  row.x = x;
  row.y = y;
  row.font = font;
  row.countdownColour = false;
  row.text[0] = '\0';
  return row;
}

// The speed readout in km/h, never below 0.
float speedReadout() {
  // Without a glider the speed counts as 1.0, which reads 0 km/h; speed 50 gives (50 - 1) x 10 =
  // 490.
  const double speed = glider != nullptr ? glider->speed : 1.0;
  const auto r = static_cast<float>((speed - 1.0) * 10.0);
  return r < 0.0f ? 0.0f : r;
}

void addLapLines(HudRow (&rows)[kMaxHudRows], int32_t& count) {
  // Capped at kRaceLaps, so after the last lap only those lines remain; each line sits 15 units
  // lower, lap 1 at y 385.
  const int32_t laps = currentLap < kRaceLaps ? currentLap : kRaceLaps;
  for (int32_t i = 1; i <= laps; ++i) {
    HudRow& row = addRow(rows, count, 490.0f, 400.0f - 15.0f * static_cast<float>(i), fontSmall);
    const int32_t t = lapTimes[i - 1];
    // Lap times are in milliseconds: 83456 prints as minutes 1, seconds 23, milliseconds 456.
    std::snprintf(row.text, sizeof row.text, "Lap %d: %2d:%2d:%3d", i, t / 60000,
                  (t % 60000) / 1000, t % 1000);
  }
}

bool statusShown(uint32_t now) {
  // Unsigned difference from the frame-rate window's start; once 900 ms pass, the flag is cleared
  // so the message does not come back in the next window.
  if (now - fpsWindowStart < kStatusShownMs && statusMessageVisible) return true;
  statusMessageVisible = false;
  return false;
}

}  // namespace

int32_t layoutHud(uint32_t now, HudRow (&rows)[kMaxHudRows]) {
  int32_t count = 0;
  std::snprintf(addRow(rows, count, 20.0f, 430.0f, fontMedium).text, kTextBufferSize,
                "Lap %d/%d", currentLap, kRaceLaps);
  std::snprintf(addRow(rows, count, 490.0f, 430.0f, fontMedium).text, kTextBufferSize,
                "%4.0f", static_cast<double>(speedReadout()));
  std::snprintf(addRow(rows, count, 590.0f, 430.0f, fontSmall).text, kTextBufferSize, "km/h");
  addLapLines(rows, count);
  std::snprintf(addRow(rows, count, 10.0f, 10.0f, fontSmall).text, kTextBufferSize, "%s",
                musicTitle());
  if (showFps) {
    std::snprintf(addRow(rows, count, 20.0f, 400.0f, fontSmall).text, kTextBufferSize,
                  "%d FPS", framesPerSecond);
  }
  // statusShown runs first so the flag is cleared even when no message is set.
  if (statusShown(now) && statusMessage != nullptr) {
    std::snprintf(addRow(rows, count, 20.0f, 370.0f, fontSmall).text, kTextBufferSize, "%s",
                  statusMessage);
  }
  // Only the digits 1 to 3 show; any other countdown value adds no row.
  if (countdown >= 1 && countdown <= 3) {
    HudRow& row = addRow(rows, count, 270.0f, 170.0f, fontLarge);
    row.countdownColour = true;
    std::snprintf(row.text, kTextBufferSize, "%d", countdown);
  }
  return count;
}

void drawHud() {
  HudRow rows[kMaxHudRows];
  const int32_t count = layoutHud(timeGetTime(), rows);

  setOverlayProjection();

  // Saves the current colour and raster position, which the white and red colours below overwrite;
  // lighting is off so glColor4f applies directly.
  glPushAttrib(GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
  if (alphaBlendingEnabled) glEnable(GL_BLEND);
  for (int32_t i = 0; i < count; ++i) {
    // The raster colour is latched from the current colour when the position is set.
    if (rows[i].countdownColour) glColor4f(1.0f, 0.2f, 0.2f, 0.8f);
    glRasterPos2f(rows[i].x, rows[i].y);
    printWithFont(rows[i].font, "%s", rows[i].text);
  }
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glPopAttrib();
}
