// What drawScene hands to each model draw, to the physics debug view and to the exhaust
// emitters, recorded through linker wraps (-Wl,--wrap, see CMakeLists.txt) around
// drawModel, drawActorShapes and runParticleSystem: the switches per element, the
// specular uniforms in force as the GL holds them at that moment, and the frame and
// blending flag each emitter runs with.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/startup.h"
#include "physics/glider.h"
#include "render/camera.h"
#include "render/camera_math.h"
#include "render/particles.h"
#include "render/scene.h"
#include "tests/render/gl_window.h"
#include "tests/render/scene_fixture.h"

namespace {

// The five per-draw shader switches, compared field by field so that a failing check can print all
// of them.
struct Switches {
  bool shading, diffuse, normal, parallax, gloss;
  bool operator==(const Switches& o) const {
    return shading == o.shading && diffuse == o.diffuse && normal == o.normal &&
           parallax == o.parallax && gloss == o.gloss;
  }
};

// One recorded drawModel call, with the specular uniforms as shaderProgram held them when the call
// was made rather than what the caller meant to set.
struct ModelDraw {
  const Model* model;
  Switches switches;
  float intensity, exponent;
};

// One emitter run, with the program and modelview captured just before the real runParticleSystem,
// so the modelview is the emitter's own frame.
struct EmitterRun {
  const ParticleSystem* system;
  bool alphaBlending;
  GLint program;
  GLfloat modelview[16];
};

// Gates every wrap, so that only calls made inside drawScene during drawRecordedFrame are logged;
// draws at other times pass through unrecorded.
bool recording = false;
std::vector<ModelDraw> modelDraws;
std::vector<float> shapeDrawExponents, shapeDrawIntensities;
std::vector<GLint> shapeDrawPrograms;
std::vector<EmitterRun> emitterRuns;

// Reads the named uniform's current value from shaderProgram at the moment of the call.
float uniform(const char* name) {
  GLfloat value = -1.0f;
  glGetUniformfv(shaderProgram, glGetUniformLocation(shaderProgram, name), &value);
  return value;
}

}  // namespace

extern "C" {
void __real__Z9drawModelPK5Modeljbbbbb(const Model*, uint32_t, bool, bool, bool, bool, bool);
void __real__Z15drawActorShapesP7NxActor(NxActor*);
void __real__Z17runParticleSystemP14ParticleSystemb(ParticleSystem*, bool);

// Records, then always forwards with unchanged arguments, so the frame draws exactly as it would
// unwrapped.
void __wrap__Z9drawModelPK5Modeljbbbbb(const Model* model, uint32_t program, bool shading,
                                       bool diffuse, bool normal, bool parallax, bool gloss) {
  // Null models are not recorded, so modelDraws holds only draws that sceneElements can match.
  if (recording && model != nullptr) {
    modelDraws.push_back({model, {shading, diffuse, normal, parallax, gloss},
                          uniform("specularIntensity"), uniform("specularExponent")});
  }
  __real__Z9drawModelPK5Modeljbbbbb(model, program, shading, diffuse, normal, parallax, gloss);
}

// Also records the bound program, so the test can check that debug shapes draw with shaderProgram
// and not with fixed function.
void __wrap__Z15drawActorShapesP7NxActor(NxActor* actor) {
  if (recording) {
    shapeDrawIntensities.push_back(uniform("specularIntensity"));
    shapeDrawExponents.push_back(uniform("specularExponent"));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    shapeDrawPrograms.push_back(program);
  }
  __real__Z15drawActorShapesP7NxActor(actor);
}

void __wrap__Z17runParticleSystemP14ParticleSystemb(ParticleSystem* system, bool alphaBlending) {
  if (recording) {
    // Program starts at -1; glGetIntegerv overwrites it with the program bound at the call.
    EmitterRun run{system, alphaBlending, -1, {}};
    glGetIntegerv(GL_CURRENT_PROGRAM, &run.program);
    glGetFloatv(GL_MODELVIEW_MATRIX, run.modelview);
    emitterRuns.push_back(run);
  }
  __real__Z17runParticleSystemP14ParticleSystemb(system, alphaBlending);
}
}  // extern "C"

namespace {

const int kWidth = 320;
const int kHeight = 240;

class SceneCallsGl : public ::testing::Test {
 protected:
  // The exhaust pointers are saved because the emitter test sets exhaust[0] to null; TearDown puts
  // them back and resets the options for later tests.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(render_test::startSceneTest(kWidth, kHeight));
    exhaust_[0] = glider->exhaust[0];
    exhaust_[1] = glider->exhaust[1];
  }

  void TearDown() override {
    glider->exhaust[0] = exhaust_[0];
    glider->exhaust[1] = exhaust_[1];
    render_test::resetOptions();
  }

  // One frame drawn as the frame driver draws it, with every call recorded.
  static void drawRecordedFrame() {
    // Every log is cleared, so each frame's records start empty and the counts checked afterwards
    // belong to this frame alone.
    modelDraws.clear();
    shapeDrawIntensities.clear();
    shapeDrawExponents.clear();
    shapeDrawPrograms.clear();
    emitterRuns.clear();
    // The camera view is applied before drawScene, in the same order as the frame driver.
    applyCameraView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    recording = true;
    drawScene();
    recording = false;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  ParticleSystem* exhaust_[2] = {};
};

// Expected draws of one model: `count` consecutive calls, with switches derived from the options
// by the `switches` kind.
struct Element {
  std::string name;
  const Model* model;
  int count;
  enum { kAllOptions, kDiffuseOnly, kNoGloss } switches;
  float intensity, exponent;
};

// The scene's models in drawing order, with the specular values each is drawn under.
std::vector<Element> sceneElements() {
  // Order matters: the test walks modelDraws in sequence, so the 72 crate draws come first and the
  // glider last, 82 draws in all.
  return {{"crate", cubeModel, 72, Element::kAllOptions, 0.9f, 10.0f},
          {"terrain", terrainModel, 1, Element::kAllOptions, 0.9f, 50.0f},
          {"sculpture sphere", antigravSphereModel, 1, Element::kAllOptions, 0.8f, 15.0f},
          {"first ring", antigravRing1Model, 1, Element::kAllOptions, 0.8f, 15.0f},
          {"second ring", antigravRing2Model, 1, Element::kAllOptions, 0.8f, 15.0f},
          {"third ring", antigravRing3Model, 1, Element::kAllOptions, 0.8f, 15.0f},
          {"columns", columnsModel, 1, Element::kAllOptions, 0.8f, 15.0f},
          {"track", trackRenderModel, 1, Element::kAllOptions, 0.9f, 15.0f},
          {"sky", skyModel, 1, Element::kDiffuseOnly, 0.9f, 15.0f},
          {"barrier", trackPhysicsModel, 1, Element::kDiffuseOnly, 0.9f, 15.0f},
          {"glider", glider->model, 1, Element::kNoGloss, 0.9f, 60.0f}};
}

// Option patterns chosen so that any switch taken from the wrong option, or forced on
// or off, shows in one of them.
TEST_F(SceneCallsGl, EachElementGetsItsSwitchesAndSpecularValues) {
  // All on, all off, and two alternating patterns, so each pair of neighbouring switches differs
  // in at least one pattern.
  const Switches patterns[] = {{true, true, true, true, true},
                               {false, false, false, false, false},
                               {true, false, true, false, true},
                               {false, true, false, true, false}};
  for (const Switches& options : patterns) {
    SCOPED_TRACE(testing::Message() << "options " << options.shading << options.diffuse
                                    << options.normal << options.parallax << options.gloss);
    shadingEnabled = options.shading;
    diffuseMappingEnabled = options.diffuse;
    normalMappingEnabled = options.normal;
    parallaxMappingEnabled = options.parallax;
    glossEnabled = options.gloss;
    drawRecordedFrame();

    size_t next = 0;
    for (const Element& e : sceneElements()) {
      SCOPED_TRACE(e.name);
      ASSERT_NE(e.model, nullptr);
      Switches expected = options;
      // Only diffuse follows its option here; shading, normal, parallax and gloss are expected off
      // whatever the options say.
      if (e.switches == Element::kDiffuseOnly) {
        expected = {false, options.diffuse, false, false, false};
      }
      // For the glider, gloss is expected off even when glossEnabled is on.
      if (e.switches == Element::kNoGloss) expected.gloss = false;
      // `next` runs across all elements, so a draw missing from one element shifts every later
      // model and fails the model check.
      for (int i = 0; i < e.count; ++i, ++next) {
        ASSERT_LT(next, modelDraws.size());
        const ModelDraw& d = modelDraws[next];
        ASSERT_EQ(d.model, e.model) << "draw " << next;
        EXPECT_TRUE(d.switches == expected)
            << d.switches.shading << d.switches.diffuse << d.switches.normal
            << d.switches.parallax << d.switches.gloss;
        EXPECT_FLOAT_EQ(d.intensity, e.intensity);
        EXPECT_FLOAT_EQ(d.exponent, e.exponent);
      }
    }
    // Extra draws after the glider also fail.
    EXPECT_EQ(next, modelDraws.size());
  }
}

TEST_F(SceneCallsGl, DebugShapesDrawWithTheGlidersSpecularValuesInEveryCameraMode) {
  // Camera modes 1 and 4: with debug drawing off there must be no shape draw, and with it on
  // exactly one, under the glider's values 0.9 and 60.
  for (int32_t mode : {1, 4}) {
    SCOPED_TRACE(mode);
    cameraMode = mode;
    drawRecordedFrame();
    EXPECT_TRUE(shapeDrawExponents.empty());
    physicsDebugDraw = true;
    drawRecordedFrame();
    physicsDebugDraw = false;
    ASSERT_EQ(shapeDrawExponents.size(), 1u);
    EXPECT_FLOAT_EQ(shapeDrawIntensities[0], 0.9f);
    EXPECT_FLOAT_EQ(shapeDrawExponents[0], 60.0f);
    EXPECT_EQ(static_cast<GLuint>(shapeDrawPrograms[0]), shaderProgram);
  }
}

// The emitters sit 3 behind the glider, 0.2 below and 0.3 to either side (the first on
// the glider's -z side), with their +x axis pointing backwards; a missing emitter leaves
// the other where it was.
TEST_F(SceneCallsGl, ExhaustEmittersRunBehindTheGliderWithTheBlendingOption) {
  // The reference view is taken from applyCameraView before the frame, on the assumption that
  // drawScene draws under the same view.
  applyCameraView();
  GLfloat view[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, view);
  const float* r = glider->pose.rotation;
  const Vector3 p = glider->pose.position;
  // The glider's -x in world space; the emitter's +x axis should point along it.
  const Vector3 backward = rotateVector(r, Vector3{-1.0f, 0.0f, 0.0f});
  const Vector3 sides[2] = {rotateVector(r, Vector3{-3.0f, -0.2f, -0.3f}),
                            rotateVector(r, Vector3{-3.0f, -0.2f, 0.3f})};
  // The view applied to a world point (w = 1) or direction (w = 0).
  auto inView = [&view](const Vector3& v, float w, int row) {
    return view[row] * v.x + view[4 + row] * v.y + view[8 + row] * v.z + view[12 + row] * w;
  };

  struct Case {
    bool blending;
    bool firstPresent;
  };
  // Blending on and off with both emitters present, then blending on with the first emitter
  // missing.
  for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "blending " << c.blending << ", first " << c.firstPresent);
    alphaBlendingEnabled = c.blending;
    glider->exhaust[0] = c.firstPresent ? exhaust_[0] : nullptr;
    drawRecordedFrame();
    ASSERT_EQ(emitterRuns.size(), c.firstPresent ? 2u : 1u);
    for (size_t i = 0; i < emitterRuns.size(); ++i) {
      // With the first emitter missing, the single recorded run must be emitter 1.
      const int emitter = c.firstPresent ? static_cast<int>(i) : 1;
      SCOPED_TRACE(emitter);
      const EmitterRun& run = emitterRuns[i];
      EXPECT_EQ(run.system, exhaust_[emitter]);
      EXPECT_EQ(run.alphaBlending, c.blending);
      // Emitters run with no program bound, that is, with fixed-function state.
      EXPECT_EQ(run.program, 0);
      const Vector3 origin{p.x + sides[emitter].x, p.y + sides[emitter].y, p.z + sides[emitter].z};
      for (int row = 0; row < 3; ++row) {
        // The translation column must equal the view applied to the emitter origin, and column 0
        // (the emitter's +x) the view applied to `backward`.
        EXPECT_NEAR(run.modelview[12 + row], inView(origin, 1.0f, row), 1e-3f) << row;
        EXPECT_NEAR(run.modelview[row], inView(backward, 0.0f, row), 1e-4f) << row;
      }
    }
  }
  // In camera mode 1 neither emitter runs.
  cameraMode = 1;
  drawRecordedFrame();
  EXPECT_TRUE(emitterRuns.empty());
}

}  // namespace
