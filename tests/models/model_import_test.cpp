// importFbxMesh without textures: conversion to game axes, offsets, centring, positions,
// normals, UVs, the loading report, and the paths where nothing can be imported.
#include <gtest/gtest.h>

#include "models/model_load.h"
#include "tests/models/model_test_support.h"

namespace {

// Both options default to off, so a plain import neither centres the mesh nor fills positions.
struct Options {
  bool centre = false;
  bool positioning = false;
};

// Writes the nodes to `file` and imports them into a fresh model.
Model importNodes(const std::string& file, const std::vector<FbxMeshData>& nodes,
                  Options options = {}, std::string* report = nullptr) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_TRUE(writeFbxBinary(file, nodes));
  Model model;
  CaptureCout capture;
  importFbxMesh(&model, testManager(), file.c_str(), options.centre, options.positioning,
                nullptr, nullptr);
  if (report) *report = capture.text();
  return model;
}

// values must hold at least 3 * index + 3 floats.
void expectVector(const std::vector<float>& values, int index, Point3 want) {
  SCOPED_TRACE(testing::Message() << "entry " << index);
  EXPECT_FLOAT_EQ(values[3 * index], static_cast<float>(want.x));
  EXPECT_FLOAT_EQ(values[3 * index + 1], static_cast<float>(want.y));
  EXPECT_FLOAT_EQ(values[3 * index + 2], static_cast<float>(want.z));
}

// The report has one block for each mesh child, and the null node prints nothing. The model keeps
// only the data of the last mesh, the second one.
TEST(ModelImport, LastMeshChildWinsAndEveryMeshChildIsReported) {
  FbxMeshData first = cornerMesh("First", {1, 2, 3}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1, 0, 0, 1});
  // Extents 0.00001, 1234567 and 0.1 along file x, y and z show the number format.
  FbxMeshData second = cornerMesh("Second", {0, 0.000012, -1234567},
                                  {{0, 0, 0}, {0.00001, 0, 0}, {0, 1234567, 0},
                                   {0, 0, 0.1}, {0.00001, 1234567, 0.1}, {0, 0, 0}},
                                  {0.5, 0.25, 1, 1});
  std::string report;
  Model model = importNodes("import_two.fbx", {first, nullNode("Empty"), second}, {}, &report);

  // Offsets and sizes use default stream formatting with six significant digits, so 1234567 prints
  // as 1.23457e+06. Sizes are in game axes: the file y extent becomes Size X.
  EXPECT_EQ(report,
            "\nLoading Model: import_two.fbx\n"
            "Children: 3\n"
            "Offset: 1 - 2 - 3\n"
            "Vertex Count: 3\n"
            "Control Point Count: 3\n"
            "Size X: 1 - Size Y: 0 - Size Z: 1\n"
            "Texture Coordinates Count: 3\n"
            "Offset: 0 - 1.2e-05 - -1.23457e+06\n"
            "Vertex Count: 6\n"
            "Control Point Count: 6\n"
            "Size X: 1.23457e+06 - Size Y: 0.1 - Size Z: 1e-05\n"
            "Texture Coordinates Count: 2\n");
  EXPECT_EQ(model.name, "import_two.fbx");
  EXPECT_EQ(model.indexCount, 6);
  EXPECT_EQ(model.indices, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(model.controlPointCount, 6);
  ASSERT_EQ(model.vertices.size(), 18u);
  // A file point (x, y, z) plus offset (tx, ty, tz) becomes game (y + ty, z + tz, x + tx). Here
  // (0.00001, 0, 0) becomes (0.000012, -1234567, 0.00001).
  expectVector(model.vertices, 1, {0.000012, -1234567, 0.00001});
  EXPECT_NEAR(model.boundingBoxSize[0], 1234567, 1e-6);
  EXPECT_NEAR(model.boundingBoxSize[1], 0.1, 1e-6);
  EXPECT_EQ(model.boundingBoxSize[2], 0.00001);
  EXPECT_EQ(model.positionCount, 0);
  EXPECT_TRUE(model.positions.empty());
  // Two UVs for six control points: the rest read as zeros instead of past the end.
  EXPECT_EQ(model.texCoordCount, 2);
  // Six control points take 12 UV floats, and those past the 2 given pairs are zeros.
  EXPECT_EQ(model.texCoords, (std::vector<float>{0.5f, 0.25f, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ModelImport, PointWithOffsetTurnsIntoGameAxes) {
  Model model = importNodes("import_offset.fbx",
                            {cornerMesh("M", {10, 0, 0}, {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}})});
  // (1, 2, 3) with offset (10, 0, 0) gives game (2, 3, 1 + 10).
  expectVector(model.vertices, 0, {2, 3, 11});
}

TEST(ModelImport, CentringUsesTheBoxCentreWhateverTheTranslation) {
  for (double shift : {0.0, 37.5}) {
    SCOPED_TRACE(shift);
    Options centred;
    centred.centre = true;
    centred.positioning = true;  // centring wins: no positions are filled
    Model model = importNodes("import_centre.fbx",
                              {cornerMesh("M", {shift, -shift, 2 * shift}, {{0, 0, 0}, {10, 0, 0}, {4, 1, 0}, {4, 1, 0}})},
                              centred);
    // In game axes the points are (0, 0, 0), (0, 0, 10) and (1, 0, 4). The box centre is (0.5, 0,
    // 5), and subtracting it gives these values whatever the shift.
    expectVector(model.vertices, 0, {-0.5, 0, -5});
    expectVector(model.vertices, 1, {-0.5, 0, 5});
    expectVector(model.vertices, 2, {0.5, 0, -1});
    EXPECT_DOUBLE_EQ(model.boundingBoxSize[0], 1);
    EXPECT_DOUBLE_EQ(model.boundingBoxSize[1], 0);
    EXPECT_DOUBLE_EQ(model.boundingBoxSize[2], 10);
    EXPECT_EQ(model.positions, std::vector<float>(3, 0.0f));
  }
}

// positionCount is the control-point count divided by 4, rounded down: 10 and 8 give 2, and 3
// gives 0. Entry j is control point 4j, so file (4j, 40j, 400j) plus offset (1, 0, 0) becomes game
// (40j, 400j, 4j + 1).
TEST(ModelImport, PositioningTakesEveryFourthControlPoint) {
  struct Case {
    int points;
    int positions;
  };
  for (Case c : {Case{10, 2}, Case{3, 0}, Case{8, 2}}) {
    SCOPED_TRACE(c.points);
    std::vector<Point3> points;
    for (int k = 0; k < c.points; ++k) points.push_back({double(k), 10.0 * k, 100.0 * k});
    Options positioning;
    positioning.positioning = true;
    Model model = importNodes("import_positions.fbx", {cornerMesh("Waypoints", {1, 0, 0}, points)}, positioning);
    EXPECT_EQ(model.positionCount, c.positions);
    ASSERT_EQ(model.positions.size(), 3u * c.positions);
    for (int j = 0; j < c.positions; ++j) expectVector(model.positions, j, {40.0 * j, 400.0 * j, 4.0 * j + 1});
    EXPECT_EQ(model.vertices, std::vector<float>(3 * c.points, 0.0f));  // not filled
  }
}

TEST(ModelImport, NormalsComeFromPolygonVerticesInGameAxes) {
  // Four corners (a triangle and a one-corner polygon), read as triangle corners, and two
  // more control points than corners.
  FbxMeshData mesh = cornerMesh("M", {0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {},
                                {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, 0, 0.8}});
  // Adds two control points (six floats) that no polygon uses.
  mesh.controlPoints.insert(mesh.controlPoints.end(), {5, 5, 5, 6, 6, 6});
  Model model = importNodes("import_normals.fbx", {mesh});
  ASSERT_EQ(model.controlPointCount, 6);
  // Model normal k comes from corner k % 3 of polygon k / 3, turned into game axes: file (1, 0, 0)
  // becomes (0, 0, 1).
  expectVector(model.normals, 0, {0, 0, 1});
  expectVector(model.normals, 1, {1, 0, 0});
  expectVector(model.normals, 2, {0, 1, 0});
  expectVector(model.normals, 3, {0, 0.8, 0.6});  // corner 0 of polygon 1
  expectVector(model.normals, 4, {0, 0, 0});      // polygon 1 has no corner 1
  expectVector(model.normals, 5, {0, 0, 0});
  EXPECT_EQ(model.indexCount, 4);
  // Without UVs the tangents stay zero for all 6 control points.
  EXPECT_EQ(model.tangents, std::vector<float>(18, 0.0f));
}

TEST(ModelImport, MeshWithoutControlPointsHasSizeZero) {
  std::string report;
  Model model = importNodes("import_empty_mesh.fbx", {cornerMesh("M", {3, 4, 5}, {})}, {}, &report);
  // A mesh with no points still prints its block, with every size 0.
  EXPECT_NE(report.find("Control Point Count: 0\nSize X: 0 - Size Y: 0 - Size Z: 0\n"), std::string::npos);
  EXPECT_EQ(model.controlPointCount, 0);
  EXPECT_EQ(model.name, "import_empty_mesh.fbx");
}

TEST(ModelImport, RootWithoutMeshChildPrintsOnlyTheHeader) {
  std::string report;
  Model model = importNodes("import_no_mesh.fbx", {nullNode("A"), nullNode("B")}, {}, &report);
  EXPECT_EQ(report, "\nLoading Model: import_no_mesh.fbx\nChildren: 2\n");
  EXPECT_EQ(model.name, "import_no_mesh.fbx");
  EXPECT_EQ(model.controlPointCount, 0);
}

TEST(ModelImport, NothingImportedNothingPrinted) {
  FbxMeshData outOfRange = cornerMesh("M", {0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // cornerMesh marks a polygon's last corner as -i - 1, so -4 ends the polygon at index 3.
  outOfRange.polygonVertexIndex = {0, 1, -4};  // names control point 3 of three
  ASSERT_TRUE(writeFbxBinary("import_out_of_range.fbx", {outOfRange}));
  ASSERT_TRUE(writeFbxBinary("import_good.fbx", {cornerMesh("M", {0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}));

  struct Case {
    const char* name;
    KFbxSdkManager* manager;
    const char* file;
  };
  const Case cases[] = {{"no manager", nullptr, "import_good.fbx"},
                        {"missing file", testManager(), "no_such_model.fbx"},
                        {"index beyond the control points", testManager(), "import_out_of_range.fbx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    CaptureCout capture;
    importFbxMesh(&model, c.manager, c.file, false, false, nullptr, nullptr);
    // In every case the import prints nothing and leaves the model untouched, with no name,
    // indices or vertices.
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(model.name, "");
    EXPECT_EQ(model.indexCount, 0);
    EXPECT_EQ(model.controlPointCount, 0);
    EXPECT_TRUE(model.indices.empty());
    EXPECT_TRUE(model.vertices.empty());
  }
}

TEST(ModelImport, FilesOfOtherToolsConvertByTheSameRules) {
  // VX_SOURCE_DIR is defined by the build and points at the source tree that holds the fixture.
  std::string file = std::string(VX_SOURCE_DIR) + "/tests/fixtures/fbx/blender_two_meshes.fbx";
  Model model;
  CaptureCout capture;
  importFbxMesh(&model, testManager(), file.c_str(), false, false, nullptr, nullptr);
  EXPECT_NE(capture.text().find("Children: 2\nOffset: -500 - 0 - 0\nVertex Count: 6\n"), std::string::npos);
  EXPECT_NE(capture.text().find("Offset: 0 - 700 - 0\nVertex Count: 36\nControl Point Count: 8\n"
                                "Size X: 1 - Size Y: 1 - Size Z: 1\nTexture Coordinates Count: 14\n"),
            std::string::npos);
  // The cube: first control point (-0.5, -0.5, -0.5) moved by (0, 700, 0); its first
  // layer-0 normal is (-1, 0, 0).
  EXPECT_EQ(model.indexCount, 36);
  // The cube's first point (-0.5, -0.5, -0.5) plus offset (0, 700, 0) is file (-0.5, 699.5, -0.5),
  // which becomes game (699.5, -0.5, -0.5). Its normal, file (-1, 0, 0), becomes game (0, 0, -1).
  expectVector(model.vertices, 0, {699.5, -0.5, -0.5});
  expectVector(model.normals, 0, {0, 0, -1});
  EXPECT_EQ(model.texCoordCount, 14);
  EXPECT_FLOAT_EQ(model.texCoords[0], 0.125f);
  EXPECT_FLOAT_EQ(model.texCoords[1], 0.75f);
}

}  // namespace
