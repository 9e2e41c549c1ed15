// The physics debug view in a real window: the de-indexing triangle drawer and its
// grow-only scratch arrays, the unit cylinder and plane, whose faces must point outward
// since back faces are culled while they are drawn, and the shapes of real engine actors
// drawn by type, read back as pixels, depth and triangle counts.
#include "render/debug_draw.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/user_data.h"
#include "tests/physics/engine_support.h"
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

// Unlit white, no program, depth test and culling on, a view 4 units across.
void setUpDebugView() {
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

class DebugDrawGl : public ::testing::Test {
 protected:
  void SetUp() override { setUpDebugView(); }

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

// Shapes of real engine actors, all static so that nothing moves, drawn by type. Seen
// orthographically down -z unless a test looks from elsewhere: screen right is +x, up +y.
class DebugShapesGl : public enginetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    render_test::openGlWindow(kSize, kSize);  // the context, before its state is saved
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    setUpDebugView();
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
  }
  void TearDown() override {
    glPopAttrib();
    SceneTest::TearDown();
  }

  NxActor* actorOf(std::vector<NxShapeDesc*> shapes, const NxMat34& pose = NxMat34()) {
    NxActorDesc desc;
    desc.shapes = std::move(shapes);
    desc.globalPose = pose;
    NxActor* actor = scene->createActor(desc);
    EXPECT_NE(actor, nullptr);
    return actor;
  }

  static render_test::Image drawn(NxActor* actor) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawActorShapes(actor);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return render_test::readImage(kSize, kSize);
  }

  static void expectWhite() {
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (float c : colour) EXPECT_FLOAT_EQ(c, 1.0f);
  }
};

constexpr float kUnitsPerPixel = 4.0f / kSize;

// What is drawn, in world units of the front view (x and y of the lit pixels).
struct Extent {
  float left = 0, right = 0, bottom = 0, top = 0;
};
Extent litExtent(const render_test::Image& image) {
  int left = kSize, right = -1, bottom = kSize, top = -1;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (image.at(x, y)[0] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      bottom = std::min(bottom, y);
      top = std::max(top, y + 1);
    }
  if (right < 0) return Extent{};
  return Extent{-2 + left * kUnitsPerPixel, -2 + right * kUnitsPerPixel,
                -2 + bottom * kUnitsPerPixel, -2 + top * kUnitsPerPixel};
}

void expectExtent(const Extent& e, float left, float right, float bottom, float top) {
  const float pixel = 1.5f * kUnitsPerPixel;
  EXPECT_NEAR(e.left, left, pixel);
  EXPECT_NEAR(e.right, right, pixel);
  EXPECT_NEAR(e.bottom, bottom, pixel);
  EXPECT_NEAR(e.top, top, pixel);
}

NxMat33 rotationZ(float angle) {
  NxMat33 r;
  r.m[0][0] = r.m[1][1] = std::cos(angle);
  r.m[1][0] = std::sin(angle);
  r.m[0][1] = -r.m[1][0];
  return r;
}

// Every shape once by its type. Wheels and meshes without a record, and meshes whose
// record has no description, are left out while the rest still draw; and the last shape
// goes first, so that the scratch arrays end up holding the first shape's triangle.
TEST_F(DebugShapesGl, ActorShapesGoLastToFirstWithoutThoseLackingTheirRecord) {
  std::vector<float> corners;
  for (int i = 0; i < 8; ++i)
    corners.insert(corners.end(), {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  NxConvexMeshDesc hullDesc;
  hullDesc.numVertices = 8;
  hullDesc.pointStrideBytes = 12;
  hullDesc.points = corners.data();
  NxConvexMesh* hull = sdk->createConvexMesh(hullDesc);
  ASSERT_NE(hull, nullptr);
  NxConvexShapeDesc firstDesc, lastDesc;
  firstDesc.meshData = lastDesc.meshData = hull;
  NxBoxShapeDesc boxDesc;
  NxSphereShapeDesc sphereDesc;
  NxWheelShapeDesc wheelDesc;
  NxActor* actor = actorOf({&firstDesc, &boxDesc, &sphereDesc, &wheelDesc, &lastDesc});
  ASSERT_NE(actor, nullptr);
  NxShape* const* shapes = actor->getShapes();

  // The records' descriptions: one triangle each, told apart by their corners.
  const float firstPoints[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float lastPoints[9] = {5, 5, 5, 6, 5, 5, 5, 6, 5};
  const uint32_t triangle[3] = {0, 1, 2};
  NxConvexMeshDesc firstMesh, lastMesh;
  for (NxConvexMeshDesc* mesh : {&firstMesh, &lastMesh}) {
    mesh->numVertices = 3;
    mesh->numTriangles = 1;
    mesh->triangles = triangle;
  }
  firstMesh.points = firstPoints;
  lastMesh.points = lastPoints;
  ShapeRecord records[5];
  for (int i = 0; i < 5; ++i) shapes[i]->userData = &records[i];

  const GLuint box = trianglesDrawn([] { glutSolidCube(2.0); });
  const GLuint sphere = trianglesDrawn([] { glutSolidSphere(1.0, 12, 12); });
  const GLuint cylinder = trianglesDrawn(drawUnitCylinder);
  struct Case {
    const char* name;
    bool wheelAndMeshRecords;
    bool descriptions;
    GLuint triangles;
  };
  const Case cases[] = {{"every record", true, true, box + sphere + cylinder + 2},
                        {"records without descriptions", true, false, box + sphere + cylinder},
                        {"no wheel or mesh records", false, true, box + sphere}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records[0].meshDescription = c.descriptions ? &firstMesh : nullptr;
    records[4].meshDescription = c.descriptions ? &lastMesh : nullptr;
    for (int i : {0, 3, 4}) shapes[i]->userData = c.wheelAndMeshRecords ? &records[i] : nullptr;
    EXPECT_EQ(trianglesDrawn([actor] { drawActorShapes(actor); }), c.triangles);
  }
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(scratchVertices[i], firstPoints[i]) << i;
  for (int i = 0; i < 5; ++i) shapes[i]->userData = nullptr;
}

// Seen from above, the depth buffer gives the drawn plane's height under each pixel: it
// must pass 0.1 below the pose's position in world y, whatever the tilt (lowered along
// the tilted normal it would lie 0.2 below here). Drawn unlit in its own colour.
TEST_F(DebugShapesGl, PlaneLiesATenthBelowItsPoseInWorldYUnlitAndLeavesWhite) {
  const float tilt = 60.0f * 3.14159265f / 180.0f;
  NxPlaneShapeDesc planeDesc;
  NxActor* actor = actorOf({&planeDesc}, NxMat34{rotationZ(tilt), NxVec3(0.3f, 1.0f, -0.2f)});
  ASSERT_NE(actor, nullptr);
  const NxMat34 pose = actor->getShapes()[0]->getGlobalPose();
  const NxVec3 normal = pose.M.column(1);
  const NxVec3 through = pose.t - NxVec3(0.0f, 0.1f, 0.0f);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, 0, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 10, 0, 0, 0, 0, 0, 0, -1);  // screen right is +x, up is -z
  glEnable(GL_LIGHTING);  // with no light on: anything drawn lit would come out black
  glDisable(GL_LIGHT0);
  glColor4f(1, 0, 0, 1);
  const render_test::Image image = drawn(actor);
  std::vector<float> depth(kSize * kSize);
  glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

  for (int px : {10, 64, 117})
    for (int py : {10, 64, 117}) {
      SCOPED_TRACE(testing::Message() << px << " " << py);
      const float x = -2 + (px + 0.5f) * kUnitsPerPixel, z = 2 - (py + 0.5f) * kUnitsPerPixel;
      const float expected =
          through.y - (normal.x * (x - through.x) + normal.z * (z - through.z)) / normal.y;
      EXPECT_NEAR(10.0f - 20.0f * depth[static_cast<size_t>(py) * kSize + px], expected, 0.01f);
      EXPECT_NEAR(image.at(px, py)[0], 26, 2);  // (0.1, 0.2, 0.3)
      EXPECT_NEAR(image.at(px, py)[1], 51, 2);
      EXPECT_NEAR(image.at(px, py)[2], 77, 2);
    }
  expectWhite();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

// Two triangles per cell of (rows - 1) x (columns - 1), less the holes, at the corners
// the engine gives in world coordinates, in the field's blue.
TEST_F(DebugShapesGl, HeightFieldSendsTwoTrianglesPerCellLessHolesAndLeavesWhite) {
  struct Case {
    uint32_t rows, columns;
    bool hole;
    GLuint triangles;
  };
  const Case cases[] = {{2, 2, false, 2}, {3, 4, false, 12}, {3, 3, true, 7},
                        {1, 4, false, 0}, {4, 1, false, 0}};
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 5, 0, 0, 0, 0, 0, 0, -1);  // from above: screen right is +x, up is -z
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    std::vector<NxHeightFieldSample> samples(c.rows * c.columns);
    if (c.hole) samples[1 * c.columns + 1].materialIndex1 = 9;  // cell (1, 1), second triangle
    NxHeightFieldDesc fieldDesc;
    fieldDesc.nbRows = c.rows;
    fieldDesc.nbColumns = c.columns;
    fieldDesc.samples = samples.data();
    NxHeightField* field = sdk->createHeightField(fieldDesc);
    ASSERT_NE(field, nullptr);
    NxHeightFieldShapeDesc shapeDesc;
    shapeDesc.heightField = field;
    shapeDesc.rowScale = shapeDesc.columnScale = 0.5f;
    shapeDesc.holeMaterial = 9;
    NxActor* actor = actorOf({&shapeDesc}, NxMat34{NxMat33(), NxVec3(-0.25f, 0.0f, -0.25f)});
    ASSERT_NE(actor, nullptr);

    glColor4f(1, 0, 0, 1);
    EXPECT_EQ(trianglesDrawn([actor] { drawActorShapes(actor); }), c.triangles);
    expectWhite();
    if (c.triangles > 0) {  // the first cell covers the middle of the view
      const render_test::Image image = drawn(actor);
      EXPECT_NEAR(image.at(kSize / 2, kSize / 2)[0], 26, 2);  // (0.1, 0.1, 0.7)
      EXPECT_NEAR(image.at(kSize / 2, kSize / 2)[1], 26, 2);
      EXPECT_NEAR(image.at(kSize / 2, kSize / 2)[2], 179, 2);
    }
  }
}

// A sphere of the radius at each end of the height along the shape's y axis, joined by a
// cylinder with no gap; a height of 0 leaves one sphere's outline.
TEST_F(DebugShapesGl, CapsuleIsTwoSpheresJoinedByACylinderAlongItsY) {
  struct Case {
    float radius, height;
    bool turned;  // a quarter turn about z: the axis lies along -x
  };
  const Case cases[] = {{0.5f, 2.0f, false}, {0.4f, 1.5f, true}, {0.8f, 0.0f, false}};
  const NxVec3 at(0.2f, -0.1f, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radius << " " << c.height << " " << c.turned);
    NxCapsuleShapeDesc capsuleDesc;
    capsuleDesc.radius = c.radius;
    capsuleDesc.height = c.height;
    NxActor* actor =
        actorOf({&capsuleDesc}, NxMat34{c.turned ? rotationZ(3.14159265f / 2) : NxMat33(), at});
    ASSERT_NE(actor, nullptr);
    const render_test::Image image = drawn(actor);
    const float along = c.height / 2 + c.radius, across = c.radius;
    const float halfX = c.turned ? along : across, halfY = c.turned ? across : along;
    expectExtent(litExtent(image), at.x - halfX, at.x + halfX, at.y - halfY, at.y + halfY);
    // Along the axis every pixel between the ends is covered.
    const int cx = static_cast<int>((at.x + 2) / kUnitsPerPixel);
    const int cy = static_cast<int>((at.y + 2) / kUnitsPerPixel);
    const int reach = static_cast<int>(along / kUnitsPerPixel) - 1;
    int gaps = 0;
    for (int k = -reach; k <= reach; ++k) {
      const uint8_t* p = c.turned ? image.at(cx + k, cy) : image.at(cx, cy + k);
      gaps += p[0] == 0 ? 1 : 0;
    }
    EXPECT_EQ(gaps, 0);
  }
}

// At the pose the wheel visuals wrote, not the engine's: a cylinder of the wheel's radius
// and as long as it, across the visual frame's x axis (the axle), centred on the wheel.
TEST_F(DebugShapesGl, WheelIsDrawnAtItsVisualPoseAsLongAsItsRadius) {
  NxWheelShapeDesc wheelDesc;
  wheelDesc.radius = 0.5f;
  NxActor* actor = actorOf({&wheelDesc}, NxMat34{NxMat33(), NxVec3(-1.2f, 1.2f, 0.0f)});
  ASSERT_NE(actor, nullptr);
  ShapeRecord record;
  actor->getShapes()[0]->userData = &record;
  record.visualPosition[0] = 0.8f;
  record.visualPosition[1] = -0.6f;
  struct Case {
    const char* name;
    float rotation[9];  // row-major
    float halfWidth;    // across the view, in x
  };
  const Case cases[] = {
      {"straight: the axle across the view", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.25f},
      {"steered a quarter turn: the axle along the view", {0, 0, 1, 0, 1, 0, -1, 0, 0}, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::copy(c.rotation, c.rotation + 9, record.visualRotation);
    expectExtent(litExtent(drawn(actor)), 0.8f - c.halfWidth, 0.8f + c.halfWidth, -1.1f, -0.1f);
  }
  actor->getShapes()[0]->userData = nullptr;
}

}  // namespace
