// The heads-up display's rows are white at alpha 0.5, so they read only over a dark enough
// scene. In the game's own 1024 x 768 window the scene is drawn without the HUD from the
// start pose in the chase modes and from glider poses along the lap (on the road, banked
// with it, nose toward the road ahead), and every pixel inside the box of each upper row
// is checked: the text blended over it must stand out from it by at least 3:1.
//
// Per pixel rather than per row average: a stroke crossing one bright patch (a cloud, a
// rail) is lost there however dark the rest of the row is. The box is the row's ink with a
// margin of a few pixels, since a glyph is read against its immediate surroundings.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/hud.h"
#include "app/menu.h"
#include "app/options.h"
#include "app/race.h"
#include "app/startup.h"
#include "app/window.h"
#include "audio/audio_system.h"
#include "models/model.h"
#include "physics/actors.h"
#include "physics/glider.h"
#include "physics/nx_pose.h"
#include "platform/physics/nx_actor.h"
#include "platform/win32/win32.h"
#include "render/camera.h"
#include "render/scene.h"
#include "tests/app/no_anisotropy_gl.h"  // the dome is seen face on: anisotropy changes nothing
#include "tests/render/gl_window.h"
#include "tests/render/scene_fixture.h"

namespace {

using render_test::Image;

constexpr int kWidth = 1024;  // the game's window
constexpr int kHeight = 768;
constexpr double kLeastContrast = 3.0;

// WCAG relative luminance of an 8-bit sRGB colour.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const double rgb[3]) {
  return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

// The HUD's white at alpha 0.5 blended over a pixel (the framebuffer blends the stored,
// gamma-encoded values), against the pixel itself.
double textContrast(const uint8_t* p) {
  double back[3], text[3];
  for (int c = 0; c < 3; ++c) {
    back[c] = p[c] / 255.0;
    text[c] = 0.5 + 0.5 * back[c];
  }
  return (luminance(text) + 0.05) / (luminance(back) + 0.05);
}

struct Box {
  std::string text;
  float y = 0.0f;  // overlay units
  int left = kWidth, bottom = kHeight, right = -1, top = -1;
};

// Each white row of a running race's fullest HUD, drawn alone and opaque over black: the
// box of its ink, widened by a margin.
std::vector<Box> hudRowBoxes() {
  currentLap = kRaceLaps;  // all three lap lines
  for (int32_t& t : lapTimes) t = 1 * 60000 + 58 * 1000 + 888;
  glider->speed = 112.0f;  // four digits
  showFps = true;
  framesPerSecond = 60;
  statusMessage = "Parallax mapping - OFF";
  statusMessageVisible = true;
  fpsWindowStart = timeGetTime();
  static AudioSystem music;
  std::snprintf(music.currentTrackName, sizeof music.currentTrackName, "Night Circuit");
  audioSystem = &music;
  HudRow rows[kMaxHudRows];
  const int32_t count = layoutHud(timeGetTime(), rows);
  audioSystem = nullptr;

  constexpr int kMargin = 3;
  std::vector<Box> boxes;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  for (int32_t i = 0; i < count; ++i) {
    if (rows[i].countdownColour) continue;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    setOverlayProjection();
    glColor4f(1, 1, 1, 1);
    glRasterPos2f(rows[i].x, rows[i].y);
    printWithFont(rows[i].font, "%s", rows[i].text);
    const Image ink = render_test::readImage(kWidth, kHeight);
    Box box;
    box.text = rows[i].text;
    box.y = rows[i].y;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (ink.at(x, y)[0] == 0) continue;
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y), box.top = std::max(box.top, y);
      }
    EXPECT_GT(box.right, box.left) << "row '" << box.text << "' drew nothing";
    box.left = std::max(0, box.left - kMargin);
    box.right = std::min(kWidth - 1, box.right + kMargin);
    box.bottom = std::max(0, box.bottom - kMargin);
    box.top = std::min(kHeight - 1, box.top + kMargin);
    boxes.push_back(box);
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  return boxes;
}

Vector3 operator-(const Vector3& a, const Vector3& b) {
  return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector3 scaled(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 cross(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 normalised(const Vector3& a) { return scaled(a, 1.0f / std::sqrt(dot(a, a))); }

// The glider on the road at a waypoint: its up axis the road's normal there (the normal
// of the positioning model's points, model axes), its nose toward the waypoint `ahead`
// further on.
Pose poseOnRoad(int32_t index, int32_t ahead, float height) {
  const int32_t count = trackPositionModel->positionCount;
  auto waypoint = [&](int32_t i) {
    const float* p = trackPositions + 3 * (i % count);
    return Vector3{p[0], p[1], p[2]};
  };
  const float* n = trackPositionModel->normals.data() + 3 * 4 * index;
  const float* m = trackMatrix;
  const Vector3 up = normalised(Vector3{m[0] * n[0] + m[4] * n[1] + m[8] * n[2],
                                        m[1] * n[0] + m[5] * n[1] + m[9] * n[2],
                                        m[2] * n[0] + m[6] * n[1] + m[10] * n[2]});
  const Vector3 toward = waypoint(index + ahead) - waypoint(index);
  const Vector3 forward = normalised(toward - scaled(up, dot(toward, up)));
  const Vector3 axes[3] = {forward, up, cross(forward, up)};  // the pose's columns
  Pose pose;
  for (int c = 0; c < 3; ++c) {
    pose.rotation[0 * 3 + c] = axes[c].x;
    pose.rotation[1 * 3 + c] = axes[c].y;
    pose.rotation[2 * 3 + c] = axes[c].z;
  }
  const Vector3 at = waypoint(index);
  pose.position = Vector3{at.x + up.x * height, at.y + up.y * height, at.z + up.z * height};
  return pose;
}

bool nearCrate(const Vector3& at, float distance) {
  for (NxActor* const* pyramid : {pyramidActors1, pyramidActors2})
    for (int i = 0; i < kPyramidCrates; ++i) {
      if (pyramid[i] == nullptr) continue;
      const NxVec3 p = pyramid[i]->getGlobalPosition();
      const Vector3 d = Vector3{p.x, p.y, p.z} - at;
      if (dot(d, d) < distance * distance) return true;
    }
  return false;
}

struct View {
  std::string name;
  Pose pose;
};

// The start pose, and a glider on the road every 25 waypoints, looking 3 waypoints on.
// Left out: a spot whose road ahead dives or climbs by more than 10 degrees (it looks
// across a jump's gap, where the glider flies rather than drives), and one inside a crate
// pyramid (the crates fill the view there, and a glider scatters them).
std::vector<View> lapViews() {
  std::vector<View> views{{"start", poseFromNx(glider->actor->getGlobalPose())}};
  for (int32_t w = 20; w < trackPositionModel->positionCount; w += 25) {
    const Pose pose = poseOnRoad(w, 3, 2.0f);  // the glider's origin rides about 2 up
    if (std::fabs(pose.rotation[3]) > std::sin(10.0f * 3.14159265f / 180.0f)) continue;
    if (nearCrate(pose.position, 20.0f)) continue;
    views.push_back({"waypoint " + std::to_string(w), pose});
  }
  return views;
}

// Pixels left at the clear colour.
int undrawnPixels(const Image& scene, const std::vector<Box>& boxes) {
  int count = 0;
  for (const Box& box : boxes)
    for (int y = box.bottom; y <= box.top; ++y)
      for (int x = box.left; x <= box.right; ++x) {
        const uint8_t* p = scene.at(x, y);
        count += p[0] == 0 && p[1] == 0 && p[2] == 0;
      }
  return count;
}

struct Worst {
  double contrast = 1e9;
  std::string row;
  uint8_t rgb[3] = {};
};

class SkyContrastGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(render_test::openTestWindow("sky contrast", kWidth, kHeight,
                                            GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ACCUM));
    glViewport(0, 0, kWidth, kHeight);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    render_test::buildGameScene();
    gameWindowDC = GetDC(FindWindowA("GLUT", nullptr));
    fontMedium = makeFont(-60, FW_BOLD);
    fontSmall = makeFont(-20, FW_DONTCARE);
    windowWidth = kWidth;
    windowHeight = kHeight;
    aspectRatio = static_cast<float>(kWidth) / kHeight;
  }

  void SetUp() override {
    ASSERT_NE(glider, nullptr);
    ASSERT_NE(glider->actor, nullptr);
    render_test::resetOptions();
  }

  void TearDown() override {
    currentLap = 1;
    clearLapTimes();
    showFps = statusMessageVisible = false;
    statusMessage = "";
    glider->pose = poseFromNx(glider->actor->getGlobalPose());
    updateCameraFromPose(glider->pose);
    glider->speed = 1.0f;
    render_test::resetOptions();
  }

  // The scene as the frame driver draws it before the HUD.
  static Image drawView(const Pose& pose, int32_t mode) {
    glider->pose = pose;
    updateCameraFromPose(pose);
    cameraMode = mode;
    return render_test::drawSceneImage(kWidth, kHeight);
  }

  static Worst worstContrast(const Image& scene, const std::vector<Box>& boxes) {
    Worst worst;
    for (const Box& box : boxes)
      for (int y = box.bottom; y <= box.top; ++y)
        for (int x = box.left; x <= box.right; ++x) {
          const double c = textContrast(scene.at(x, y));
          if (c >= worst.contrast) continue;
          worst.contrast = c;
          worst.row = box.text;
          std::copy(scene.at(x, y), scene.at(x, y) + 3, worst.rgb);
        }
    return worst;
  }
};

TEST_F(SkyContrastGl, UpperHudRowsKeepThreeToOneOverTheSceneBehindThem) {
  // The rows over the sky: everything above the middle of the screen. The music title at
  // the bottom lies over the road and the barrier; it is measured and shown, not judged.
  std::vector<Box> upper, title;
  for (const Box& box : hudRowBoxes()) (box.y > 240.0f ? upper : title).push_back(box);
  ASSERT_EQ(upper.size(), 8u);  // lap, speed, km/h, three lap lines, frame rate, status
  ASSERT_NE(trackPositionModel, nullptr);
  ASSERT_NE(trackPositions, nullptr);

  const std::vector<View> views = lapViews();
  ASSERT_GE(views.size(), 15u);

  for (const View& view : views) {
    for (int32_t mode : {3, 4, 5}) {
      const Image scene = drawView(view.pose, mode);
      EXPECT_EQ(undrawnPixels(scene, upper), 0) << view.name << ": the sky dome closes the scene";
      const Worst worst = worstContrast(scene, upper), bottom = worstContrast(scene, title);
      std::printf("%-13s mode %d: worst %.2f under '%s' (behind it %d %d %d); title row %.2f\n",
                  view.name.c_str(), mode, worst.contrast, worst.row.c_str(), worst.rgb[0],
                  worst.rgb[1], worst.rgb[2], bottom.contrast);
      EXPECT_GE(worst.contrast, kLeastContrast)
          << view.name << ", camera mode " << mode << ": row '" << worst.row << "' over "
          << int{worst.rgb[0]} << " " << int{worst.rgb[1]} << " " << int{worst.rgb[2]};
    }
  }
}

}  // namespace
