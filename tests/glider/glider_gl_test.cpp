// createGlider as start-up calls it, in a window and the run directory: the model with
// its textures, the box at the start pose and heading, the wheels and both emitters.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include "app/startup.h"
#include "models/model.h"
#include "platform/fbx/fbx_kit.h"
#include "render/particles.h"
#include "tests/glider/glider_world.h"
#include "tests/render/gl_window.h"

namespace glidertest {
namespace {

class GliderGlTest : public GliderWorldTest {
 protected:
  static void SetUpTestSuite() {
    // Opens a small double-buffered window with a depth buffer and initialises the image library
    // and the FBX manager once for the whole suite, so that createGlider can load the model with
    // its textures.
    ASSERT_TRUE(render_test::openTestWindow("glider", 64, 64, GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH));
    ilInit();
    fbxManager = KFbxSdkManager::create();
  }
};

TEST_F(GliderGlTest, CreateGliderBuildsTheWholeGliderAtTheStartPose) {
  // The heading goes in as the angle about y; the fixture's glider pointer is set to it, as
  // buildGlider and startGlider do.
  Glider* g = createGlider(new Glider, kStartPosition, Vector3{0.0f, kStartHeading, 0.0f});
  glider = g;
  ASSERT_NE(g->model, nullptr);
  EXPECT_EQ(g->model->name, "glider.fbx");
  EXPECT_NE(g->model->diffuseTexture, 0u);
  EXPECT_NE(g->model->normalMapTexture, 0u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(g->size[i], static_cast<float>(g->model->boundingBoxSize[i]));
    EXPECT_GT(g->size[i], 0.5f);
  }

  ASSERT_NE(g->actor, nullptr);
  const Pose pose = fetchGliderPose();
  EXPECT_FLOAT_EQ(pose.position.x, kStartPosition.x);
  EXPECT_FLOAT_EQ(pose.position.y, kStartPosition.y);
  EXPECT_FLOAT_EQ(pose.position.z, kStartPosition.z);
  // rotation[0] and rotation[6] are cos and -sin of the heading: cos(1.6584072) is about -0.0875
  // and -sin about -0.9962.
  EXPECT_NEAR(pose.rotation[0], -0.0875f, 1e-4f);  // nose along (-0.0875, 0, -0.9962)
  EXPECT_NEAR(pose.rotation[6], -0.9962f, 1e-4f);
  EXPECT_NE(g->wheelMaterial, nullptr);
  for (NxWheelShape* w : g->wheels) EXPECT_NE(w, nullptr);

  for (ParticleSystem* emitter : g->exhaust) {
    ASSERT_NE(emitter, nullptr);
    EXPECT_NE(emitter->texture, 0u);
    // A slot index of 0 means the emitter has not cycled through any particles yet.
    EXPECT_EQ(emitter->nextSlot, 0);
  }
  // 1 is the lowest speed gliderSpeed ever returns, even at rest.
  EXPECT_EQ(g->speed, 1.0f);
  EXPECT_TRUE(g->takeoffArmed);
  EXPECT_FALSE(g->airborne);
}

}  // namespace
}  // namespace glidertest
