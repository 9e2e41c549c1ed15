// loadModel and drawModel in a real window: the four render modes give the same image,
// the switches reach the program as uniforms, the texture options follow the filter
// table, and the GL state after a draw is what the scene drawing relies on.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "models/model_draw.h"
#include "models/model_load.h"
#include "tests/models/model_test_support.h"
#include "tests/render/gl_window.h"

namespace {

// Side of the square test window in pixels; render reads back kSize * kSize RGBA pixels, four
// bytes each.
const int kSize = 64;

// The tangent is read from the second texture-coordinate set, so a render mode that does not feed
// the tangents there gives a different image from the others.
const char kVertexShader[] = R"(#version 120
varying vec3 normal;
varying vec2 uv;
varying vec3 tangent;
void main() {
  normal = gl_Normal;
  uv = gl_MultiTexCoord0.st;
  tangent = gl_MultiTexCoord1.xyz;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
})";

// Every per-vertex input, both samplers and all five switches show in the colour.
const char kFragmentShader[] = R"(#version 120
uniform int doShading, doDiffuse, doNormal, doParallax, doGloss;
uniform sampler2D TexDiffuse, TexNormal;
varying vec3 normal;
varying vec2 uv;
varying vec3 tangent;
void main() {
  vec3 colour = abs(normal) * 0.3 + abs(tangent) * 0.3 + vec3(fract(uv * 3.0), 0.0) * 0.2;
  colour += texture2D(TexDiffuse, uv).rgb * 0.2 + texture2D(TexNormal, uv).rgb * 0.05;
  float switches = float(doShading + 2 * doDiffuse + 4 * doNormal + 8 * doParallax + 16 * doGloss);
  gl_FragColor = vec4(colour, switches / 31.0);
})";

// Compile status is not checked on its own: a shader that fails to compile makes the link fail, so
// a return of 0 covers both failures.
GLuint compileProgram() {
  GLuint program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, kVertexShader},
                              std::pair{GL_FRAGMENT_SHADER, kFragmentShader}}) {
    GLuint shader = glCreateShader(type);
    const char* text = source;
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked ? program : 0;
}

// An uncompressed 24-bit TGA with a pattern that depends on `seed`.
void writeTga(const std::string& path, int size, int seed) {
  // The 18-byte header follows the TGA layout: type 2 is uncompressed true colour, bytes 12 and 14
  // are the low bytes of width and height (so size must stay under 256), and byte 16 is bits per
  // pixel.
  std::vector<char> bytes(18, 0);
  bytes[2] = 2;
  bytes[12] = static_cast<char>(size);
  bytes[14] = static_cast<char>(size);
  bytes[16] = 24;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // For example x = 1, y = 0, c = 0 and seed 0 give 37. Seed 90 shifts every byte, so the
      // normal map differs from the diffuse map.
      for (int c = 0; c < 3; ++c) bytes.push_back(static_cast<char>((x * 37 + y * 11 + c * 71 + seed) & 255));
    }
  }
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // loadModel reads it.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 4 x 4 grid of quads over most of the view (game x, y = file y, z), two triangles
// each, every corner its own control point with its own normal; UVs mirrored in
// alternate columns so that the tangents differ.
FbxMeshData gridMesh() {
  std::vector<Point3> points, normals;
  std::vector<double> uvs;
  // 4 columns by 4 rows of 6 corners each make 96 control points, the count the load test checks.
  const int n = 4;
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
      for (const auto& corner : corners) {
        // Corner positions span -0.9 to 0.9. For example column 3 with corner offset 1 gives -0.9
        // + 1.8 * 4 / 4 = 0.9.
        double gx = -0.9 + 1.8 * (column + corner[0]) / n;
        double gy = -0.9 + 1.8 * (row + corner[1]) / n;
        int i = static_cast<int>(points.size());
        // The file x coordinate grows with the corner index i (0 to 95) and stays below 0.05.
        points.push_back({0.05 * i / 96.0, gx, gy});
        // The z component is always 1, so no normal is zero, while x and y change from corner to
        // corner.
        normals.push_back({std::sin(i * 0.7), std::cos(i * 1.3), 1.0});
        double u = (gx + 1) * 0.8;
        // Negating u in odd columns reverses the texture direction there, which flips the tangents
        // between neighbouring columns.
        uvs.insert(uvs.end(), {column % 2 ? -u : u, (gy + 1) * 0.6});
      }
    }
  }
  return cornerMesh("Grid", {0, 0, 0}, points, uvs, normals);
}

class ModelDraw : public testing::Test {
 protected:
  // The window, and with it the GL context, must exist before any GL call. DevIL is initialised
  // and the files are written before loadModel reads them. If any ASSERT fails here, program stays
  // 0 and the ASSERT in SetUp stops each test.
  static void SetUpTestSuite() {
    ASSERT_TRUE(render_test::openTestWindow("model_draw_test", kSize, kSize, GLUT_RGBA | GLUT_DOUBLE));
    ilInit();
    program = compileProgram();
    ASSERT_NE(program, 0u);
    writeTga("draw_diffuse.tga", 16, 0);
    writeTga("draw_normal.tga", 16, 90);
    ASSERT_TRUE(writeFbxBinary("draw_grid.fbx", {gridMesh()}));
    CaptureCout quiet;
    // The loading report is captured and dropped so it does not mix into the test output.
    loadModel(&grid, testManager(), "draw_grid.fbx", false, false, "draw_diffuse.tga", "draw_normal.tga");
  }

  // Every test shares one grid and may change these fields, so they are reset each time. The
  // program is made current because glUniform1i in the tests acts on the current program.
  void SetUp() override {
    ASSERT_NE(program, 0u);
    glUseProgram(program);
    grid.renderMode = RENDER_VBO;
    grid.filterMode = 0;
    grid.mipMode = 0;
  }
  void TearDown() override { glUseProgram(0); }

  // The clear alpha is 0. With shading, diffuse, doNormal and gloss on, a drawn pixel gets alpha
  // (1 + 2 + 4 + 16) / 31, so drawn pixels differ from the background in alpha too. glFinish runs
  // before the back buffer is read; with double buffering and no swap, the image is still there.
  static std::vector<unsigned char> render(const Model& model, bool doNormal = true) {
    glClearColor(0.1f, 0.2f, 0.3f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawModel(&model, program, true, true, doNormal, false, true);
    glFinish();
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  // Draws an empty model under a mode that is not among kModes, giving the cleared frame that
  // other images are compared with.
  static std::vector<unsigned char> background() {
    Model empty;
    empty.renderMode = static_cast<RenderMode>(-1);
    return render(empty);
  }

  // -99 stays in place if the query writes nothing, so a failed read does not pass as 0 or 1.
  static GLint uniform(const char* name) {
    GLint value = -99;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
  }

  static GLint integer(GLenum what) {
    GLint value = -99;
    glGetIntegerv(what, &value);
    return value;
  }

  static GLuint program;
  static Model grid;
};

GLuint ModelDraw::program = 0;
Model ModelDraw::grid;

const RenderMode kModes[] = {RENDER_VBO, RENDER_VERTEX_ARRAY, RENDER_IMMEDIATE, RENDER_DISPLAY_LIST};

// Each mode's image must match the vertex-buffer image byte for byte. The colour count packs R, G
// and B into one number and ignores alpha.
TEST_F(ModelDraw, FourRenderModesGiveTheSameImage) {
  std::vector<std::vector<unsigned char>> images;
  for (RenderMode mode : kModes) {
    grid.renderMode = mode;
    images.push_back(render(grid));
  }
  std::set<uint32_t> colours;
  for (size_t i = 0; i < images[0].size(); i += 4) {
    colours.insert(images[0][i] | images[0][i + 1] << 8 | images[0][i + 2] << 16);
  }
  EXPECT_GT(colours.size(), 500u);  // the grid covers the view with varying colour
  EXPECT_NE(images[0], background());
  for (size_t mode = 1; mode < images.size(); ++mode) EXPECT_EQ(images[mode], images[0]) << "mode " << mode;
}

TEST_F(ModelDraw, OnlyCompleteTrianglesAreDrawnInEveryMode) {
  std::vector<Point3> triangle = {{0, -0.8, -0.8}, {0, 0.8, -0.8}, {0, 0, 0.8}};
  // Four UV pairs and four normals serve the ragged mesh; the whole triangle takes only the first
  // three of each.
  std::vector<double> uvs = {0, 0, 1, 0, 0.5, 1, 0.2, 0.2};
  std::vector<Point3> normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
  ASSERT_TRUE(writeFbxBinary("draw_triangle.fbx", {cornerMesh("T", {0, 0, 0}, triangle, {uvs.begin(), uvs.begin() + 6}, {normals.begin(), normals.begin() + 3})}));
  // cornerMesh closes a polygon after every third corner, so this lone fourth corner becomes a
  // one-corner polygon.
  triangle.push_back({0, 0.9, 0.9});  // a fourth corner: a polygon of its own
  ASSERT_TRUE(writeFbxBinary("draw_ragged.fbx", {cornerMesh("R", {0, 0, 0}, triangle, uvs, normals)}));
  Model whole, ragged;
  CaptureCout quiet;
  loadModel(&whole, testManager(), "draw_triangle.fbx", false, false, "draw_diffuse.tga", nullptr);
  loadModel(&ragged, testManager(), "draw_ragged.fbx", false, false, "draw_diffuse.tga", nullptr);
  // The loader keeps the stray index, so drawModel itself must skip the incomplete triangle for
  // the images to match in every mode.
  ASSERT_EQ(ragged.indexCount, 4);
  std::vector<unsigned char> want = render(whole);
  EXPECT_NE(want, background());
  for (RenderMode mode : kModes) {
    ragged.renderMode = mode;
    EXPECT_EQ(render(ragged), want) << "mode " << mode;
  }
}

// Each row is passed straight to drawModel, and every switch must then read back as exactly 1 or
// 0. TexDiffuse must stay on unit 0 in every case, including the all-false row.
TEST_F(ModelDraw, SwitchesReachTheProgramAsUniforms) {
  const bool cases[][5] = {{true, false, false, false, false}, {false, true, false, true, false},
                           {false, false, true, false, true}, {true, true, true, true, true},
                           {false, false, false, false, false}};
  const char* names[] = {"doShading", "doDiffuse", "doNormal", "doParallax", "doGloss"};
  for (const auto& c : cases) {
    drawModel(&grid, program, c[0], c[1], c[2], c[3], c[4]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(uniform(names[i]), c[i] ? 1 : 0) << names[i];
    EXPECT_EQ(uniform("TexDiffuse"), 0);
  }
}

TEST_F(ModelDraw, NormalMapSamplerIsSetOnlyWhenTheMapIsBound) {
  // A copy of the grid whose normal-map id is 0, so it has no normal map to bind.
  Model noNormalMap = grid;
  noNormalMap.normalMapTexture = 0;
  struct Case {
    const char* name;
    const Model* model;
    bool doNormal, doParallax;
    GLint texNormal;
  };
  const Case cases[] = {{"normal mapping", &grid, true, false, 1},
                        {"parallax mapping", &grid, false, true, 1},
                        {"neither", &grid, false, false, 3},
                        {"no normal map", &noNormalMap, true, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TexNormal is preset to 3 before each draw. It must read 1 only when normal or parallax
    // mapping is on and the model has a normal map; otherwise the 3 must survive.
    glUniform1i(glGetUniformLocation(program, "TexNormal"), 3);
    drawModel(c.model, program, true, true, c.doNormal, c.doParallax, true);
    EXPECT_EQ(uniform("TexNormal"), c.texNormal);
  }
}

TEST_F(ModelDraw, StateAfterADrawIsAsTheSceneExpects) {
  // A texture the draw does not own is bound on unit 1, to show whether drawModel overwrites that
  // binding.
  GLuint sentinel = 0;
  glGenTextures(1, &sentinel);
  for (RenderMode mode : kModes) {
    for (bool doNormal : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " doNormal " << doNormal);
      grid.renderMode = mode;
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, sentinel);
      glActiveTexture(GL_TEXTURE0);
      drawModel(&grid, program, true, true, doNormal, false, false);

      // After drawing, unit 0 must be active for both the server and the client, no array buffer
      // may be bound, and every array must be disabled.
      EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
      EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
      EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
      EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
      EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
      EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(grid.diffuseTexture));
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
      // Whether the texture-coordinate array is enabled depends on the client-active unit, so unit
      // 1 is checked by switching to it.
      glClientActiveTexture(GL_TEXTURE1);
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
      glClientActiveTexture(GL_TEXTURE0);
      // Texture enable and binding depend on the active unit. Unit 1 must hold the normal map only
      // when doNormal was set, and otherwise keep the sentinel.
      glActiveTexture(GL_TEXTURE1);
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
      EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D),
                static_cast<GLint>(doNormal ? grid.normalMapTexture : sentinel));
      glActiveTexture(GL_TEXTURE0);
      // One check after all the queries catches an error raised by the draw or by any query in
      // this pass.
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
  }
  glDeleteTextures(1, &sentinel);
}

// mipMode picks the filtering between mipmap levels (0 linear, 1 nearest, 2 no mipmaps), and
// filterMode picks the filtering within a level (0 linear, 1 nearest). For example mip 0 with
// filter 1 gives GL_NEAREST_MIPMAP_LINEAR and GL_NEAREST. Values outside the table leave the
// preset filters.
TEST_F(ModelDraw, TextureOptionsFollowTheFilterTableWithMaximumAnisotropy) {
  struct Case {
    int mipMode, filterMode;
    bool doNormal;  // the options then go to the normal map, the active unit's texture
    GLint min, mag;
  };
  const GLint presetMin = GL_LINEAR_MIPMAP_NEAREST, presetMag = GL_NEAREST;  // in no row
  const Case cases[] = {
      {0, 0, false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
      {0, 1, false, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
      {1, 0, false, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
      {1, 1, false, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
      {2, 0, false, GL_LINEAR, GL_LINEAR},
      {2, 1, false, GL_NEAREST, GL_NEAREST},
      {2, 1, true, GL_NEAREST, GL_NEAREST},
      {3, 0, false, presetMin, presetMag},
      {0, 2, false, presetMin, presetMag},
  };
  GLfloat maxAnisotropy = 0;
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mip " << c.mipMode << " filter " << c.filterMode << " normal " << c.doNormal);
    // Both textures are reset to the presets and anisotropy 1 before each case, so every check
    // sees only what this draw changed.
    for (GLuint texture : {grid.diffuseTexture, grid.normalMapTexture}) {
      glBindTexture(GL_TEXTURE_2D, texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, presetMin);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, presetMag);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    }
    grid.mipMode = c.mipMode;
    grid.filterMode = c.filterMode;
    drawModel(&grid, program, true, true, c.doNormal, false, false);

    // Only the texture bound on the unit active at the end of the draw is changed: the normal map
    // when doNormal is set, otherwise the diffuse map.
    GLuint changed = c.doNormal ? grid.normalMapTexture : grid.diffuseTexture;
    GLuint untouched = c.doNormal ? grid.diffuseTexture : grid.normalMapTexture;
    GLint min = 0, mag = 0;
    GLfloat anisotropy = 0;
    glBindTexture(GL_TEXTURE_2D, changed);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(mag, c.mag);
    // Anisotropy is expected at the maximum in every row, including the out-of-range ones.
    EXPECT_EQ(anisotropy, maxAnisotropy);
    glBindTexture(GL_TEXTURE_2D, untouched);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, presetMin);
  }
  // A maximum of 1 would equal the preset, and the anisotropy checks would then pass even if
  // drawModel set nothing.
  EXPECT_GT(maxAnisotropy, 1.0f);
  glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(ModelDraw, NullModelSetsNothingAndUnknownModeDrawsNothing) {
  // doShading is preset to 1, so it stays 1 only if drawModel returns before setting any uniform.
  glUniform1i(glGetUniformLocation(program, "doShading"), 1);
  drawModel(nullptr, program, false, false, false, false, false);
  EXPECT_EQ(uniform("doShading"), 1);

  // 4 is one past the last value in kModes. The frame must stay empty, and unit 0 must be left
  // active with texturing off.
  grid.renderMode = static_cast<RenderMode>(4);
  EXPECT_EQ(render(grid), background());
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// Binds the buffer only for the query and then unbinds it, leaving the array-buffer binding at 0.
// -1 stays if the query writes nothing.
GLint bufferSize(GLuint buffer) {
  GLint size = -1;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return size;
}

TEST_F(ModelDraw, LoadBuildsTexturesBuffersAndDisplayList) {
  ASSERT_EQ(grid.controlPointCount, 96);
  EXPECT_EQ(grid.name, "draw_grid.fbx");
  // 96 control points times 3 floats of 4 bytes give 1152 bytes; texture coordinates use 2 floats,
  // giving 768 bytes.
  EXPECT_EQ(bufferSize(grid.vertexBuffer), 96 * 12);
  EXPECT_EQ(bufferSize(grid.normalBuffer), 96 * 12);
  EXPECT_EQ(bufferSize(grid.texCoordBuffer), 96 * 8);
  EXPECT_EQ(bufferSize(grid.tangentBuffer), 96 * 12);
  EXPECT_TRUE(glIsList(grid.displayList));
  // The grid has UVs, so its tangents are not all zero.
  EXPECT_NE(grid.tangents, std::vector<float>(grid.tangents.size(), 0.0f));
  EXPECT_NE(grid.diffuseTexture, 0u);
  EXPECT_NE(grid.normalMapTexture, 0u);
  EXPECT_NE(grid.diffuseTexture, grid.normalMapTexture);

  // Other tests change the grid's filters, so the upload's own settings are read from a model
  // loaded fresh. Its width of 16 matches the TGA written in SetUpTestSuite, and no normal map
  // path was given.
  Model fresh;  // the upload's own filters, before any draw changes them
  CaptureCout quiet;
  loadModel(&fresh, testManager(), "draw_grid.fbx", false, false, "draw_diffuse.tga", nullptr);
  GLint min = 0, mag = 0, width = 0;
  glBindTexture(GL_TEXTURE_2D, fresh.diffuseTexture);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(min, GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(mag, GL_LINEAR);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(fresh.normalMapTexture, 0u);
}

TEST_F(ModelDraw, ModelsThatCannotBeImportedStayEmptyButDrawable) {
  struct Case {
    const char* name;
    KFbxSdkManager* manager;
    const char* file;
    bool textures;
  };
  // The missing-file case still has a manager, and the textures are still expected to load there.
  // With no manager, no textures are expected.
  const Case cases[] = {{"no manager", nullptr, "draw_grid.fbx", false},
                        {"missing file", testManager(), "no_such_model.fbx", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    model.indexCount = 5;  // loadModel clears whatever the record held
    CaptureCout capture;
    loadModel(&model, c.manager, c.file, true, false, "draw_diffuse.tga", "draw_normal.tga");
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(model.name, "");
    EXPECT_EQ(model.indexCount, 0);
    EXPECT_EQ(model.controlPointCount, 0);
    EXPECT_EQ(model.diffuseTexture != 0, c.textures);
    EXPECT_EQ(model.normalMapTexture != 0, c.textures);
    // The buffers and display list are created even when nothing is imported, but the buffers hold
    // zero bytes, so every mode draws only the background.
    for (GLuint buffer : {model.vertexBuffer, model.normalBuffer, model.texCoordBuffer, model.tangentBuffer}) {
      EXPECT_NE(buffer, 0u);
      EXPECT_EQ(bufferSize(buffer), 0);
    }
    EXPECT_TRUE(glIsList(model.displayList));
    for (RenderMode mode : kModes) {
      model.renderMode = mode;
      EXPECT_EQ(render(model), background()) << "mode " << mode;
    }
  }
}

}  // namespace
