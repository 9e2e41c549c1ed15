// The parallax-mapping program in a real window: the game's own sources compile and link
// without a word, the info logs come in their order, and each of the five switches
// changes a lit, normal-mapped quad and, when off, removes exactly its own effect.
#include "render/shader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "render/camera.h"
#include "tests/render/gl_window.h"

namespace {

namespace fs = std::filesystem;
using render_test::Image;

const int kSize = 128;

struct Texel {
  uint8_t r, g, b, a;
};

GLuint makeTexture(const std::function<Texel(int, int)>& texel) {
  const int n = 16;
  std::vector<Texel> pixels;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) pixels.push_back(texel(x, y));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

uint8_t unitToByte(float v) { return static_cast<uint8_t>(std::lround((v * 0.5f + 0.5f) * 255.0f)); }

// A tangent-space normal tilted by (dx, dy), packed as the normal map stores it.
Texel normalTexel(float dx, float dy, uint8_t height) {
  const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
  return Texel{unitToByte(dx / len), unitToByte(dy / len), unitToByte(1.0f / len), height};
}

// What one frame of the quad is drawn with.
struct QuadSetup {
  GLuint diffuse = 0;
  GLuint normal = 0;
  float light[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
  float eye[3] = {2.0f, 0.0f, 2.0f};
  int switches[5] = {1, 1, 1, 1, 1};  // shading, diffuse, normal, parallax, gloss
};

class ShaderGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    render_test::openGlWindow(kSize, kSize);
    testing::internal::CaptureStdout();
    program_ = loadShaderProgram();  // the run directory holds the game's own sources
    gameLogs_ = testing::internal::GetCapturedStdout();
  }

  void SetUp() override {
    render_test::openGlWindow(kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    initLights();
  }

  // The quad in the plane z = 0, facing the viewer, u along +x and v along +y: a layout
  // that is not mirrored, so its stored tangent points along decreasing u.
  static Image render(const QuadSetup& s) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLightfv(GL_LIGHT0, GL_POSITION, s.light);
    glUseProgramObjectARB(program_);
    const char* names[5] = {"doShading", "doDiffuse", "doNormal", "doParallax", "doGloss"};
    for (int i = 0; i < 5; ++i) glUniform1i(glGetUniformLocation(program_, names[i]), s.switches[i]);
    glUniform1i(glGetUniformLocation(program_, "TexDiffuse"), 0);
    glUniform1i(glGetUniformLocation(program_, "TexNormal"), 1);
    glUniform3f(glGetUniformLocation(program_, "eyePosition"), s.eye[0], s.eye[1], s.eye[2]);
    glUniform1f(glGetUniformLocation(program_, "specularIntensity"), 1.0f);
    glUniform1f(glGetUniformLocation(program_, "specularExponent"), 8.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.normal);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.diffuse);

    const float corners[4][2] = {{-0.9f, -0.9f}, {0.9f, -0.9f}, {0.9f, 0.9f}, {-0.9f, 0.9f}};
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
      glNormal3f(0, 0, 1);
      glMultiTexCoord2f(GL_TEXTURE0, c[0] / 1.8f + 0.5f, c[1] / 1.8f + 0.5f);
      glMultiTexCoord3f(GL_TEXTURE1, -1, 0, 0);
      glVertex3f(c[0], c[1], 0);
    }
    glEnd();
    glUseProgramObjectARB(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return render_test::readImage(kSize, kSize);
  }

  static GLuint program_;
  static std::string gameLogs_;
};

GLuint ShaderGl::program_ = 0;
std::string ShaderGl::gameLogs_;

TEST_F(ShaderGl, GameSourcesCompileAndLinkWithoutLogs) {
  EXPECT_EQ(gameLogs_, "");
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  for (const char* name : {"eyePosition", "specularIntensity", "specularExponent", "doShading",
                           "doDiffuse", "doNormal", "doParallax", "doGloss", "TexDiffuse",
                           "TexNormal"}) {
    EXPECT_NE(glGetUniformLocation(program_, name), -1) << name;
  }
}

TEST_F(ShaderGl, LogsComeVertexFragmentProgramAndNothingForEmptyOnes) {
  const fs::path dir = fs::temp_directory_path() / ("vx_shader_logs_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  auto load = [&](const std::string& vertex, const std::string& fragment) {
    std::ofstream("ParallaxMapping.vert", std::ios::binary) << vertex;
    std::ofstream("ParallaxMapping.frag", std::ios::binary) << fragment;
    testing::internal::CaptureStdout();
    loadShaderProgram();
    return testing::internal::GetCapturedStdout();
  };
  const std::string goodVertex = "void main() { gl_Position = ftransform(); }";
  const std::string badVertex = "void main() { gl_Position = vertexOnlyMistake; }";
  const std::string badFragment = "void main() { gl_FragColor = fragmentOnlyMistake; }";

  const std::string both = load(badVertex, badFragment);
  const size_t vertexAt = both.find("vertexOnlyMistake");
  const size_t fragmentAt = both.find("fragmentOnlyMistake");
  ASSERT_NE(vertexAt, std::string::npos) << both;
  ASSERT_NE(fragmentAt, std::string::npos) << both;
  EXPECT_LT(vertexAt, fragmentAt);
  // The program's log (the failed link) follows the fragment shader's, on its own line.
  const size_t fragmentEnd = both.find('\n', fragmentAt);
  ASSERT_NE(fragmentEnd, std::string::npos);
  EXPECT_NE(both.find_first_not_of('\n', fragmentEnd), std::string::npos) << both;
  EXPECT_EQ(both.back(), '\n');

  // A clean vertex shader has an empty log: the output starts with the fragment's log.
  const std::string fragmentOnly = load(goodVertex, badFragment);
  EXPECT_EQ(fragmentOnly.find("vertexOnlyMistake"), std::string::npos);
  EXPECT_LT(fragmentOnly.find("fragmentOnlyMistake"), fragmentOnly.find('\n')) << fragmentOnly;

  fs::current_path(here);
  fs::remove_all(dir);
}

// The textures of the switch tests: a two-colour checker whose alpha (the gloss) differs
// between its cells, and a bumpy normal map whose alpha (the height) varies across it.
// Each has a twin that differs only in the part that one switch governs.
struct SwitchTextures {
  GLuint diffuse, diffuseOtherColour, diffuseOtherGloss;
  GLuint normal, normalOtherNormals, normalOtherHeights;
};

Texel checker(int x, int y, bool otherColour, bool otherGloss) {
  const bool odd = ((x / 2 + y / 2) % 2) != 0;
  Texel t = odd ? Texel{200, 80, 40, 255} : Texel{60, 140, 220, 64};
  if (otherColour) t = Texel{static_cast<uint8_t>(255 - t.r), t.b, t.g, t.a};
  if (otherGloss) t.a = static_cast<uint8_t>(t.a == 255 ? 32 : 255);
  return t;
}

Texel bumps(int x, int y, bool otherNormals, bool otherHeights) {
  const float dx = 0.6f * std::sin(x * 0.8f), dy = 0.6f * std::cos(y * 1.1f);
  const uint8_t height = static_cast<uint8_t>((x * 37 + y * 91) % 256);
  return normalTexel(otherNormals ? -dy : dx, otherNormals ? dx : dy,
                     otherHeights ? static_cast<uint8_t>(255 - height) : height);
}

SwitchTextures makeSwitchTextures() {
  SwitchTextures t{};
  t.diffuse = makeTexture([](int x, int y) { return checker(x, y, false, false); });
  t.diffuseOtherColour = makeTexture([](int x, int y) { return checker(x, y, true, false); });
  t.diffuseOtherGloss = makeTexture([](int x, int y) { return checker(x, y, false, true); });
  t.normal = makeTexture([](int x, int y) { return bumps(x, y, false, false); });
  t.normalOtherNormals = makeTexture([](int x, int y) { return bumps(x, y, true, false); });
  t.normalOtherHeights = makeTexture([](int x, int y) { return bumps(x, y, false, true); });
  return t;
}

const char* const kSwitchNames[5] = {"shading", "diffuse", "normal", "parallax", "gloss"};

TEST_F(ShaderGl, EachSwitchChangesTheImageAndAllBackRestoresIt) {
  const SwitchTextures t = makeSwitchTextures();
  QuadSetup all;
  all.diffuse = t.diffuse;
  all.normal = t.normal;
  const Image reference = render(all);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kSwitchNames[i]);
    QuadSetup off = all;
    off.switches[i] = 0;
    EXPECT_GT(render_test::differingPixels(render(off), reference), kSize * kSize / 50);
  }
  EXPECT_TRUE(render(all) == reference);
}

// With a switch off, the input that only it reads makes no difference to the image; with
// it on, the same change of input does.
TEST_F(ShaderGl, SwitchOffRemovesExactlyItsOwnInput) {
  const SwitchTextures t = makeSwitchTextures();
  QuadSetup base;
  base.diffuse = t.diffuse;
  base.normal = t.normal;
  const std::function<void(QuadSetup*)> changeInput[5] = {
      [](QuadSetup* s) { s->light[0] = 1.0f; s->light[1] = 0.5f; },  // shading: the light
      [&](QuadSetup* s) { s->diffuse = t.diffuseOtherColour; },        // diffuse: colours
      [&](QuadSetup* s) { s->normal = t.normalOtherNormals; },         // normal: normals
      [&](QuadSetup* s) { s->normal = t.normalOtherHeights; },         // parallax: heights
      [&](QuadSetup* s) { s->diffuse = t.diffuseOtherGloss; },         // gloss: diffuse alpha
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kSwitchNames[i]);
    for (int on = 0; on <= 1; ++on) {
      QuadSetup before = base;
      before.switches[i] = on;
      QuadSetup after = before;
      changeInput[i](&after);
      const int changed = render_test::differingPixels(render(before), render(after));
      if (on != 0) {
        EXPECT_GT(changed, kSize * kSize / 50);
      } else {
        EXPECT_EQ(changed, 0);
      }
    }
  }
}

// All switches but diffuse off: the texture as it is, tinted by the current colour.
TEST_F(ShaderGl, UnshadedDrawIsTheDiffuseMapTimesTheColour) {
  const GLuint white = makeTexture([](int, int) { return Texel{255, 255, 255, 255}; });
  QuadSetup s;
  s.diffuse = white;
  s.normal = white;
  for (int& sw : s.switches) sw = 0;
  s.switches[1] = 1;
  glColor4f(0.4f, 0.4f, 0.4f, 1.0f);
  const Image image = render(s);
  glColor4f(1, 1, 1, 1);
  const uint8_t* centre = image.at(kSize / 2, kSize / 2);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], 102, 1);
  const uint8_t* corner = image.at(1, 1);  // outside the quad
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
}

// The stored tangent points along decreasing u and cross(normal, tangent) along
// decreasing v: a normal map tilted towards increasing u (or v) must face a light on
// that side of the surface, and turn away from one on the other side.
TEST_F(ShaderGl, NormalMapFollowsTheTangentConvention) {
  struct Case {
    const char* name;
    float tiltU, tiltV;
    float towards[4], away[4];
  };
  const Case cases[] = {
      {"tilted to +u", 1.0f, 0.0f, {1, 0, 0.4f, 0}, {-1, 0, 0.4f, 0}},
      {"tilted to +v", 0.0f, 1.0f, {0, 1, 0.4f, 0}, {0, -1, 0.4f, 0}},
  };
  const GLuint grey = makeTexture([](int, int) { return Texel{128, 128, 128, 255}; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GLuint tilted =
        makeTexture([&](int, int) { return normalTexel(c.tiltU, c.tiltV, 128); });
    QuadSetup s;
    s.diffuse = grey;
    s.normal = tilted;
    s.switches[3] = 0;
    s.switches[4] = 0;
    s.eye[0] = 0;
    s.eye[2] = -5;  // behind the quad: no highlight, diffuse light only
    for (int i = 0; i < 4; ++i) s.light[i] = c.towards[i];
    const int lit = render(s).at(kSize / 2, kSize / 2)[0];
    for (int i = 0; i < 4; ++i) s.light[i] = c.away[i];
    const int unlit = render(s).at(kSize / 2, kSize / 2)[0];
    EXPECT_GT(lit, unlit + 40);
  }
}

}  // namespace
