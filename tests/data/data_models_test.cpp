// Every generated model reads the same through the game's FBX reader and through Assimp,
// keeps the layout the loader relies on, faces outwards and has the size the game needs.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "data_test_support.h"

namespace {

const char* const kModels[] = {
    "glider.fbx", "track_physics.fbx", "track_rendering.fbx", "track_positioning.fbx",
    "cube.fbx",   "columns.fbx",       "sky.fbx",             "terrain.fbx",
    "antigrav_sphere.fbx", "antigrav_ring1.fbx", "antigrav_ring2.fbx", "antigrav_ring3.fbx",
};

class EveryModel : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryModel, ReadsAlikeThroughOurReaderAndAssimp) {
  std::string path = generatedModels() + "/" + GetParam();
  Model model = readModel(path);
  ASSERT_EQ(model.name, path) << "our reader could not import it";
  ASSERT_GT(model.controlPointCount, 0);

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  unsigned vertices = 0, faces = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    vertices += scene->mMeshes[m]->mNumVertices;
    faces += scene->mMeshes[m]->mNumFaces;
  }
  // Every corner is its own control point, so both readers count the same points.
  EXPECT_EQ(vertices, static_cast<unsigned>(model.controlPointCount));
  EXPECT_EQ(faces, static_cast<unsigned>(model.indexCount / 3));
}

TEST_P(EveryModel, KeepsTheLayoutTheLoaderPairsByPosition) {
  Model model = readModel(generatedModels() + "/" + GetParam());
  // Triangles, corner j on control point j, one UV per control point, unit normals.
  EXPECT_EQ(model.indexCount % 3, 0);
  EXPECT_EQ(model.indexCount, model.controlPointCount);
  EXPECT_EQ(model.texCoordCount, model.controlPointCount);
  int misplaced = 0, badNormals = 0;
  for (int j = 0; j < model.indexCount; ++j) misplaced += model.indices[j] != j;
  for (int j = 0; j < model.controlPointCount; ++j) {
    Vec3 n{model.normals[3 * j], model.normals[3 * j + 1], model.normals[3 * j + 2]};
    badNormals += std::fabs(length(n) - 1.0) > 1e-3;
  }
  EXPECT_EQ(misplaced, 0);
  EXPECT_EQ(badNormals, 0);
}

INSTANTIATE_TEST_SUITE_P(Generated, EveryModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           return name.substr(0, name.find('.'));
                         });

// The positioning model holds 4 control points per waypoint plus one that closes the last
// triangle (track_test checks the waypoints themselves).
TEST(PositioningModel, KeepsWholeTrianglesAndCountsFiveHundredWaypoints) {
  Model model = readModel(generatedModels() + "/track_positioning.fbx", false, true);
  EXPECT_EQ(model.positionCount, 500);
  EXPECT_EQ(model.controlPointCount % 3, 0);
}

// The stored normal of every triangle corner agrees with its winding, so back-face culling
// keeps the sides that are meant to be seen (from inside, for the sky).
struct WindingCase {
  const char* file;
  bool centre;
};

class Winding : public ::testing::TestWithParam<WindingCase> {};

TEST_P(Winding, AgreesWithTheNormals) {
  Model model = readModel(generatedModels() + "/" + GetParam().file, GetParam().centre);
  int against = 0;
  for (int i = 0; i + 2 < model.indexCount; i += 3) {
    Vec3 a = vertexOf(model, i), b = vertexOf(model, i + 1), c = vertexOf(model, i + 2);
    Vec3 face = cross(b - a, c - a);
    if (length(face) < 1e-9) continue;
    for (int k = 0; k < 3; ++k) {
      Vec3 n{model.normals[3 * (i + k)], model.normals[3 * (i + k) + 1], model.normals[3 * (i + k) + 2]};
      against += dot(face, n) <= 0.0;
    }
  }
  EXPECT_EQ(against, 0);
}

INSTANTIATE_TEST_SUITE_P(Generated, Winding,
                         ::testing::Values(WindingCase{"glider.fbx", true}, WindingCase{"cube.fbx", true},
                                           WindingCase{"antigrav_sphere.fbx", true},
                                           WindingCase{"antigrav_ring1.fbx", true}, WindingCase{"sky.fbx", false},
                                           WindingCase{"terrain.fbx", false}, WindingCase{"columns.fbx", false},
                                           WindingCase{"track_rendering.fbx", false}));

TEST(SkyModel, FacesItsCentreAndStaysInsideTheFarPlane) {
  Model sky = readModel(generatedModels() + "/sky.fbx");
  Vec3 centre{0, 0, 0};
  for (int j = 0; j < sky.controlPointCount; ++j) centre = centre + vertexOf(sky, j);
  centre = centre * (1.0 / sky.controlPointCount);
  double farthest = 0.0;
  int outward = 0;
  for (int j = 0; j < sky.controlPointCount; ++j) {
    Vec3 p = vertexOf(sky, j), n{sky.normals[3 * j], sky.normals[3 * j + 1], sky.normals[3 * j + 2]};
    farthest = std::max(farthest, length(p));
    outward += dot(n, p - centre) > 0.0;
  }
  EXPECT_EQ(outward, 0);
  EXPECT_LT(farthest, 9000.0);  // the camera stays near the circuit; the far plane is 10000
}

// Sizes as the game reads them (centred models measured by their bounding box).
TEST(ModelSizes, GliderAndCrateFitThePhysics) {
  Model glider = readModel(generatedModels() + "/glider.fbx", true);
  EXPECT_NEAR(glider.boundingBoxSize[0], 6.0, 0.01);  // length along the glider's forward axis
  EXPECT_NEAR(glider.boundingBoxSize[1], 1.2, 0.01);
  EXPECT_NEAR(glider.boundingBoxSize[2], 3.4, 0.01);
  double mass = 2.0 * glider.boundingBoxSize[0] * glider.boundingBoxSize[1] * glider.boundingBoxSize[2];
  EXPECT_NEAR(mass, 49.0, 1.0);

  Model cube = readModel(generatedModels() + "/cube.fbx", true);
  for (double size : cube.boundingBoxSize) EXPECT_NEAR(size, 2.0, 1e-6);
}

// Drawn turned half a turn about +Y, the glider must look forward: its pointed nose lies
// at model -x, its broad tail with the engines at +x.
TEST(ModelSizes, GliderNoseIsAtMinusX) {
  Model glider = readModel(generatedModels() + "/glider.fbx", true);
  double noseWidth = 0.0, tailWidth = 0.0;
  for (int j = 0; j < glider.controlPointCount; ++j) {
    Vec3 p = vertexOf(glider, j);
    if (p.x < -2.0) noseWidth = std::max(noseWidth, std::fabs(p.z));
    if (p.x > 2.0) tailWidth = std::max(tailWidth, std::fabs(p.z));
  }
  EXPECT_LT(noseWidth, 1.2);
  EXPECT_GT(tailWidth, 1.4);
}

TEST(ModelSizes, SculptureRingsShrinkAndSurroundTheSphere) {
  double previous = 1e9, sphere = 0.0;
  Model ball = readModel(generatedModels() + "/antigrav_sphere.fbx", true);
  for (int j = 0; j < ball.controlPointCount; ++j) sphere = std::max(sphere, length(vertexOf(ball, j)));
  for (const char* ring : {"antigrav_ring1.fbx", "antigrav_ring2.fbx", "antigrav_ring3.fbx"}) {
    Model model = readModel(generatedModels() + "/" + ring, true);
    double inner = 1e9, outer = 0.0;
    for (int j = 0; j < model.controlPointCount; ++j) {
      double r = length(vertexOf(model, j));
      inner = std::min(inner, r), outer = std::max(outer, r);
    }
    EXPECT_LT(outer, previous) << ring;
    EXPECT_GT(inner, sphere) << ring;
    previous = inner;  // each ring turns freely inside the one before
  }
}

}  // namespace
