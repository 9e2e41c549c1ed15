// The exhaust emitter's drawing in a real window, read back: each live particle a quad
// that shrinks and turns from white to transparent cyan with age, blended additively or
// drawn opaque, the slots drawn from the last down, and the state left for the scene.
// Seen orthographically from the emitter's +x side (where the chase camera sits), with a
// plain white texture so that the pixels show the quads' own colours.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "render/particles.h"
#include "tests/render/gl_window.h"

namespace {

using render_test::Image;

const int kSize = 200;  // pixels across the one unit that the view spans

struct Rgb {
  int r, g, b;
};

GLuint solidTexture(uint8_t value) {
  const std::vector<uint8_t> pixels(4 * 4 * 4, value);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

class ParticlesGl : public ::testing::Test {
 protected:
  void SetUp() override {
    render_test::openGlWindow(kSize, kSize);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    fresh();
  }

  void TearDown() override { glPopAttrib(); }

  // A new emitter with the white texture, and the state it runs in.
  void fresh() {
    static const GLuint white = solidTexture(255);
    static const GLuint black = solidTexture(0);
    system_ = std::make_unique<ParticleSystem>();
    system_->texture = white;
    // The state drawGlider hands over: lighting on (here with no light, so that a lit
    // quad would come out nearly black), culling and depth test on, blending off, and on
    // unit 0 a texture that is not the emitter's.
    glUseProgramObjectARB(0);
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, black);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 0.5, -0.5, 0.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5, 0, 0, 0, 0, 0, 0, 1, 0);  // screen right is -z, up is +y
  }

  // A resting particle at (0, y, z) that the run's advance takes to relative age t.
  void place(int slot, float t, float y, float z) {
    Particle& p = system_->particles[slot];
    p.alive = 1;
    p.lifetime = 80.0f;
    p.age = 80.0f * t - 1.0f;
    p.position = Vector3{0.0f, y, z};
    p.velocity = Vector3{0.0f, 0.0f, 0.0f};
  }

  Image run(bool blending, float background) {
    glClearColor(background, background, background, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    runParticleSystem(system_.get(), blending);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return render_test::readImage(kSize, kSize);
  }

  static int pixelX(float z) { return static_cast<int>((0.5f - z) * kSize); }
  static int pixelY(float y) { return static_cast<int>((0.5f + y) * kSize); }

  static Rgb at(const Image& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return Rgb{p[0], p[1], p[2]};
  }

  // Width and height in pixels of what differs from the background within `radius`
  // pixels of (x, y); 0 when nothing does.
  static void extent(const Image& image, int x, int y, int radius, uint8_t background,
                     int* width, int* height) {
    int left = kSize, right = -1, bottom = kSize, top = -1;
    for (int py = std::max(0, y - radius); py <= std::min(kSize - 1, y + radius); ++py)
      for (int px = std::max(0, x - radius); px <= std::min(kSize - 1, x + radius); ++px) {
        const uint8_t* p = image.at(px, py);
        if (p[0] == background && p[1] == background && p[2] == background) continue;
        left = std::min(left, px);
        right = std::max(right, px);
        bottom = std::min(bottom, py);
        top = std::max(top, py);
      }
    *width = right < 0 ? 0 : right - left + 1;
    *height = top < 0 ? 0 : top - bottom + 1;
  }

  std::unique_ptr<ParticleSystem> system_;
};

// Colour (1 - t, 10 - t clamped to 1, 1, alpha 1 - t) times the white texture; half size
// 0.13 - t / 20. Blended, the quad adds colour x alpha to the grey under it.
TEST_F(ParticlesGl, QuadsShrinkAndFadeWithAge) {
  struct Quad {
    float t, y, z;
    float half;           // half size
    Rgb opaque, blended;  // blended over grey 64
    bool visibleBlended;
  };
  const Quad quads[] = {
      {1.0f / 80.0f, 0.0f, 0.0f, 0.129375f, {252, 255, 255}, {255, 255, 255}, true},  // new
      {0.5f, 0.3f, -0.3f, 0.105f, {128, 255, 255}, {128, 191, 191}, true},
      {1.0f, -0.3f, -0.3f, 0.08f, {0, 255, 255}, {64, 64, 64}, false},  // fully transparent
  };
  for (bool blending : {false, true}) {
    SCOPED_TRACE(blending ? "blended" : "opaque");
    fresh();
    system_->nextSlot = 100;  // the new particle's slot; the others keep theirs
    place(7, quads[1].t, quads[1].y, quads[1].z);
    place(5000, quads[2].t, quads[2].y, quads[2].z);
    const uint8_t background = blending ? 64 : 0;
    const Image image = run(blending, background / 255.0f);
    for (const Quad& q : quads) {
      SCOPED_TRACE(q.t);
      const int x = pixelX(q.z), y = pixelY(q.y);
      const Rgb expected = blending ? q.blended : q.opaque;
      const Rgb c = at(image, x, y);
      EXPECT_NEAR(c.r, expected.r, 3);
      EXPECT_NEAR(c.g, expected.g, 3);
      EXPECT_NEAR(c.b, expected.b, 3);
      int width = 0, height = 0;
      extent(image, x, y, 28, background, &width, &height);
      const float size = 2.0f * q.half * kSize;
      if (!blending || q.visibleBlended) {
        EXPECT_NEAR(width, size, 1.5f);
        EXPECT_NEAR(height, size, 1.5f);
      } else {
        EXPECT_EQ(width, 0);
      }
    }
  }
}

// Without depth test the quad drawn last shows: the old one in slot 5 over the young,
// larger one in slot 9000.
TEST_F(ParticlesGl, SlotsAreDrawnFromTheLastDown) {
  glDisable(GL_DEPTH_TEST);
  system_->nextSlot = 100;
  place(9000, 0.25f, 0.25f, 0.25f);  // half size 0.1175
  place(5, 1.0f, 0.25f, 0.25f);      // half size 0.08
  const Image image = run(false, 0.0f);
  const int x = pixelX(0.25f), y = pixelY(0.25f);
  EXPECT_NEAR(at(image, x, y).r, 0, 3);  // slot 5 on top
  EXPECT_NEAR(at(image, x + static_cast<int>(0.1f * kSize), y).r, 191, 3);  // 9000 around it
}

TEST_F(ParticlesGl, LeavesTheStateTheSceneExpects) {
  for (bool blending : {false, true}) {
    SCOPED_TRACE(blending);
    // Lighting, blending and the blend function start opposite to what the run leaves.
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
    glTranslatef(0.1f, 0.2f, 0.3f);
    GLfloat before[16], after[16], colour[4];
    GLint depthBefore = 0, depthAfter = 0;
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    place(3, 0.5f, 0.0f, 0.0f);
    runParticleSystem(system_.get(), blending);

    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 0.5f);
    GLint value = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
