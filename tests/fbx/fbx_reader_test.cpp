// The FBX kit on files written by other tools, on our own writer's output in every
// encoding, on an ASCII 6.1 file, and on malformed contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/fbx/fbx_test_support.h"

namespace {

using Type = KFbxNodeAttribute::EAttributeType;

// One root child as the fixtures' README lists it. firstPoint holds the x, y and z of control
// point 0, and firstCorners holds the first six polygon-vertex entries. For non-mesh types the
// counts are zero and both arrays stay zero-filled; expectChild never reads them.
struct ChildExpectation {
  const char* name;
  Type type;
  double translation[3];
  int controlPoints, polygonVertices, normals, uvs;
  double firstPoint[3];
  int firstCorners[6];  // control points, negative end markers already decoded
};

// A fixture file name, resolved through fixturePath, and the root's children in the order getChild
// hands them out.
struct FixtureCase {
  const char* file;
  std::vector<ChildExpectation> children;
};

// What an independent reader finds in the fixtures (their README).
const FixtureCase kFixtures[] = {
    {"blender_cube.fbx",
     {{"Crate", KFbxNodeAttribute::eMESH, {100, 300, -200}, 8, 36, 36, 14, {-1, -1, -1}, {1, 2, 0, 3, 6, 2}}}},
    {"blender_two_meshes.fbx",
     {{"APlane", KFbxNodeAttribute::eMESH, {-500, 0, 0}, 4, 6, 6, 4, {-2, -2, 0}, {1, 2, 0, 1, 3, 2}},
      {"BCube", KFbxNodeAttribute::eMESH, {0, 700, 0}, 8, 36, 36, 14, {-0.5, -0.5, -0.5}, {1, 2, 0, 3, 6, 2}}}},
    {"blender_sphere_with_empty_and_camera.fbx",
     {{"Empty", KFbxNodeAttribute::eNULL, {0, 0, 0}, 0, 0, 0, 0, {}, {}},
      {"Ball", KFbxNodeAttribute::eMESH, {0, 0, 0}, 114, 672, 672, 151, {0, 2.77164, 1.14805}, {112, 6, 0, 111, 61, 4}},
      {"Camera", KFbxNodeAttribute::eCAMERA, {1000, 0, 0}, 0, 0, 0, 0, {}, {}}}},
    {"assimp_quad_binary.fbx",
     {{"Quad", KFbxNodeAttribute::eMESH, {0, 0, 0}, 6, 6, 6, 4, {0, 0, 0}, {0, 1, 2, 3, 4, 5}}}},
    {"assimp_quad_ascii.fbx",
     {{"Quad", KFbxNodeAttribute::eMESH, {0, 0, 0}, 6, 6, 6, 4, {0, 0, 0}, {0, 1, 2, 3, 4, 5}}}},
};

// Checks one node against its expectation. The ASSERTs end only this helper, so after a fatal
// mismatch the caller's loop still goes on to the next child.
void expectChild(KFbxNode* node, const ChildExpectation& want) {
  SCOPED_TRACE(want.name);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getName(), want.name);
  ASSERT_NE(node->getNodeAttribute(), nullptr);
  EXPECT_EQ(node->getNodeAttribute()->getAttributeType(), want.type);
  KFbxVector4 t;
  node->getDefaultT(t);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], want.translation[i], 1e-9);
  KFbxMesh* mesh = node->getMesh();
  // A non-mesh node must report no mesh, and its zero counts are not compared.
  if (want.type != KFbxNodeAttribute::eMESH) {
    EXPECT_EQ(mesh, nullptr);
    return;
  }
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getControlPointsCount(), want.controlPoints);
  EXPECT_EQ(mesh->getPolygonVertexCount(), want.polygonVertices);
  // Layer 0 is dereferenced next, so its absence stops the check here.
  ASSERT_NE(mesh->getLayer(0), nullptr);
  EXPECT_EQ(mesh->getLayer(0)->getNormalCount(), want.normals);
  EXPECT_EQ(mesh->getTextureUVCount(KFbxLayer::eDIFFUSE_TEXTURES), want.uvs);
  // Control points come as one flat x, y, z array, so its first three doubles are point 0.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(mesh->getControlPoints()[i], want.firstPoint[i], 1e-5);
  // Corners are compared after decoding: an end marker stored as -(i + 1) reads back as i, so a
  // stored -1 reads back as 0.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->getPolygonVertices()[i], want.firstCorners[i]);
}

// Every fixture must import and give exactly its listed children in order. Indices -1 and the
// child count must give null rather than reach outside the child list.
TEST(FbxReader, ReadsFilesOfOtherToolsAsAnIndependentReaderDoes) {
  for (const FixtureCase& fixture : kFixtures) {
    SCOPED_TRACE(fixture.file);
    Imported file = importFile(fixturePath(fixture.file));
    ASSERT_TRUE(file.imported) << file.error;
    // A count mismatch ends the whole test, because the loop below pairs the file's children with
    // the listed ones by position.
    ASSERT_EQ(file.root()->getChildCount(), static_cast<int>(fixture.children.size()));
    for (size_t i = 0; i < fixture.children.size(); ++i) {
      expectChild(file.root()->getChild(static_cast<int>(i)), fixture.children[i]);
    }
    EXPECT_EQ(file.root()->getChild(-1), nullptr);
    EXPECT_EQ(file.root()->getChild(file.root()->getChildCount()), nullptr);
  }
}

// Normals and UVs come out as the stored direct arrays. Polygon 0 corner 0 gets the first stored
// normal, and the first UV pair holds the raw values, with no index array applied.
TEST(FbxReader, HandsOutLayerArraysAsStoredWithoutTheirIndexArrays) {
  Imported file = importFile(fixturePath("blender_cube.fbx"));
  ASSERT_TRUE(file.imported) << file.error;
  KFbxMesh* mesh = file.root()->getChild(0)->getMesh();
  KFbxVector4 normal;
  ASSERT_TRUE(mesh->getPolygonVertexNormal(0, 0, normal));
  EXPECT_DOUBLE_EQ(normal[0], -1);
  EXPECT_DOUBLE_EQ(normal[1], 0);
  EXPECT_DOUBLE_EQ(normal[2], 0);
  const double* uv = mesh->getTextureUV(KFbxLayer::eDIFFUSE_TEXTURES);
  ASSERT_NE(uv, nullptr);
  EXPECT_DOUBLE_EQ(uv[0], 0.125);
  EXPECT_DOUBLE_EQ(uv[1], 0.75);
  EXPECT_EQ(mesh->getTextureUVCount(0), 0);  // any other channel holds nothing
  EXPECT_EQ(mesh->getTextureUV(0), nullptr);
}

// Writes a mesh and a non-mesh marker in every encoding and reads both back exactly. The
// quad-plus-triangle mesh has 5 control points, 7 polygon vertices (4 + 3), 5 UV pairs and one
// normal per polygon vertex.
TEST(FbxReader, ReadsBackWhatTheWriterWroteInEveryEncoding) {
  FbxMeshData mesh = quadAndTriangle("Shape");
  FbxMeshData empty;
  empty.name = "Marker";
  empty.isMesh = false;
  empty.translation[2] = -3;
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    const std::string path = encodedPath("reader_roundtrip_", encoding);
    ASSERT_TRUE(writeEncoded(encoding, path, {mesh, empty}));
    Imported file = importFile(path);
    ASSERT_TRUE(file.imported) << file.error;
    ASSERT_EQ(file.root()->getChildCount(), 2);

    // The marker was written second and must keep that place, its null attribute and its z of -3.
    KFbxNode* marker = file.root()->getChild(1);
    EXPECT_EQ(marker->getName(), "Marker");
    EXPECT_EQ(marker->getNodeAttribute()->getAttributeType(), KFbxNodeAttribute::eNULL);
    KFbxVector4 t;
    marker->getDefaultT(t);
    EXPECT_EQ(t[2], -3);

    KFbxNode* node = file.root()->getChild(0);
    EXPECT_EQ(node->getName(), "Shape");
    node->getDefaultT(t);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i], mesh.translation[i]);
    KFbxMesh* read = node->getMesh();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getControlPointsCount(), 5);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(read->getControlPoints()[i], mesh.controlPoints[i]);
    ASSERT_EQ(read->getPolygonVertexCount(), 7);
    EXPECT_EQ(read->getPolygonCount(), 2);
    // The quad 0,1,2,3 and the triangle 2,3,4, with each polygon's end marker already decoded.
    const int corners[] = {0, 1, 2, 3, 2, 3, 4};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(read->getPolygonVertices()[i], corners[i]);
    ASSERT_EQ(read->getTextureUVCount(KFbxLayer::eDIFFUSE_TEXTURES), 5);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(read->getTextureUV(KFbxLayer::eDIFFUSE_TEXTURES)[i], mesh.uvs[i]);
    }
    // 7 normals, so 21 doubles: one normal per polygon vertex, as written.
    ASSERT_EQ(read->getLayer(0)->getNormalCount(), 7);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(read->getLayer(0)->getNormals()[i], mesh.normals[i]);
  }
}

// Big enough that a mesh's arrays are decoded side by side.
FbxMeshData largeMesh() {
  // 120000 control points, polygon vertices, normals and UV pairs. Every third corner is written
  // as -(i + 1), so i = 2 is stored as -3 and closes the first of 40000 triangles; every corner
  // decodes back to its own position i.
  FbxMeshData mesh;
  mesh.name = "Large";
  for (int i = 0; i < 3 * 40000; ++i) {
    mesh.controlPoints.insert(mesh.controlPoints.end(), {i * 0.5, -i / 3.0, i % 97 * 1e-3});
    mesh.polygonVertexIndex.push_back(i % 3 == 2 ? -(i + 1) : i);
    mesh.normals.insert(mesh.normals.end(), {std::sin(i * 0.1), std::cos(i * 0.1), 0.25});
    mesh.uvs.insert(mesh.uvs.end(), {i / 7.0, 1.0 - i / 11.0});
  }
  return mesh;
}

TEST(FbxReader, LargeMeshesReadBackExactly) {
  const FbxMeshData mesh = largeMesh();
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    const std::string path = encodedPath("reader_large_", encoding);
    ASSERT_TRUE(writeEncoded(encoding, path, {mesh}));
    Imported file = importFile(path);
    ASSERT_TRUE(file.imported) << file.error;
    KFbxMesh* read = file.root()->getChild(0)->getMesh();
    ASSERT_EQ(read->getControlPointsCount(), 120000);
    ASSERT_EQ(read->getPolygonCount(), 40000);
    // std::equal reads as many values from the reader's pointers as the written vectors hold, so
    // each of these compares a whole array.
    EXPECT_TRUE(std::equal(mesh.controlPoints.begin(), mesh.controlPoints.end(), read->getControlPoints()));
    EXPECT_TRUE(std::equal(mesh.normals.begin(), mesh.normals.end(), read->getLayer(0)->getNormals()));
    EXPECT_TRUE(std::equal(mesh.uvs.begin(), mesh.uvs.end(), read->getTextureUV(KFbxLayer::eDIFFUSE_TEXTURES)));
    // Each decoded corner equals its position, so every triangle's stored end marker was undone.
    for (int i = 0; i < read->getPolygonVertexCount(); ++i) ASSERT_EQ(read->getPolygonVertices()[i], i);
  }
}

TEST(FbxReader, ABadArrayAmongLargeOnesFailsTheImport) {
  // Corrupts one compressed array among several large ones. That must fail the whole import with
  // the UV array named in the error, while initialize still succeeds.
  ASSERT_TRUE(writeFbxBinary("reader_large_bad.fbx", {largeMesh()}));
  std::vector<char> bytes = readBytes("reader_large_bad.fbx");
  std::string text(bytes.begin(), bytes.end());
  size_t uv = text.find(std::string("\x02UV", 3));
  ASSERT_NE(uv, std::string::npos);
  // uv + 3 is the type byte after the length-prefixed name. 13 more bytes skip it and the 12-byte
  // count, encoding and length header, so payload bytes 40 to 59 become 0x55.
  for (size_t i = uv + 3 + 13 + 40; i < uv + 3 + 13 + 60; ++i) bytes[i] = 0x55;  // inside the stream
  writeBytes("reader_large_bad.fbx", bytes);
  Imported file = importFile("reader_large_bad.fbx");
  EXPECT_TRUE(file.initialized);
  EXPECT_FALSE(file.imported);
  EXPECT_EQ(file.error, "unreadable UV");
}

TEST(FbxReader, PolygonVertexNormalIsTheEntryAtThePolygonsFirstVertexPlusTheCorner) {
  // Cuts the normals to 6 while the mesh keeps 7 polygon vertices, so the triangle's last corner
  // has no normal.
  FbxMeshData mesh = quadAndTriangle("Shape");
  mesh.normals.resize(3 * 6);  // the last polygon vertex has no normal
  ASSERT_TRUE(writeFbxBinary("reader_normals.fbx", {mesh}));
  Imported file = importFile("reader_normals.fbx");
  ASSERT_TRUE(file.imported) << file.error;
  KFbxMesh* read = file.root()->getChild(0)->getMesh();

  // The entry is the index of the polygon's first vertex plus the corner. Polygon 1 starts at 4,
  // so corner 1 gives entry 5, and corner 2 would be entry 6, past the 6 normals. A corner past
  // the polygon's size fails even where the entry exists: {0, 4} would be entry 4. Unknown and
  // negative polygons and corners fail too.
  struct Case { int polygon, corner; int entry; };  // entry -1: no such normal
  const Case cases[] = {{0, 0, 0}, {0, 3, 3}, {1, 0, 4}, {1, 1, 5}, {1, 2, -1},
                        {0, 4, -1}, {1, 3, -1}, {2, 0, -1}, {-1, 0, -1}, {0, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "polygon " << c.polygon << " corner " << c.corner);
    // Prefilled with 9 so that a failed lookup is seen to leave the vector untouched.
    KFbxVector4 normal{{9, 9, 9, 9}};
    EXPECT_EQ(read->getPolygonVertexNormal(c.polygon, c.corner, normal), c.entry >= 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(normal[i], c.entry >= 0 ? mesh.normals[3 * c.entry + i] : 9.0);
    }
  }
}

// An ASCII 6.1 file: the mesh lives inside its Model and the Vertices list wraps onto a line that
// starts with a comma. The translation comes from Properties60, the normals are direct per polygon
// vertex and the UVs use an index array. Connections name objects instead of using ids.
const char kAscii61[] = R"(; FBX 6.1.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 6100
}
Objects:  {
	Model: "Model::Tri", "Mesh" {
		Version: 232
		Properties60:  {
			Property: "Lcl Translation", "Lcl Translation", "A+",1.5,-2,3
			Property: "Lcl Scaling", "Lcl Scaling", "A+",1,1,1
		}
		Vertices: 0,0,0,1,0,0,0,1,0
,1,1,0
		PolygonVertexIndex: 0,1,-3,1,3,-3
		LayerElementNormal: 0 {
			MappingInformationType: "ByPolygonVertice"
			ReferenceInformationType: "Direct"
			Normals: 0,0,1,0,0,1,0,0,1,0,1,0,0,1,0,0,1,0
		}
		LayerElementUV: 0 {
			MappingInformationType: "ByPolygonVertex"
			ReferenceInformationType: "IndexToDirect"
			UV: 0,0,1,0,0,1,1,1
			UVIndex: 0,1,2,1,3,2
		}
		Layer: 0 {
			LayerElement:  {
				Type: "LayerElementNormal"
				TypedIndex: 0
			}
			LayerElement:  {
				Type: "LayerElementUV"
				TypedIndex: 0
			}
		}
	}
	Model: "Model::Lamp", "Light" {
		Version: 232
	}
}
Connections:  {
	Connect: "OO", "Model::Tri", "Model::Scene"
	Connect: "OO", "Model::Lamp", "Model::Scene"
}
)";

// Point 3 is the wrapped 1,1,0, so its y at index 3 * 3 + 1 is 1. Polygon vertex 4 is a plain 3,
// not a marker. The UV count is the 4 stored pairs, not the 6 UVIndex entries. Polygon 1 corner 0
// is normal entry 3, whose y is 1.
TEST(FbxReader, ReadsAscii61WithItsMeshInsideTheModelAndWrappedArrays) {
  writeText("reader_61.fbx", kAscii61);
  Imported file = importFile("reader_61.fbx");
  ASSERT_TRUE(file.imported) << file.error;
  ASSERT_EQ(file.root()->getChildCount(), 2);
  EXPECT_EQ(file.root()->getChild(1)->getNodeAttribute()->getAttributeType(), KFbxNodeAttribute::eLIGHT);
  KFbxNode* node = file.root()->getChild(0);
  EXPECT_EQ(node->getName(), "Tri");
  KFbxVector4 t;
  node->getDefaultT(t);
  EXPECT_EQ(t[0], 1.5);
  EXPECT_EQ(t[1], -2);
  EXPECT_EQ(t[2], 3);
  KFbxMesh* mesh = node->getMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getControlPointsCount(), 4);
  EXPECT_EQ(mesh->getControlPoints()[3 * 3 + 1], 1);
  EXPECT_EQ(mesh->getPolygonVertexCount(), 6);
  EXPECT_EQ(mesh->getPolygonVertices()[4], 3);
  EXPECT_EQ(mesh->getTextureUVCount(KFbxLayer::eDIFFUSE_TEXTURES), 4);
  KFbxVector4 normal;
  ASSERT_TRUE(mesh->getPolygonVertexNormal(1, 0, normal));
  EXPECT_EQ(normal[1], 1);
}

// A mesh whose polygon-vertex array is replaced by `corners`.
FbxMeshData withCorners(std::vector<int32_t> corners) {
  FbxMeshData mesh = quadAndTriangle("Bad");
  mesh.polygonVertexIndex = std::move(corners);
  return mesh;
}

// Each mesh is written without complaint but must fail import with an error and leave the root
// empty. -6 decodes to 5, exactly the count of 5 control points, and the most negative int decodes
// to 2147483647. 14 doubles are not whole points, and 9 are not whole UV pairs.
TEST(FbxReader, MalformedMeshesFailTheImport) {
  struct Case {
    const char* name;
    FbxMeshData mesh;
  };
  FbxMeshData ragged = quadAndTriangle("Ragged");
  ragged.controlPoints.pop_back();
  FbxMeshData raggedUvs = quadAndTriangle("RaggedUv");
  raggedUvs.uvs.pop_back();
  const Case cases[] = {
      {"index at the control-point count", withCorners({0, 1, -6})},
      {"index far beyond it", withCorners({0, 1000000, -3})},
      {"end marker beyond it", withCorners({0, 1, -2147483647 - 1})},
      {"control points not in threes", ragged},
      {"UVs not in pairs", raggedUvs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFbxBinary("reader_bad.fbx", {c.mesh}));
    Imported file = importFile("reader_bad.fbx");
    EXPECT_TRUE(file.initialized) << file.error;
    EXPECT_FALSE(file.imported);
    EXPECT_FALSE(file.error.empty());
    EXPECT_EQ(file.root()->getChildCount(), 0);
  }
}

// Import fails without a prior initialize and after a failed one, and initialize refuses a null
// path.
TEST(FbxReader, ImportNeedsASuccessfulInitialize) {
  static KFbxSdkManager* manager = KFbxSdkManager::create();
  auto importer = KFbxImporter::create(*manager, "");
  auto scene = KFbxScene::create(*manager, "");
  EXPECT_FALSE(importer->import(*scene));
  EXPECT_FALSE(importer->initialize("no_such_file.fbx"));
  EXPECT_FALSE(importer->import(*scene));
  EXPECT_FALSE(importer->initialize(nullptr));
}

}  // namespace
