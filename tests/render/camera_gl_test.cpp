// The view that applyCameraView loads, read back from the GL: where each camera mode puts
// the eye, where it looks, the projection, and light 0 fixed in the world.
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/options.h"
#include "app/window.h"
#include "render/camera_math.h"
#include "tests/render/gl_window.h"

namespace {

// A glider turned about y and pitched a little, away from the origin.
Pose tiltedPose() {
  // a turns about y and b about z; the pose's rotation is the row-major product yaw x roll.
  const float a = 0.9f, b = 0.25f;
  const float yaw[9] = {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
  const float roll[9] = {std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b), 0, 0, 0, 1};
  Pose pose;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      float sum = 0;
      for (int k = 0; k < 3; ++k) sum += yaw[r * 3 + k] * roll[k * 3 + c];
      pose.rotation[r * 3 + c] = sum;
    }
  pose.position = Vector3{200.0f, 52.0f, -100.0f};
  return pose;
}

struct View {
  // Column-major, as glGetFloatv returns it.
  float m[16];
  // The eye in the world: the point the rigid view maps onto the origin.
  Vector3 eye() const {
    // For a rigid view [R | t] the eye is -R^T t; m[0..2], m[4..6] and m[8..10] are R's columns,
    // so each component dots one column with the translation m[12..14].
    return Vector3{-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]),
                   -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
                   -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14])};
  }
  // A world direction in eye space.
  Vector3 direction(const Vector3& d) const {
    // Only the rotation part applies, so a world direction maps without the translation.
    return Vector3{m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                   m[2] * d.x + m[6] * d.y + m[10] * d.z};
  }
};

View applyAndRead() {
  applyCameraView();
  View view;
  // The projection test shows applyCameraView leaves GL_MODELVIEW current, so this reads the view
  // it loaded.
  glGetFloatv(GL_MODELVIEW_MATRIX, view.m);
  return view;
}

void expectNear(const Vector3& a, const Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraGl : public ::testing::Test {
 protected:
  void SetUp() override {
    render_test::openGlWindow(128, 128);
    fixedTimeStep = false;
    lookDirection = Vector3{0.0f, 0.0f, -1.0f};
    aspectRatio = 1.0f;
  }
  void TearDown() override {
    // The camera settings are shared globals; restoring mode 4 and the defaults keeps later tests
    // from inheriting them.
    cameraMode = 4;
    lookDirection = Vector3{0.0f, 0.0f, -1.0f};
    aspectRatio = 1.0f;
  }
};

TEST_F(CameraGl, EachModePutsTheEyeBehindAndAboveTheGliderLookingAlongItsNose) {
  const Pose pose = tiltedPose();
  updateCameraFromPose(pose);
  struct Case {
    int32_t mode;
    Vector3 offset;  // behind (+x) and above (-y) in the glider's frame
  };
  const Case cases[] = {{1, {0, 0, 0}},      {2, {0.5f, -0.5f, 0}}, {3, {3, -1.5f, 0}},
                        {4, {9, -2.5f, 0}},  {5, {15, -4, 0}}};
  // The glider's nose is its own +x turned into the world.
  const Vector3 nose = rotateVector(pose.rotation, Vector3{1, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    cameraMode = c.mode;
    const View view = applyAndRead();
    // The eye is the position minus the turned offset, so +x puts it behind the nose and -y above;
    // mode 4 sits 9 back and 2.5 up.
    const Vector3 turned = rotateVector(pose.rotation, c.offset);
    expectNear(view.eye(),
               Vector3{pose.position.x - turned.x, pose.position.y - turned.y,
                       pose.position.z - turned.z},
               1e-3f);
    // The nose must map onto -z, the direction a GL eye looks along.
    expectNear(view.direction(nose), Vector3{0, 0, -1}, 1e-5f);
    EXPECT_FLOAT_EQ(cameraOffset.x, c.offset.x);
    EXPECT_FLOAT_EQ(cameraOffset.y, c.offset.y);
  }
  // An unknown mode keeps the last offset, and so the last eye.
  cameraMode = 3;
  const Vector3 third = applyAndRead().eye();
  // Mode 9 is unknown.
  cameraMode = 9;
  expectNear(applyAndRead().eye(), third, 1e-4f);
  EXPECT_FLOAT_EQ(cameraOffset.x, 3.0f);
}

TEST_F(CameraGl, LookDirectionTurnsTheViewAboutTheEye) {
  const Pose pose = tiltedPose();
  updateCameraFromPose(pose);
  cameraMode = 2;
  const Vector3 eye = applyAndRead().eye();
  lookDirection = Vector3{1.0f, 0.0f, 0.0f};  // the glider's right-hand side (+z)
  const View view = applyAndRead();
  expectNear(view.eye(), eye, 1e-3f);
  // After the look direction turns, the glider's +z side is what maps onto -z.
  expectNear(view.direction(rotateVector(pose.rotation, Vector3{0, 0, 1})), Vector3{0, 0, -1},
             1e-5f);
}

TEST_F(CameraGl, ProjectionIsSixtyDegreesAtTheWindowsAspect) {
  aspectRatio = 1.6f;
  applyCameraView();
  float p[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  // cot(30 degrees) = 1.732, the y scale of a 60-degree vertical field of view.
  const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
  EXPECT_NEAR(p[5], f, 1e-5f);
  // The x scale is the y scale over the aspect: 1.732 / 1.6 = 1.083.
  EXPECT_NEAR(p[0], f / 1.6f, 1e-5f);
  // In a perspective matrix, p[14] = 2fn / (n - f) and p[10] - 1 = 2f / (n - f), so their ratio is
  // the near distance n.
  EXPECT_NEAR(p[14] / (p[10] - 1.0f), 0.07f, 1e-4f);  // near plane
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(CameraGl, LightStaysFixedInTheWorldWhateverTheGliderDoes) {
  Pose turned = tiltedPose();
  for (const Pose& pose : {Pose{}, turned}) {
    updateCameraFromPose(pose);
    for (int32_t mode : {1, 5}) {
      cameraMode = mode;
      const View view = applyAndRead();
      float position[4];
      float spot[3];
      glGetLightfv(GL_LIGHT0, GL_POSITION, position);
      glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spot);
      // GL stores a light's position in eye space through the modelview current when it is set, so
      // matching view.direction(1, 1, 1) means it was set as world direction (1, 1, 1) after the
      // view was loaded; w = 0 makes it directional.
      expectNear(Vector3{position[0], position[1], position[2]},
                 view.direction(Vector3{1, 1, 1}), 1e-5f);
      EXPECT_FLOAT_EQ(position[3], 0.0f);
      // The spot direction goes through the same rotation, so it stays fixed in the world too.
      expectNear(Vector3{spot[0], spot[1], spot[2]}, view.direction(Vector3{1, 1, 1}), 1e-5f);
    }
  }
}

TEST_F(CameraGl, InitLightsGivesLightZeroItsColoursAndSwitchesLightingOn) {
  // Both are switched off first so the test sees initLights turn them on.
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  initLights();
  struct Case {
    GLenum name;
    float value;
  };
  for (const Case& c : {Case{GL_AMBIENT, 0.3f}, Case{GL_DIFFUSE, 1.2f}, Case{GL_SPECULAR, 1.0f}}) {
    float colour[4];
    glGetLightfv(GL_LIGHT0, c.name, colour);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(colour[i], c.value);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
  }
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

}  // namespace
