// Tangents: direction, sign convention, orthogonalisation, skipped and shared triangles.
#include <gtest/gtest.h>

#include "models/tangents.h"

namespace {

struct V3 {
  float x, y, z;
};

// A unit tangent's components all lie between -1 and 1, so a slot still holding 7 can only be one
// that no triangle wrote.
const float kUnset = 7.0f;  // what no triangle wrote

// A model of `points` control points, `indices` as triangles, unset tangents.
Model triangles(const std::vector<V3>& points, const std::vector<float>& uvs,
                const std::vector<V3>& normals, const std::vector<int32_t>& indices) {
  // Control points, normals and tangents are packed as three floats per point and texture
  // coordinates as two per point; the indices are taken as given, so a trailing pair that does not
  // complete a triangle still counts in indexCount.
  Model model;
  for (const V3& p : points) model.vertices.insert(model.vertices.end(), {p.x, p.y, p.z});
  for (const V3& n : normals) model.normals.insert(model.normals.end(), {n.x, n.y, n.z});
  model.texCoords = uvs;
  model.indices = indices;
  model.indexCount = static_cast<int32_t>(indices.size());
  model.controlPointCount = static_cast<int32_t>(points.size());
  // Every tangent slot starts at kUnset, so a test can tell an untouched point from one that was
  // written.
  model.tangents.assign(3 * points.size(), kUnset);
  return model;
}

const std::vector<V3> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<V3> kUp = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};

// Compares one control point's three tangent floats, each within 1e-6, and labels any failure with
// the point's number.
void expectTangent(const Model& model, int point, V3 want) {
  SCOPED_TRACE(testing::Message() << "control point " << point);
  EXPECT_NEAR(model.tangents[3 * point], want.x, 1e-6);
  EXPECT_NEAR(model.tangents[3 * point + 1], want.y, 1e-6);
  EXPECT_NEAR(model.tangents[3 * point + 2], want.z, 1e-6);
}

TEST(Tangents, DirectionAndSignFollowTheTextureLayout) {
  struct Case {
    const char* name;
    std::vector<V3> points;
    std::vector<float> uvs;
    std::vector<V3> normals;
    V3 want[3];
  };
  // In the mirrored case only corner 1's u changes sign, yet the expected tangents equal the
  // unmirrored ones.
  const Case cases[] = {
      {"not mirrored: along decreasing u", kTriangle, {0, 0, 1, 0, 0, 1}, kUp,
       {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
      {"mirrored: along increasing u", kTriangle, {0, 0, -1, 0, 0, 1}, kUp,
       {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
      {"u along y, v along x", kTriangle, {0, 0, 0, 1, 1, 0}, kUp,
       {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
      {"scaled coordinates change nothing", kTriangle, {0, 0, 2, 0, 0, 2}, kUp,
       {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
      // E1 = (1, 0, 1) leaves the normal's plane: its in-plane part, at unit length.
      {"tangent made perpendicular to the normal", {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}},
       {0, 0, 1, 0, 0, 1}, kUp, {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
      // Each corner against its own normal; one parallel to the tangent gives zero.
      {"each corner its own normal", kTriangle, {0, 0, 1, 0, 0, 1},
       {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
  };
  // Each case is one triangle over control points 0, 1 and 2, starting from fresh unset tangents.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = triangles(c.points, c.uvs, c.normals, {0, 1, 2});
    computeModelTangents(&model);
    for (int k = 0; k < 3; ++k) expectTangent(model, k, c.want[k]);
  }
}

// The first set of coordinates lies on the line v = 0 and the second repeats one point, so neither
// spans any texture area and all nine floats must stay kUnset.
TEST(Tangents, CollinearTextureCoordinatesSkipTheTriangle) {
  for (std::vector<float> uvs : {std::vector<float>{0, 0, 1, 0, 2, 0}, std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}}) {
    Model model = triangles(kTriangle, uvs, kUp, {0, 1, 2});
    computeModelTangents(&model);
    EXPECT_EQ(model.tangents, std::vector<float>(9, kUnset));
  }
}

TEST(Tangents, SharedPointKeepsTheLastUsableTriangle) {
  // Triangle 0-1-2 gives (-1, 0, 0); triangle 0-3-4 maps u along y and gives (0, 1, 0);
  // triangle 0-1-4 has collinear coordinates and is skipped; 0-1 is incomplete.
  std::vector<V3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  std::vector<float> uvs = {0, 0, 1, 0, 0, 1, 0, -1, -1, 0};
  std::vector<V3> normals(5, V3{0, 0, 1});
  Model model = triangles(points, uvs, normals, {0, 1, 2, 0, 3, 4, 0, 1, 4, 0, 1});
  computeModelTangents(&model);
  // Point 0 takes the value of the later triangle 0-3-4 outright: an average of (-1, 0, 0) and (0,
  // 1, 0) would not pass.
  expectTangent(model, 0, {0, 1, 0});
  expectTangent(model, 1, {-1, 0, 0});
  expectTangent(model, 2, {-1, 0, 0});
  expectTangent(model, 3, {0, 1, 0});
  expectTangent(model, 4, {0, 1, 0});
}

}  // namespace
