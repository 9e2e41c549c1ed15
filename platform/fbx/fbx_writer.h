// A small FBX writer for the data generator and the tests: one scene whose root holds
// the given nodes, each a mesh (vertices, polygon-vertex indices, layer 0 normals by
// polygon vertex and one UV set) or a null node. Output is deterministic: fixed ids,
// fixed creation time, no file name or clock in the bytes. Not linked into the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FbxMeshData {
  std::string name;                         // node name
  bool isMesh = true;                       // false: a null node (no geometry), for tests
  double translation[3] = {0, 0, 0};        // "Lcl Translation", file axes
  std::vector<double> controlPoints;        // x, y, z per control point, file axes
  std::vector<int32_t> polygonVertexIndex;  // polygon corners; the last of each polygon as -(i + 1)
  std::vector<double> normals;              // x, y, z per polygon vertex (ByPolygonVertex, Direct)
  std::vector<double> uvs;                  // u, v per entry, main UV set in array order
};

// Binary FBX (7400: 32-bit record headers; 7500: 64-bit), arrays deflated when compress.
// Returns false when the file cannot be written or the version is not 7xxx.
bool writeFbxBinary(const std::string& path, const std::vector<FbxMeshData>& meshes,
                    uint32_t version = 7400, bool compress = true);
// ASCII FBX 7.4.
bool writeFbxAscii(const std::string& path, const std::vector<FbxMeshData>& meshes);
