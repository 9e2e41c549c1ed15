// The chase camera's arithmetic and the per-frame update, without a window.
#include "render/camera_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/options.h"
#include "render/camera.h"

namespace {

// Row-major product a x b of two 3x3 matrices.
void multiply(const float a[9], const float b[9], float out[9]) {
  // Row-major: out[row][column] is row `row` of a dotted with column `column` of b.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      out[row * 3 + column] = 0.0f;
      for (int k = 0; k < 3; ++k) out[row * 3 + column] += a[row * 3 + k] * b[k * 3 + column];
    }
}

// A row-major rotation about y; a quarter turn takes the nose (+x) to (0, 0, -1).
Pose turnedAboutY(float angle, Vector3 position) {
  Pose pose;
  const float c = std::cos(angle), s = std::sin(angle);
  const float r[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
  for (int i = 0; i < 9; ++i) pose.rotation[i] = r[i];
  pose.position = position;
  return pose;
}

TEST(CameraMath, AdjugateInverseUndoesTheMatrix) {
  struct Case {
    std::string name;
    float r[9];
  };
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  const Case cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"turn about y", {c, 0, s, 0, 1, 0, -s, 0, c}},
      {"turn about x", {1, 0, 0, 0, c, -s, 0, s, c}},
      {"skewed and scaled", {2, 1, 0, 0, 3, 1, 1, 0, 4}},
      {"tiny determinant", {1e-3f, 0, 0, 0, 1e-3f, 0, 0, 0, 1e-3f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    float inverse[9];
    float product[9];
    invertByAdjugate(k.r, inverse);
    multiply(k.r, inverse, product);
    // i % 4 == 0 picks 0, 4 and 8, the diagonal of a 3x3.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(product[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
  }
}

TEST(CameraMath, SingularRotationGivesIdentity) {
  // An all-zero matrix and one whose second row is twice its first; both have determinant 0.
  const float singular[2][9] = {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 2, 4, 6, 0, 1, 0}};
  for (const auto& r : singular) {
    float inverse[9];
    invertByAdjugate(r, inverse);
    for (int i = 0; i < 9; ++i) {
      // These fall back to the identity with no NaN.
      EXPECT_FLOAT_EQ(inverse[i], (i % 4 == 0) ? 1.0f : 0.0f) << i;
      EXPECT_FALSE(std::isnan(inverse[i]));
    }
  }
}

TEST(CameraMath, RotationGoesTransposedIntoTheGlMatrix) {
  const float r[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  float m[16];
  rotationToGlMatrix(r, m);
  // GL is column-major, so r's first column (1, 4, 7) fills m[0..2]; the translation is zero and
  // m[15] is 1.
  const float expected[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << i;
}

TEST(CameraMath, SmoothedAnchorHalvesTheGapEveryFrameAndNeverJumps) {
  const Vector3 target{100.0f, -40.0f, 8.0f};
  Vector3 anchor{0.0f, 0.0f, 0.0f};
  for (int frame = 1; frame <= 6; ++frame) {
    // Divisor 2 closes half the gap each frame: 50, then 75, then 87.5 along x.
    anchor = followAnchor(anchor, target, true, 2.0f);
    // ldexp(1, -frame) is 2 to the power -frame.
    const float left = std::ldexp(1.0f, -frame);  // the part of the gap still open
    EXPECT_FLOAT_EQ(anchor.x, 100.0f * (1.0f - left));
    EXPECT_FLOAT_EQ(anchor.y, -40.0f * (1.0f - left));
    EXPECT_FLOAT_EQ(anchor.z, 8.0f * (1.0f - left));
  }
  // Divisor 4 closes a quarter of the gap: 100 / 4 = 25.
  const Vector3 quarter = followAnchor(Vector3{}, target, true, 4.0f);
  EXPECT_FLOAT_EQ(quarter.x, 25.0f);
  // With smoothing off the anchor jumps straight to the target.
  const Vector3 jumped = followAnchor(Vector3{1, 2, 3}, target, false, 2.0f);
  EXPECT_FLOAT_EQ(jumped.x, 100.0f);
  EXPECT_FLOAT_EQ(jumped.y, -40.0f);
  EXPECT_FLOAT_EQ(jumped.z, 8.0f);
}

TEST(CameraMath, OffsetsOfTheFiveModesAndNoneForOthers) {
  struct Case {
    int32_t mode;
    bool known;
    Vector3 offset;
  };
  const Case cases[] = {{1, true, {0, 0, 0}},       {2, true, {0.5f, -0.5f, 0}},
                        {3, true, {3, -1.5f, 0}},   {4, true, {9, -2.5f, 0}},
                        {5, true, {15, -4, 0}},     {0, false, {7, 7, 7}},
                        {6, false, {7, 7, 7}},      {-4, false, {7, 7, 7}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    // The 7s show that unknown modes leave the offset untouched while returning false.
    Vector3 offset{7, 7, 7};
    EXPECT_EQ(cameraOffsetForMode(k.mode, &offset), k.known);
    EXPECT_FLOAT_EQ(offset.x, k.offset.x);
    EXPECT_FLOAT_EQ(offset.y, k.offset.y);
    EXPECT_FLOAT_EQ(offset.z, k.offset.z);
  }
}

class CameraUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The anchor follows its own previous value, so each test starts it at the origin.
    cameraPosition = Vector3{};
    fixedTimeStep = false;
    // The smoothing test's numbers assume divisor 2.
    cameraFollowDivisor = 2.0f;
  }
  void TearDown() override {
    fixedTimeStep = false;
    cameraFollowDivisor = 2.0f;
  }
};

TEST_F(CameraUpdate, StoresInverseRotationForwardAndSpawnPoint) {
  const float quarter = 1.5707964f;
  const Pose pose = turnedAboutY(quarter, Vector3{200.0f, 52.0f, -100.0f});
  updateCameraFromPose(pose);

  // The stored matrix undoes the glider's turn: it maps the nose (R x (1,0,0)) back
  // onto +x.
  const Vector3 nose{pose.rotation[0], pose.rotation[3], pose.rotation[6]};
  const float* m = cameraRotation;
  // m is column-major, so m[0], m[4] and m[8] form its first row; the dot product is the first
  // component of m times the nose.
  EXPECT_NEAR(m[0] * nose.x + m[4] * nose.y + m[8] * nose.z, 1.0f, 1e-6f);
  EXPECT_NEAR(m[2] * nose.x + m[6] * nose.y + m[10] * nose.z, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m[15], 1.0f);
  // The stored matrix holds no translation.
  for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_FLOAT_EQ(m[i], 0.0f) << i;

  EXPECT_FLOAT_EQ(cameraPosition.x, 200.0f);  // smoothing off: the anchor jumps
  EXPECT_FLOAT_EQ(gliderForward.x, nose.x);
  EXPECT_FLOAT_EQ(gliderForward.z, nose.z);
  // The laser spawn point sits 9 units ahead of the anchor along the nose.
  EXPECT_NEAR(laserSpawnPosition.x, 200.0f + 9.0f * nose.x, 1e-4f);
  EXPECT_NEAR(laserSpawnPosition.y, 52.0f, 1e-4f);
  EXPECT_NEAR(laserSpawnPosition.z, -100.0f + 9.0f * nose.z, 1e-4f);
}

TEST_F(CameraUpdate, SpawnPointTrailsWithTheSmoothedAnchor) {
  fixedTimeStep = true;
  const Pose pose = turnedAboutY(0.0f, Vector3{40.0f, 0.0f, 0.0f});
  updateCameraFromPose(pose);
  // With fixedTimeStep on the anchor is smoothed: 0 to 20 with divisor 2, and the spawn point is
  // 20 + 9; the next call gives 30 and 39.
  EXPECT_FLOAT_EQ(cameraPosition.x, 20.0f);
  EXPECT_FLOAT_EQ(laserSpawnPosition.x, 29.0f);  // from the anchor, not the glider
  updateCameraFromPose(pose);
  EXPECT_FLOAT_EQ(cameraPosition.x, 30.0f);
  EXPECT_FLOAT_EQ(laserSpawnPosition.x, 39.0f);
}

TEST_F(CameraUpdate, SingularPoseLeavesAnIdentityView) {
  Pose pose;
  for (float& r : pose.rotation) r = 0.0f;
  updateCameraFromPose(pose);
  // i % 5 == 0 picks 0, 5, 10 and 15, the diagonal of a 4x4.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(cameraRotation[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

}  // namespace
