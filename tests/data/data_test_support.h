// Shared by the data tests: a generated data directory, models read through the game's
// own FBX reader, and ray casts against triangle meshes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "models/model.h"
#include "models/model_load.h"
#include "platform/fbx/fbx_kit.h"
#include "tools/generate_data.h"
#include "tools/vec.h"

// A fresh temporary directory, removed at exit.
inline std::string makeTempDirectory(const char* tag) {
  std::string pattern = std::string("/tmp/vx_data_") + tag + "_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  return made ? made : "";
}

inline void removeDirectory(const std::string& directory) {
  if (directory.rfind("/tmp/vx_data_", 0) == 0) std::system(("rm -rf '" + directory + "'").c_str());
}

// Generates the models once per test program.
inline const std::string& generatedModels() {
  // Never destroyed, so the exit handler can still read it.
  static const std::string* directory = [] {
    auto* d = new std::string(makeTempDirectory("models"));
    EXPECT_TRUE(generateModels(*d));
    std::atexit([] { removeDirectory(generatedModels()); });
    return d;
  }();
  return *directory;
}

// A model through the game's loader step (no textures, so no GL context is needed).
inline Model readModel(const std::string& path, bool centre = false, bool positioning = false) {
  static KFbxSdkManager* manager = KFbxSdkManager::create();
  Model model;
  importFbxMesh(&model, manager, path.c_str(), centre, positioning, nullptr, nullptr);
  return model;
}

inline Vec3 vertexOf(const Model& model, int index) {
  return {model.vertices[3 * index], model.vertices[3 * index + 1], model.vertices[3 * index + 2]};
}

struct Triangle {
  Vec3 a, b, c;
};

// The model's triangles in world coordinates (the model's vertices plus `offset`).
inline std::vector<Triangle> worldTriangles(const Model& model, Vec3 offset) {
  std::vector<Triangle> triangles;
  for (int i = 0; i + 2 < model.indexCount; i += 3)
    triangles.push_back({vertexOf(model, model.indices[i]) + offset, vertexOf(model, model.indices[i + 1]) + offset,
                         vertexOf(model, model.indices[i + 2]) + offset});
  return triangles;
}

// Triangles bucketed by their extent over x and z, for quick ray casts.
struct TriangleGrid {
  double cell = 16.0;
  std::vector<Triangle> triangles;
  std::map<std::pair<int, int>, std::vector<int>> buckets;
};

inline TriangleGrid makeGrid(std::vector<Triangle> triangles) {
  TriangleGrid grid;
  grid.triangles = std::move(triangles);
  for (int t = 0; t < static_cast<int>(grid.triangles.size()); ++t) {
    const Triangle& tri = grid.triangles[t];
    int x0 = static_cast<int>(std::floor(std::min({tri.a.x, tri.b.x, tri.c.x}) / grid.cell));
    int x1 = static_cast<int>(std::floor(std::max({tri.a.x, tri.b.x, tri.c.x}) / grid.cell));
    int z0 = static_cast<int>(std::floor(std::min({tri.a.z, tri.b.z, tri.c.z}) / grid.cell));
    int z1 = static_cast<int>(std::floor(std::max({tri.a.z, tri.b.z, tri.c.z}) / grid.cell));
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) grid.buckets[{x, z}].push_back(t);
  }
  return grid;
}

// Distance along the ray (direction of unit length) to the triangle, or a negative value.
inline double rayTriangle(Vec3 origin, Vec3 direction, const Triangle& t) {
  Vec3 e1 = t.b - t.a, e2 = t.c - t.a, p = cross(direction, e2);
  double det = dot(e1, p);
  if (std::fabs(det) < 1e-12) return -1.0;
  Vec3 s = origin - t.a;
  double u = dot(s, p) / det;
  if (u < 0.0 || u > 1.0) return -1.0;
  Vec3 q = cross(s, e1);
  double v = dot(direction, q) / det;
  if (v < 0.0 || u + v > 1.0) return -1.0;
  return dot(e2, q) / det;
}

struct RayHit {
  bool hit = false;
  double distance = 0.0;
  Vec3 normal;  // of the triangle hit, facing the ray's origin
};

// The nearest hit of a ray no longer than `reach`.
inline RayHit castRay(const TriangleGrid& grid, Vec3 origin, Vec3 direction, double reach) {
  RayHit best;
  Vec3 end = origin + direction * reach;
  int x0 = static_cast<int>(std::floor(std::min(origin.x, end.x) / grid.cell));
  int x1 = static_cast<int>(std::floor(std::max(origin.x, end.x) / grid.cell));
  int z0 = static_cast<int>(std::floor(std::min(origin.z, end.z) / grid.cell));
  int z1 = static_cast<int>(std::floor(std::max(origin.z, end.z) / grid.cell));
  for (int x = x0; x <= x1; ++x) {
    for (int z = z0; z <= z1; ++z) {
      auto bucket = grid.buckets.find({x, z});
      if (bucket == grid.buckets.end()) continue;
      for (int t : bucket->second) {
        double d = rayTriangle(origin, direction, grid.triangles[t]);
        if (d < 0.0 || d > reach || (best.hit && d >= best.distance)) continue;
        const Triangle& tri = grid.triangles[t];
        Vec3 n = normalize(cross(tri.b - tri.a, tri.c - tri.a));
        best = {true, d, dot(n, direction) > 0.0 ? -n : n};
      }
    }
  }
  return best;
}

inline RayHit castDown(const TriangleGrid& grid, Vec3 from, double reach) {
  return castRay(grid, from, {0.0, -1.0, 0.0}, reach);
}
