// Helpers shared by the FBX kit tests: fixture paths, small meshes and one-call imports.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/fbx/fbx_kit.h"
#include "platform/fbx/fbx_writer.h"

// VX_SOURCE_DIR is a compile-time macro, so fixturePath("blender_cube.fbx") gives
// "<VX_SOURCE_DIR>/tests/fixtures/fbx/blender_cube.fbx" whatever the working directory.
inline std::string fixturePath(const std::string& name) {
  return std::string(VX_SOURCE_DIR) + "/tests/fixtures/fbx/" + name;
}

inline const std::vector<std::string>& fixtureNames() {
  // A function-local static is built on the first call only, so the returned reference stays valid
  // for the whole run.
  static const std::vector<std::string> names = {
      "blender_cube.fbx", "blender_two_meshes.fbx", "blender_sphere_with_empty_and_camera.fbx",
      "assimp_quad_binary.fbx", "assimp_quad_ascii.fbx"};
  return names;
}

inline std::vector<char> readBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Reads the whole file in binary mode so no byte is translated; a file that cannot be opened
  // yields an empty vector rather than an error.
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<char>& bytes) {
  // Truncation replaces any earlier content; a failed open or write is not reported to the caller.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
  writeBytes(path, std::vector<char>(text.begin(), text.end()));
}

// The writer's encodings, each written by `writeEncoded`.
struct Encoding {
  const char* name;
  bool binary;
  uint32_t version;
  bool compress;
};

// The ASCII row's version 0 and compress false are never read, because writeEncoded passes neither
// to writeFbxAscii.
inline const Encoding kEncodings[] = {
    {"binary 7400 deflated", true, 7400, true},
    {"binary 7400 raw", true, 7400, false},
    {"binary 7500 deflated", true, 7500, true},
    {"binary 7500 raw", true, 7500, false},
    {"ascii 7400", false, 0, false},
};

inline bool writeEncoded(const Encoding& encoding, const std::string& path,
                         const std::vector<FbxMeshData>& meshes) {
  return encoding.binary ? writeFbxBinary(path, meshes, encoding.version, encoding.compress)
                         : writeFbxAscii(path, meshes);
}

// A file name unique to the encoding: prefix, the encoding's row, ".fbx".
inline std::string encodedPath(const std::string& prefix, const Encoding& encoding) {
  // The row is found by pointer difference, so `encoding` must be an element of kEncodings, not a
  // copy; kEncodings[2] with prefix "w_" gives "w_2.fbx".
  return prefix + std::to_string(&encoding - kEncodings) + ".fbx";
}

struct Imported {
  bool initialized = false;
  bool imported = false;
  std::string error;
  std::unique_ptr<KFbxScene> scene;
  // Dereferences `scene` without a check; importFile always creates one, so the result of
  // importFile is fine to call this on.
  KFbxNode* root() { return scene->getRootNode(); }
};

inline Imported importFile(const std::string& path) {
  // One manager is created on the first import, shared by every later import and never destroyed.
  static KFbxSdkManager* manager = KFbxSdkManager::create();
  Imported result;
  auto importer = KFbxImporter::create(*manager, "");
  result.scene = KFbxScene::create(*manager, "");
  result.initialized = importer->initialize(path.c_str());
  // Import is only attempted after a successful initialize, so `imported` true implies
  // `initialized` true.
  result.imported = result.initialized && importer->import(*result.scene);
  // The error string is read whether or not the import succeeded.
  result.error = importer->getLastErrorString();
  return result;
}

// A quad and a triangle sharing two control points, with a distinct normal per polygon
// vertex and values that only survive an exact round trip.
inline FbxMeshData quadAndTriangle(const std::string& name) {
  FbxMeshData mesh;
  mesh.name = name;
  mesh.translation[0] = 0.1;
  mesh.translation[1] = -250.5;
  mesh.translation[2] = 1e7;
  // Five control points, three doubles each.
  mesh.controlPoints = {0, 0, 0, 1.25, 0, 0, 1.25, 2.5, 0, 0, 2.5, 0.3, -1e-9, 7, 1.0 / 3};
  // A negative index ends a polygon and stands for -(index + 1): -4 is point 3 and -5 is point 4,
  // giving the quad 0 1 2 3 and the triangle 2 3 4.
  mesh.polygonVertexIndex = {0, 1, 2, -4, 2, 3, -5};
  // Seven normals, one per entry of polygonVertexIndex; normal i is (0.1 i, -1, 0.5).
  for (int i = 0; i < 7; ++i) mesh.normals.insert(mesh.normals.end(), {0.1 * i, -1.0, 0.5});
  // Five UV pairs, one per control point.
  mesh.uvs = {0, 0, 1, 0, 1, 1, 0.125, 0.75, 0.2, 0.9};
  return mesh;
}
