// The physics debug view's own geometry in a real window: the de-indexing triangle drawer
// and its grow-only scratch arrays, and the unit cylinder and plane, whose faces must point
// outward since back faces are culled while they are drawn.
#include "render/debug_draw.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/render/gl_window.h"

namespace {

const int kSize = 128;

// Triangles drawn by `draw`, counted by the GL.
template <typename Draw>
GLuint trianglesDrawn(Draw draw) {
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  draw();
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint count = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
  glDeleteQueries(1, &query);
  return count;
}

class DebugDrawGl : public ::testing::Test {
 protected:
  void SetUp() override {
    render_test::openGlWindow(kSize, kSize);
    glUseProgramObjectARB(0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // Share of the window that `draw` covers, seen from `eye` towards (0, 0, 0.5).
  template <typename Draw>
  static double coverage(float ex, float ey, float ez, Draw draw) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    const bool alongY = std::fabs(ey) > 0.0f;
    gluLookAt(ex, ey, ez, 0, 0, 0.5, 0, alongY ? 0 : 1, alongY ? 1 : 0);
    draw();
    const render_test::Image image = render_test::readImage(kSize, kSize);
    int lit = 0;
    for (size_t i = 0; i < image.rgb.size(); i += 3) lit += image.rgb[i] > 0 ? 1 : 0;
    return static_cast<double>(lit) / (kSize * kSize);
  }
};

TEST_F(DebugDrawGl, TriangleListDrawsEveryTriangleAndGrowsItsArraysOnlyWhenNeeded) {
  std::vector<float> points;
  for (int i = 0; i < 200; ++i) {
    points.insert(points.end(), {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
  }
  std::vector<uint32_t> triangles;
  for (uint32_t i = 0; i < 3 * 200; ++i) triangles.push_back(i);

  struct Step {
    int32_t triangles;
    int32_t capacityAfter;
    bool sameArrays;  // the arrays were kept
  };
  const Step steps[] = {{100, 300, false}, {50, 300, true}, {0, 300, true}, {200, 600, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.triangles);
    const float* before = scratchVertices;
    EXPECT_EQ(trianglesDrawn([&] { drawTriangleList(triangles.data(), s.triangles, points.data()); }),
              static_cast<GLuint>(s.triangles));
    EXPECT_EQ(scratchCapacity, s.capacityAfter);
    if (s.sameArrays) {  // (a regrown block may land at the old address: not checked)
      EXPECT_EQ(scratchVertices, before);
    }
  }
}

TEST_F(DebugDrawGl, TriangleListGivesFlatUnitNormalsAndZeroForNoArea) {
  const float points[] = {0, 0, 0, 2, 0, 0, 0, 3, 0, 4, 4, 4};
  const uint32_t triangles[] = {0, 1, 2, 0, 3, 3};  // the second has no area
  drawTriangleList(triangles, 2, points);
  const float expected[6][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int v = 0; v < 6; ++v)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(scratchNormals[3 * v + c], expected[v][c]) << v;
  EXPECT_FLOAT_EQ(scratchVertices[3 * 4 + 0], 4.0f);  // the second triangle's corners, in order
  EXPECT_FLOAT_EQ(scratchVertices[3 * 2 + 1], 3.0f);
}

// From every side the closed cylinder shows its outline: a face wound inward would be
// culled and leave a hole. Radius 1 and length 1 along z, seen orthographically.
TEST_F(DebugDrawGl, UnitCylinderIsClosedWithOutwardFaces) {
  struct View {
    float x, y, z;
    double share;  // outline area over the window's 4 x 4 units
  };
  const double twelveGon = 3.0;  // area of the regular 12-gon of radius 1
  const View views[] = {{0, 0, 5, twelveGon / 16}, {0, 0, -5, twelveGon / 16},
                        {5, 0, 0.5f, 2.0 / 16},    {-5, 0, 0.5f, 2.0 / 16},
                        {0, 5, 0.5f, 2.0 / 16},    {0, -5, 0.5f, 2.0 / 16}};
  for (const View& v : views) {
    SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z);
    EXPECT_NEAR(coverage(v.x, v.y, v.z, drawUnitCylinder), v.share, 0.01) << v.share;
  }
  EXPECT_EQ(trianglesDrawn(drawUnitCylinder), 24u + 12u + 12u);
}

TEST_F(DebugDrawGl, UnitPlaneFacesUp) {
  EXPECT_NEAR(coverage(0, 5, 0, drawUnitPlane), 4.0 / 16, 0.01);
  EXPECT_EQ(coverage(0, -5, 0, drawUnitPlane), 0.0);
}

}  // namespace
