// The whole scene from the generated data, drawn in a real window and read back: what the
// chase camera shows from the start pose, the glider per camera mode, the laser
// billboards, the barrier with and without alpha blending, the physics debug view, and
// the state drawScene leaves.
#include "render/scene.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/keyboard.h"
#include "physics/actors.h"
#include "render/camera_math.h"
#include "render/particles.h"
#include "tests/render/gl_window.h"
#include "tests/render/scene_fixture.h"

namespace {

using render_test::Image;

const int kWidth = 320;
const int kHeight = 240;

struct Box {
  int left = kWidth, bottom = kHeight, right = -1, top = -1;
  int count = 0;
};

// The pixels in which two images differ, and their bounding box.
Box differences(const Image& a, const Image& b) {
  Box box;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = a.at(x, y);
      const uint8_t* q = b.at(x, y);
      if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.bottom = std::min(box.bottom, y);
      box.top = std::max(box.top, y);
      ++box.count;
    }
  return box;
}

// The per-channel median of a rectangle of pixels.
struct Colour {
  int r, g, b;
};
Colour medianColour(const Image& image, int left, int bottom, int right, int top) {
  std::vector<int> channel[3];
  for (int y = bottom; y <= top; ++y)
    for (int x = left; x <= right; ++x)
      for (int c = 0; c < 3; ++c) channel[c].push_back(image.at(x, y)[c]);
  int median[3];
  for (int c = 0; c < 3; ++c) {
    std::nth_element(channel[c].begin(), channel[c].begin() + channel[c].size() / 2, channel[c].end());
    median[c] = channel[c][channel[c].size() / 2];
  }
  return Colour{median[0], median[1], median[2]};
}

class SceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(render_test::startSceneTest(kWidth, kHeight));
    exhaust_[0] = glider->exhaust[0];
    exhaust_[1] = glider->exhaust[1];
    model_ = glider->model;
  }

  void TearDown() override {
    glider->exhaust[0] = exhaust_[0];
    glider->exhaust[1] = exhaust_[1];
    glider->model = model_;
    for (NxActor*& actor : laserActors) actor = nullptr;
    render_test::resetOptions();
  }

  // One frame as the frame driver draws it, with the sculpture always at 0 degrees so
  // that frames compare.
  static Image drawFrame() {
    sculptureAngle = 0;
    return render_test::drawSceneImage(kWidth, kHeight);
  }

  void hideGlider() {
    glider->model = nullptr;
    glider->exhaust[0] = glider->exhaust[1] = nullptr;
  }

  // Where a world point lands in the window, in this frame's view.
  static bool project(const Vector3& p, int* x, int* y) {
    applyCameraView();
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz) != GL_TRUE) return false;
    *x = static_cast<int>(wx);
    *y = static_cast<int>(wy);
    return *x >= 0 && *x < kWidth && *y >= 0 && *y < kHeight && wz < 1.0;
  }

  ParticleSystem* exhaust_[2] = {};
  Model* model_ = nullptr;
};

TEST_F(SceneGl, StartPoseShowsGliderAheadRoadBelowAndSkyAbove) {
  glider->exhaust[0] = glider->exhaust[1] = nullptr;
  const Image scene = drawFrame();
  glider->model = nullptr;
  const Image withoutGlider = drawFrame();

  // The glider: a patch around the middle of the lower half, in its dark blue hull.
  const Box g = differences(scene, withoutGlider);
  ASSERT_GT(g.count, kWidth * kHeight / 50);
  const int centreX = (g.left + g.right) / 2, centreY = (g.bottom + g.top) / 2;
  EXPECT_NEAR(centreX, kWidth / 2, kWidth / 10);
  EXPECT_LT(centreY, kHeight / 2);
  EXPECT_GT(g.bottom, 0);  // whole, with ground under it
  const Colour hull = medianColour(scene, centreX - 20, centreY - 5, centreX - 10, centreY + 5);
  EXPECT_GT(hull.b, hull.r + 30);

  // The road under it: grey asphalt, no colour to speak of.
  const Colour road = medianColour(scene, centreX - 10, 0, centreX + 10, std::max(0, g.bottom - 3));
  EXPECT_LT(std::max({road.r, road.g, road.b}) - std::min({road.r, road.g, road.b}), 20);
  EXPECT_LT(road.g, 200);
  EXPECT_GT(road.g, 20);

  // The sky over it: blue rather than red or green.
  const Colour sky = medianColour(scene, 0, kHeight * 4 / 5, kWidth - 1, kHeight - 1);
  EXPECT_GT(sky.b, 120);
  EXPECT_GE(sky.b, sky.r);
  EXPECT_GE(sky.b, sky.g);
}

// Mode 2 is left out: its eye, half a unit behind and above the origin, sits inside the
// generated hull, which then shows only faces turned away from it.
TEST_F(SceneGl, GliderAndExhaustAppearInTheChaseModesButNotTheFirst) {
  for (int32_t mode : {1, 3, 4, 5}) {
    SCOPED_TRACE(mode);
    cameraMode = mode;
    glider->model = model_;
    glider->exhaust[0] = exhaust_[0];
    glider->exhaust[1] = exhaust_[1];
    const Image withGlider = drawFrame();
    hideGlider();
    const int changed = differences(withGlider, drawFrame()).count;
    if (mode == 1) {
      EXPECT_EQ(changed, 0);
    } else {
      EXPECT_GT(changed, 100);
    }
  }
}

TEST_F(SceneGl, EyePositionAndSpecularValuesLeftForTheGlider) {
  for (int32_t mode : {1, 4}) {
    cameraMode = mode;
    drawFrame();
    Vector3 offset;
    cameraOffsetForMode(mode, &offset);
    GLfloat eye[3], intensity = 0, exponent = 0;
    glGetUniformfv(shaderProgram, glGetUniformLocation(shaderProgram, "eyePosition"), eye);
    glGetUniformfv(shaderProgram, glGetUniformLocation(shaderProgram, "specularIntensity"), &intensity);
    glGetUniformfv(shaderProgram, glGetUniformLocation(shaderProgram, "specularExponent"), &exponent);
    EXPECT_FLOAT_EQ(eye[0], cameraPosition.x - offset.x);
    EXPECT_FLOAT_EQ(eye[1], cameraPosition.y - offset.y);
    EXPECT_FLOAT_EQ(eye[2], cameraPosition.z - offset.z);
    EXPECT_FLOAT_EQ(intensity, 0.9f);
    EXPECT_FLOAT_EQ(exponent, 60.0f);
  }
}

TEST_F(SceneGl, LaserBillboardsGlowGreenAtTheirSpheres) {
  hideGlider();
  // Two spheres ahead of the glider, left and right of the road's middle, over the road.
  const float* r = glider->pose.rotation;
  std::vector<Vector3> places;
  for (float side : {-3.0f, 3.0f}) {
    const Vector3 turned = rotateVector(r, Vector3{15.0f, 0.0f, side});
    places.push_back(Vector3{glider->pose.position.x + turned.x, glider->pose.position.y + turned.y,
                             glider->pose.position.z + turned.z});
  }
  const Image emptyBlended = drawFrame();
  alphaBlendingEnabled = false;
  const Image emptyOpaque = drawFrame();
  for (size_t i = 0; i < places.size(); ++i) {
    laserSpawnPosition = places[i];
    laserActors[7 * i + 3] = createSphereActor(0.5f, 1.0f);  // any slots serve
    ASSERT_NE(laserActors[7 * i + 3], nullptr);
  }
  for (bool blending : {true, false}) {
    SCOPED_TRACE(blending ? "blended" : "opaque");
    alphaBlendingEnabled = blending;
    const Image lasers = drawFrame();
    const Image& empty = blending ? emptyBlended : emptyOpaque;
    EXPECT_LT(differences(lasers, empty).count, kWidth * kHeight / 20);  // nothing else changed
    for (const Vector3& p : places) {
      int x = 0, y = 0;
      ASSERT_TRUE(project(p, &x, &y));
      const uint8_t* glow = lasers.at(x, y);
      const uint8_t* before = empty.at(x, y);
      if (blending) {  // added to the road: brighter, green most of all
        EXPECT_GT(glow[0] + glow[1] + glow[2], before[0] + before[1] + before[2] + 150);
        EXPECT_GE(glow[1] - before[1], glow[0] - before[0]);
        EXPECT_GE(glow[1] - before[1], glow[2] - before[2]);
      } else {  // the texture's white core times (0.5, 1, 0.5), nothing of the road
        EXPECT_NEAR(glow[0], 128, 6);
        EXPECT_NEAR(glow[1], 255, 6);
        EXPECT_NEAR(glow[2], 128, 6);
      }
    }
  }
}

// Opaque means that what lies behind the barrier no longer shows through it.
TEST_F(SceneGl, BarrierIsBlendedOnlyWithAlphaBlending) {
  hideGlider();
  Model* const barrier = trackPhysicsModel;
  Model* const terrain = terrainModel;
  for (bool blending : {true, false}) {
    SCOPED_TRACE(blending ? "blended" : "opaque");
    alphaBlendingEnabled = blending;
    const Image full = drawFrame();
    trackPhysicsModel = nullptr;
    const Image noBarrier = drawFrame();
    trackPhysicsModel = barrier;
    terrainModel = nullptr;
    const Image noTerrain = drawFrame();
    terrainModel = terrain;

    int barrierPixels = 0, showThrough = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = full.at(x, y);
        const uint8_t* q = noBarrier.at(x, y);
        const uint8_t* s = noTerrain.at(x, y);
        if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) continue;
        ++barrierPixels;
        if (p[0] != s[0] || p[1] != s[1] || p[2] != s[2]) ++showThrough;
      }
    ASSERT_GT(barrierPixels, kWidth * kHeight / 20);
    if (blending) {
      EXPECT_GT(showThrough, barrierPixels / 10);
    } else {
      EXPECT_EQ(showThrough, 0);
    }
  }
}

// In camera mode 1 the eye sits inside the glider's box, whose faces then turn away from
// it: looking ahead and down shows the front wheels.
TEST_F(SceneGl, PhysicsDebugViewDrawsTheGlidersShapes) {
  struct Case {
    int32_t mode;
    Vector3 look;
  };
  for (const Case& c : {Case{4, {0, 0, -1}}, Case{1, {0, -0.5f, -1}}}) {
    SCOPED_TRACE(c.mode);
    cameraMode = c.mode;
    lookDirection = c.look;
    hideGlider();  // the model would hide its own box
    const Image plain = drawFrame();
    physicsDebugDraw = true;
    const Image shapes = drawFrame();
    physicsDebugDraw = false;
    EXPECT_GT(differences(plain, shapes).count, 100);
  }
}

TEST_F(SceneGl, LeavesTheDrawingStateAsAgreed) {
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  sculptureAngle = 359;
  applyCameraView();
  GLfloat before[16], after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  laserSpawnPosition = glider->pose.position;
  laserActors[0] = createSphereActor(0.5f, 1.0f);
  physicsDebugDraw = true;
  drawScene();
  EXPECT_EQ(sculptureAngle, 0);  // 359 drawn, then round to 0
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.25f);
  EXPECT_FLOAT_EQ(colour[2], 0.75f);
  GLint value = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(static_cast<GLuint>(value), laserTexture);
  glGetIntegerv(GL_BLEND_SRC_RGB, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST_RGB, &value);
  EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glColor4f(1, 1, 1, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
