// The writer's files read in an independent reader (Assimp) with the counts we wrote,
// and the same meshes always give the same bytes.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "tests/fbx/fbx_test_support.h"

namespace {

// `triangles` triangles in the game's own layout: every corner its own control point.
FbxMeshData gameMesh(const std::string& name, int triangles, double x) {
  // For triangles = 2 this gives 6 control points and the indices 0, 1, -3, 3, 4, -6.
  FbxMeshData mesh;
  mesh.name = name;
  mesh.translation[0] = x;
  for (int t = 0; t < triangles; ++t) {
    for (int c = 0; c < 3; ++c) {
      int corner = 3 * t + c;
      mesh.controlPoints.insert(mesh.controlPoints.end(), {double(t), double(c), 0.5 * corner});
      // The third corner closes the triangle: t = 1, c = 2 gives corner 5 and stores -6.
      mesh.polygonVertexIndex.push_back(c == 2 ? -(corner + 1) : corner);
      mesh.normals.insert(mesh.normals.end(), {0, 0, 1});
      // Each triangle's corners get the UVs (0, 0), (1, 0) and (0, 1).
      mesh.uvs.insert(mesh.uvs.end(), {c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0});
    }
  }
  return mesh;
}

TEST(FbxWriter, AssimpReadsTheSameCountsInEveryEncoding) {
  FbxMeshData marker;
  marker.name = "Marker";
  // A node with no mesh, so Assimp should count it as a child but not as a mesh.
  marker.isMesh = false;
  const std::vector<FbxMeshData> meshes = {gameMesh("Track", 40, 10), marker, gameMesh("Ring", 7, -3)};
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    const std::string path = encodedPath("writer_assimp_", encoding);
    ASSERT_TRUE(writeEncoded(encoding, path, meshes));

    Assimp::Importer assimp;
    const aiScene* scene = assimp.ReadFile(path, 0);
    ASSERT_NE(scene, nullptr) << assimp.GetErrorString();
    ASSERT_EQ(scene->mRootNode->mNumChildren, 3u);
    ASSERT_EQ(scene->mNumMeshes, 2u);
    for (int m = 0; m < 2; ++m) {
      // m = 0 checks Track (meshes[0]); m = 1 checks Ring (meshes[2]), skipping the marker.
      const FbxMeshData& wrote = meshes[m == 0 ? 0 : 2];
      const aiMesh* mesh = scene->mMeshes[m];
      EXPECT_EQ(std::string(mesh->mName.C_Str()), wrote.name);
      // One control point per corner, so Track expects 120 / 3 = 40 vertices... no: 120 doubles /
      // 3 = 40 points per 40 triangles is wrong; Track has 360 doubles, so 120 vertices, and 120
      // indices / 3 = 40 faces.
      EXPECT_EQ(mesh->mNumVertices, wrote.controlPoints.size() / 3);
      EXPECT_EQ(mesh->mNumFaces, wrote.polygonVertexIndex.size() / 3);
      EXPECT_TRUE(mesh->HasNormals());
      EXPECT_TRUE(mesh->HasTextureCoords(0));
    }
    // a4 is the x translation of the first child, Track, which gameMesh placed at x = 10.
    EXPECT_FLOAT_EQ(scene->mRootNode->mChildren[0]->mTransformation.a4, 10.0f);

    Imported ours = importFile(path);
    ASSERT_TRUE(ours.imported) << ours.error;
    // The same file read by the kit's own importer: Track has 40 triangles times 3 corners = 120
    // control points.
    KFbxMesh* track = ours.root()->getChild(0)->getMesh();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getControlPointsCount(), 120);
    EXPECT_EQ(track->getPolygonCount(), 40);
  }
}

TEST(FbxWriter, SameMeshesGiveTheSameBytesWhateverThePath) {
  const std::vector<FbxMeshData> meshes = {quadAndTriangle("Shape")};
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    ASSERT_TRUE(writeEncoded(encoding, "writer_once.fbx", meshes));
    ASSERT_TRUE(writeEncoded(encoding, "writer_twice_elsewhere.fbx", meshes));
    // Two writes under different names must match byte for byte, so nothing in the output depends
    // on the path.
    EXPECT_EQ(readBytes("writer_once.fbx"), readBytes("writer_twice_elsewhere.fbx"));
  }
}

TEST(FbxWriter, ReportsFilesItCannotWrite) {
  const std::vector<FbxMeshData> meshes = {quadAndTriangle("Shape")};
  EXPECT_FALSE(writeFbxBinary("no_such_directory/model.fbx", meshes));
  EXPECT_FALSE(writeFbxAscii("no_such_directory/model.fbx", meshes));
  // A version none of the encodings use must also make the writer return false.
  EXPECT_FALSE(writeFbxBinary("writer_version.fbx", meshes, 9000));
}

}  // namespace
