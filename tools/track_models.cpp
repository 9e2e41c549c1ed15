// Road, barrier, waypoint, column and terrain meshes from the TrackPath.
#include "tools/track_models.h"

#include <algorithm>
#include <cmath>

#include "tools/noise.h"

namespace {

constexpr int kAcross = 4;  // strips across the road: keeps the collision triangles compact

int sampleCount(const TrackPath& path) { return static_cast<int>(path.samples.size()); }

const TrackSample& sampleAt(const TrackPath& path, int k) {
  int n = sampleCount(path);
  return path.samples[((k % n) + n) % n];
}

// Road between sample k and k + 1, unless either end lies in a gap.
bool hasRoad(const TrackPath& path, int k) { return sampleAt(path, k).road && sampleAt(path, k + 1).road; }

double sampleSpacing(const TrackPath& path) { return path.length / sampleCount(path); }

// Adds the quad with its corners reordered, if need be, so that it faces along `facing`.
void addFacingQuad(MeshData& mesh, Vec3 p[4], Vec3 n[4], Vec2 t[4], Vec3 facing) {
  Vec3 geometric = cross(p[1] - p[0], p[2] - p[0]);
  if (dot(geometric, facing) < 0.0) {
    std::swap(p[1], p[3]);
    std::swap(n[1], n[3]);
    std::swap(t[1], t[3]);
  }
  addQuad(mesh, p, n, t);
}

// The driving surface, identical in the drawn and the collision model. uvAt gives the UV
// of a surface point from its arc length and its fraction across (0 left, 1 right).
template <typename UvAt>
void addRoadSurface(MeshData& mesh, const TrackDesign& design, const TrackPath& path, UvAt uvAt) {
  double ds = sampleSpacing(path), hw = path.halfWidth;
  for (int k = 0; k < sampleCount(path); ++k) {
    if (!hasRoad(path, k)) continue;
    const TrackSample &a = sampleAt(path, k), &b = sampleAt(path, k + 1);
    double sa = k * ds, sb = (k + 1) * ds;  // continuous across the start line
    for (int i = 0; i < kAcross; ++i) {
      double f0 = static_cast<double>(i) / kAcross, f1 = static_cast<double>(i + 1) / kAcross;
      Vec3 p[4] = {roadPoint(a, -hw + 2 * hw * f0), roadPoint(a, -hw + 2 * hw * f1),
                   roadPoint(b, -hw + 2 * hw * f1), roadPoint(b, -hw + 2 * hw * f0)};
      for (Vec3& q : p) q = toTrackFrame(design, q);
      Vec3 n[4] = {a.normal, a.normal, b.normal, b.normal};
      Vec2 t[4] = {uvAt(sa, f0), uvAt(sa, f1), uvAt(sb, f1), uvAt(sb, f0)};
      addFacingQuad(mesh, p, n, t, a.normal);
    }
  }
}

// A band hanging from an edge of the road: from `across` on sample k to k + 1, extended by
// `extent` along the surface normal (up for walls, down for the slab's sides).
void addEdgeBand(MeshData& mesh, const TrackDesign& design, const TrackPath& path, int k,
                 double across, double extent, double facingSign, Vec2 uv[4]) {
  const TrackSample &a = sampleAt(path, k), &b = sampleAt(path, k + 1);
  Vec3 pa = roadPoint(a, across), pb = roadPoint(b, across);
  Vec3 p[4] = {pa, pb, pb + b.normal * extent, pa + a.normal * extent};
  for (Vec3& q : p) q = toTrackFrame(design, q);
  Vec3 facing = a.right * facingSign;
  Vec3 n[4] = {facing, b.right * facingSign, b.right * facingSign, facing};
  addFacingQuad(mesh, p, n, uv, facing);
}

// The texture repeat along the road, fitted so that a whole number of repeats makes a lap.
double fittedRepeat(double lapLength, double wanted) {
  return lapLength / std::max(1.0, std::round(lapLength / wanted));
}

}  // namespace

MeshData buildTrackRenderMesh(const TrackDesign& design, const TrackPath& path) {
  MeshData mesh;
  mesh.name = "track_rendering";
  double repeat = fittedRepeat(path.length, design.roadWidth);
  auto uvAt = [repeat](double s, double across) { return Vec2{across, s / repeat}; };
  addRoadSurface(mesh, design, path, uvAt);

  // The slab under it: underside, two sides and the faces that close it at the gaps.
  double ds = sampleSpacing(path), hw = path.halfWidth, thick = design.roadThickness;
  for (int k = 0; k < sampleCount(path); ++k) {
    if (!hasRoad(path, k)) continue;
    const TrackSample &a = sampleAt(path, k), &b = sampleAt(path, k + 1);
    double va = k * ds / repeat, vb = (k + 1) * ds / repeat;
    Vec3 p[4] = {roadPoint(a, -hw) - a.normal * thick, roadPoint(a, hw) - a.normal * thick,
                 roadPoint(b, hw) - b.normal * thick, roadPoint(b, -hw) - b.normal * thick};
    for (Vec3& q : p) q = toTrackFrame(design, q);
    Vec3 n[4] = {-a.normal, -a.normal, -b.normal, -b.normal};
    Vec2 t[4] = {{0, va}, {1, va}, {1, vb}, {0, vb}};
    addFacingQuad(mesh, p, n, t, -a.normal);
    Vec2 side[4] = {{0, va}, {0, vb}, {0.05, vb}, {0.05, va}};
    addEdgeBand(mesh, design, path, k, -hw, -thick, -1.0, side);
    addEdgeBand(mesh, design, path, k, hw, -thick, 1.0, side);
    for (int end = 0; end < 2; ++end) {
      bool open = end == 0 ? !hasRoad(path, k - 1) : !hasRoad(path, k + 1);
      if (!open) continue;
      const TrackSample& e = end == 0 ? a : b;
      Vec3 facing = end == 0 ? -e.forward : e.forward;
      Vec3 q[4] = {roadPoint(e, -hw), roadPoint(e, hw), roadPoint(e, hw) - e.normal * thick,
                   roadPoint(e, -hw) - e.normal * thick};
      for (Vec3& r : q) r = toTrackFrame(design, r);
      Vec3 m[4] = {facing, facing, facing, facing};
      Vec2 u[4] = {{0, 0}, {1, 0}, {1, 0.05}, {0, 0.05}};
      addFacingQuad(mesh, q, m, u, facing);
    }
  }
  return mesh;
}

MeshData buildTrackPhysicsMesh(const TrackDesign& design, const TrackPath& path) {
  MeshData mesh;
  mesh.name = "track_physics";
  // "track_barrier.png": the fence fills v from 0 (its top) to 0.75; the band from 0.8 to
  // 1 is clear, so the driving surface, drawn again over the road, shows nothing.
  double postRepeat = fittedRepeat(path.length, 16.0);
  auto uvAt = [postRepeat](double s, double across) {
    return Vec2{s / postRepeat, 0.8 + 0.2 * across};
  };
  addRoadSurface(mesh, design, path, uvAt);
  double ds = sampleSpacing(path), hw = path.halfWidth;
  for (int k = 0; k < sampleCount(path); ++k) {
    if (!hasRoad(path, k)) continue;
    double ua = k * ds / postRepeat, ub = (k + 1) * ds / postRepeat;
    Vec2 uv[4] = {{ua, 0.75}, {ub, 0.75}, {ub, 0.0}, {ua, 0.0}};
    addEdgeBand(mesh, design, path, k, -hw, design.wallHeight, 1.0, uv);
    addEdgeBand(mesh, design, path, k, hw, design.wallHeight, -1.0, uv);
  }
  return mesh;
}

MeshData buildTrackPositionMesh(const TrackDesign& design, const TrackPath& path) {
  MeshData mesh;
  mesh.name = "track_positioning";
  for (int j = 0; j < design.waypointCount; ++j) {
    const TrackSample& w = waypointSample(path, j);
    Vec3 points[4] = {w.centre, roadPoint(w, -path.halfWidth),
                      roadPoint(w, path.halfWidth) + w.forward, w.centre + w.normal};
    double u = static_cast<double>(j) / design.waypointCount;
    Vec2 uvs[4] = {{u, 0.5}, {u, 0.0}, {u, 1.0}, {u, 0.5}};
    for (int c = 0; c < 4; ++c) {
      mesh.positions.push_back(toTrackFrame(design, points[c]));
      mesh.normals.push_back(w.normal);
      mesh.uvs.push_back(uvs[c]);
    }
  }
  // Close the last triangle with waypoint 0 once more (the reader drops it: 4 N + 1 or
  // 4 N + 2 control points still give N waypoints).
  while (mesh.positions.size() % 3 != 0) {
    mesh.positions.push_back(mesh.positions[0]);
    mesh.normals.push_back(mesh.normals[0]);
    mesh.uvs.push_back({1.0, 0.5});
  }
  return mesh;
}

TerrainField buildTerrainField(const TrackDesign& design, const TrackPath& path) {
  const double margin = 600.0, cell = 25.0;
  double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300;
  for (const TrackSample& s : path.samples) {
    minX = std::min(minX, s.centre.x), maxX = std::max(maxX, s.centre.x);
    minZ = std::min(minZ, s.centre.z), maxZ = std::max(maxZ, s.centre.z);
  }
  TerrainField field;
  field.cell = cell;
  field.x0 = std::floor((minX - margin) / cell) * cell;
  field.z0 = std::floor((minZ - margin) / cell) * cell;
  field.nx = static_cast<int>(std::ceil((maxX + margin - field.x0) / cell)) + 1;
  field.nz = static_cast<int>(std::ceil((maxZ + margin - field.z0) / cell)) + 1;
  for (int iz = 0; iz < field.nz; ++iz) {
    for (int ix = 0; ix < field.nx; ++ix) {
      double x = field.x0 + ix * cell, z = field.z0 + iz * cell;
      double hills = -25.0 + 110.0 * (tiledFractal(x / 4096.0 + 0.5, z / 4096.0 + 0.5, 6, 4, 77u) - 0.35);
      // A valley under the road: at least 10 below its lowest edge, rising gently away.
      double ceiling = 1e300;
      for (size_t k = 0; k < path.samples.size(); k += 2) {
        const TrackSample& s = path.samples[k];
        double d = std::hypot(x - s.centre.x, z - s.centre.z);
        double lowest = s.centre.y - path.halfWidth * std::fabs(std::sin(s.bank)) - design.roadThickness;
        ceiling = std::min(ceiling, lowest - 10.0 + std::max(0.0, d - path.halfWidth - 15.0) * 0.5);
      }
      field.height.push_back(std::min(hills, ceiling));
    }
  }
  return field;
}

double terrainHeight(const TerrainField& field, double x, double z) {
  double fx = std::clamp((x - field.x0) / field.cell, 0.0, field.nx - 1.0);
  double fz = std::clamp((z - field.z0) / field.cell, 0.0, field.nz - 1.0);
  int ix = std::min(static_cast<int>(fx), field.nx - 2), iz = std::min(static_cast<int>(fz), field.nz - 2);
  double tx = fx - ix, tz = fz - iz;
  auto h = [&](int i, int j) { return field.height[static_cast<size_t>(j) * field.nx + i]; };
  double top = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx;
  double bottom = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * tx;
  return top + (bottom - top) * tz;
}

MeshData buildTerrainMesh(const TrackDesign& design, const TerrainField& field) {
  MeshData mesh;
  mesh.name = "terrain";
  auto point = [&](int i, int j) {
    return Vec3{field.x0 + i * field.cell, field.height[static_cast<size_t>(j) * field.nx + i],
                field.z0 + j * field.cell};
  };
  auto normal = [&](int i, int j) {
    int i0 = std::max(i - 1, 0), i1 = std::min(i + 1, field.nx - 1);
    int j0 = std::max(j - 1, 0), j1 = std::min(j + 1, field.nz - 1);
    Vec3 dx = point(i1, j) - point(i0, j), dz = point(i, j1) - point(i, j0);
    return normalize(cross(dz, dx));
  };
  const double tile = 40.0;  // world units per texture repeat
  for (int j = 0; j + 1 < field.nz; ++j) {
    for (int i = 0; i + 1 < field.nx; ++i) {
      int ci[4] = {i, i, i + 1, i + 1}, cj[4] = {j, j + 1, j + 1, j};
      Vec3 p[4], n[4];
      Vec2 t[4];
      for (int c = 0; c < 4; ++c) {
        Vec3 world = point(ci[c], cj[c]);
        p[c] = toTrackFrame(design, world);
        n[c] = normal(ci[c], cj[c]);
        t[c] = {(world.x - field.x0) / tile, (world.z - field.z0) / tile};
      }
      addFacingQuad(mesh, p, n, t, {0, 1, 0});
    }
  }
  return mesh;
}

MeshData buildColumnsMesh(const TrackDesign& design, const TrackPath& path, const TerrainField& field) {
  MeshData mesh;
  mesh.name = "columns";
  const int sides = 8;
  const double radius = 1.8;
  int step = std::max(1, static_cast<int>(design.columnSpacing / sampleSpacing(path)));
  for (int k = 0; k < sampleCount(path); k += step) {
    // Not next to a gap, so the jumps stay open.
    bool nearGap = false;
    for (int d = -3; d <= 3; ++d) nearGap = nearGap || !sampleAt(path, k + d).road;
    if (nearGap) continue;
    const TrackSample& s = sampleAt(path, k);
    Vec3 top = s.centre - s.normal * design.roadThickness;
    double bottom = terrainHeight(field, top.x, top.z) - 3.0;
    if (top.y - bottom < 1.0) continue;
    for (int i = 0; i < sides; ++i) {
      double a0 = 2.0 * kPi * i / sides, a1 = 2.0 * kPi * (i + 1) / sides;
      Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
      double height = top.y - bottom;
      Vec3 p[4] = {Vec3{top.x, bottom, top.z} + d0 * radius, Vec3{top.x, top.y, top.z} + d0 * radius,
                   Vec3{top.x, top.y, top.z} + d1 * radius, Vec3{top.x, bottom, top.z} + d1 * radius};
      for (Vec3& q : p) q = toTrackFrame(design, q);
      Vec3 n[4] = {d0, d0, d1, d1};
      double u0 = static_cast<double>(i) / sides, u1 = static_cast<double>(i + 1) / sides;
      Vec2 t[4] = {{u0, height / 8.0}, {u0, 0.0}, {u1, 0.0}, {u1, height / 8.0}};
      addFacingQuad(mesh, p, n, t, (d0 + d1) * 0.5);
    }
  }
  return mesh;
}
