// Helpers for the model tests: meshes in the game's file layout, written by our own FBX
// writer, and a capture of the loading report.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fbx/fbx_kit.h"
#include "platform/fbx/fbx_writer.h"

struct Point3 {
  double x, y, z;
};

// One control point per corner, corners taken three by three as triangles (a trailing
// one or two make a last, short polygon), one normal per corner, UVs as given.
inline FbxMeshData cornerMesh(const std::string& name, Point3 translation,
                              const std::vector<Point3>& points,
                              const std::vector<double>& uvs = {},
                              const std::vector<Point3>& normals = {}) {
  FbxMeshData mesh;
  mesh.name = name;
  mesh.translation[0] = translation.x;
  mesh.translation[1] = translation.y;
  mesh.translation[2] = translation.z;
  for (size_t i = 0; i < points.size(); ++i) {
    mesh.controlPoints.insert(mesh.controlPoints.end(), {points[i].x, points[i].y, points[i].z});
    bool last = i % 3 == 2 || i + 1 == points.size();
    mesh.polygonVertexIndex.push_back(last ? -static_cast<int32_t>(i) - 1 : static_cast<int32_t>(i));
  }
  for (const Point3& n : normals) mesh.normals.insert(mesh.normals.end(), {n.x, n.y, n.z});
  mesh.uvs = uvs;
  return mesh;
}

inline FbxMeshData nullNode(const std::string& name) {
  FbxMeshData node;
  node.name = name;
  node.isMesh = false;
  return node;
}

inline KFbxSdkManager* testManager() {
  static KFbxSdkManager* manager = KFbxSdkManager::create();
  return manager;
}

// Everything written to std::cout while it lives.
class CaptureCout {
 public:
  CaptureCout() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
  ~CaptureCout() { std::cout.rdbuf(saved_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};
