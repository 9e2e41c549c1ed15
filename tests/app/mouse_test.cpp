#include "app/mouse.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/options.h"

namespace {

void reset(int mode) {
  lookDirection = Vector3{0.0f, 0.0f, -1.0f};
  lastMouseX = 0;
  lastMouseY = 0;
  cameraMode = mode;
}

}  // namespace

TEST(MouseLook, StartCallTurnsNothing) {
  reset(4);
  onMotion(0, 0);
  EXPECT_NEAR(lookDirection.x, 0.0f, 1e-6);
  EXPECT_NEAR(lookDirection.y, 0.0f, 1e-6);
  EXPECT_NEAR(lookDirection.z, -1.0f, 1e-6);
}

TEST(MouseLook, DragRightTurnsTowardPlusX) {
  reset(4);
  onMouse(0, 0, 0, 0);
  onMotion(100, 0);
  const float degrees = std::atan2(lookDirection.x, -lookDirection.z) * 180.0f / 3.1415927f;
  EXPECT_NEAR(degrees, 34.9f, 0.1f);
  EXPECT_NEAR(lookDirection.y, 0.0f, 1e-5);
}

// One event 100 pixels right and 50 up: the yaw first, then the pitch about the right
// axis of the direction as it was before the yaw, (1, 0, 0). Pitching about the yawed
// right axis, or before the yaw, would end at about (0.546, 0.300, -0.782).
TEST(MouseLook, OneEventTurnsAndPitchesAboutTheRightAxisBeforeTheTurn) {
  reset(4);
  onMotion(100, -50);
  EXPECT_NEAR(lookDirection.x, 0.5722f, 1e-4);
  EXPECT_NEAR(lookDirection.y, 0.2460f, 1e-4);
  EXPECT_NEAR(lookDirection.z, -0.7823f, 1e-4);
  EXPECT_NEAR(lookRight.x, 1.0f, 1e-6);
  EXPECT_NEAR(lookRight.z, 0.0f, 1e-6);
  EXPECT_EQ(lastMouseX, 100);
  EXPECT_EQ(lastMouseY, -50);
}

TEST(MouseLook, PitchIsNotLimited) {
  reset(4);
  onMotion(0, -300);  // 300 pixels up
  EXPECT_NEAR(lookDirection.x, 0.0f, 1e-4);
  EXPECT_NEAR(lookDirection.y, 0.967f, 1e-3);
  EXPECT_NEAR(lookDirection.z, 0.254f, 1e-3);
}

TEST(MouseLook, PlainMotionTurnsOnlyInModesOneAndTwo) {
  for (int mode = 1; mode <= 5; ++mode) {
    reset(mode);
    onPassiveMotion(50, 0);
    const bool turned = std::fabs(lookDirection.x) > 1e-3f;
    EXPECT_EQ(turned, mode <= 2) << "mode " << mode;
    EXPECT_EQ(lastMouseX, 50);
  }
}

TEST(MouseLook, StraightUpDoesNotProduceNaN) {
  reset(4);
  lookDirection = Vector3{0.0f, 1.0f, 0.0f};
  onMotion(10, 10);
  EXPECT_FALSE(std::isnan(lookDirection.x) || std::isnan(lookDirection.y) ||
               std::isnan(lookDirection.z));
}
