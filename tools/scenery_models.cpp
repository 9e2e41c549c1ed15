// Glider, crate, sky and sculpture meshes.
#include "tools/scenery_models.h"

#include <cmath>
#include <utility>

namespace {

// Reverses the winding of a polygon of `corners` corners (keeping corner 0) when it
// winds against `facing`.
void windToward(Vec3* p, Vec3* n, Vec2* t, int corners, Vec3 facing) {
  // A polygon whose first-triangle normal points along `facing`, or is perpendicular to it, is
  // kept as it is.
  if (dot(cross(p[1] - p[0], p[2] - p[0]), facing) >= 0.0) return;
  // Swapping corner 1 with the last corner reverses the order and keeps corner 0: a quad 0 1 2 3
  // becomes 0 3 2 1, a triangle 0 1 2 becomes 0 2 1. Normals and UVs move along so each stays with
  // its point.
  std::swap(p[1], p[corners - 1]);
  std::swap(n[1], n[corners - 1]);
  std::swap(t[1], t[corners - 1]);
}

// Adds the quad facing along `facing` (reordering its corners if they wind the other way).
void addOutwardQuad(MeshData& mesh, Vec3 p[4], Vec3 n[4], Vec2 t[4], Vec3 facing) {
  // Reorders p, n and t in place.
  windToward(p, n, t, 4, facing);
  addQuad(mesh, p, n, t);
}

void addOutwardTriangle(MeshData& mesh, Vec3 p[3], Vec3 n[3], Vec2 t[3], Vec3 facing) {
  windToward(p, n, t, 3, facing);
  addTriangle(mesh, p, n, t);
}

// A cross-section of the glider's hull at one station along x.
struct HullStation {
  // Heights are y values; halfWidth is the reach in z on each side.
  double x, halfWidth, top, bottom;
};

// The twelve points around a station, from the top centre over the right side (+z) to the
// bottom and back over the left side.
void hullRing(const HullStation& s, Vec3 ring[12]) {
  double mid = (s.top + s.bottom) * 0.5, w = s.halfWidth;
  // Seven profile points on the +z side run from the top centre down to the bottom centre.
  const double half[7][2] = {{0.0, s.top},
                             {0.55 * w, s.top - 0.3 * (s.top - mid)},
                             {0.92 * w, mid + 0.25 * (s.top - mid)},
                             {w, mid},
                             {0.9 * w, mid - 0.5 * (mid - s.bottom)},
                             {0.5 * w, s.bottom},
                             {0.0, s.bottom}};
  for (int i = 0; i < 7; ++i) ring[i] = {s.x, half[i][1], half[i][0]};
  // Ring points 7..11 mirror profile points 5..1 to -z, so point 11 sits next to the top centre,
  // point 0.
  for (int i = 5; i >= 1; --i) ring[12 - i] = {s.x, half[i][1], -half[i][0]};
}

// The UVs are a top-down projection mapping x in -3..3 and z in -1.7..1.7 onto 0..1.
Vec2 gliderUv(Vec3 p) { return {(p.x + 3.0) / 6.0, (p.z + 1.7) / 3.4}; }

}  // namespace

MeshData buildGliderMesh() {
  // Nose at -x, engines at +x; 6 x 1.2 x 3.4 overall.
  const HullStation stations[] = {
      {-2.85, 0.25, -0.05, -0.25}, {-2.0, 1.0, 0.15, -0.4}, {-0.6, 1.45, 0.7, -0.5},
      {0.8, 1.7, 0.6, -0.5},       {2.2, 1.7, 0.35, -0.45}, {3.0, 1.5, 0.25, -0.35},
  };
  const int count = sizeof(stations) / sizeof(stations[0]);
  MeshData mesh;
  mesh.name = "glider";
  Vec3 rings[count][12];
  for (int s = 0; s < count; ++s) hullRing(stations[s], rings[s]);
  // Flat facets: every quad gets the normal of its own plane, for a crisp, machined look.
  for (int s = 0; s + 1 < count; ++s) {
    for (int i = 0; i < 12; ++i) {
      // j wraps around, so the last facet joins point 11 back to point 0.
      int j = (i + 1) % 12;
      Vec3 p[4] = {rings[s][i], rings[s][j], rings[s + 1][j], rings[s + 1][i]};
      Vec3 centre = (p[0] + p[1] + p[2] + p[3]) * 0.25;
      // `outward` points from the station's mid-height on the hull axis to the facet centre.
      Vec3 outward = centre - Vec3{centre.x, (stations[s].top + stations[s].bottom) * 0.5, 0.0};
      Vec3 normal = normalize(cross(p[1] - p[0], p[2] - p[0]) + cross(p[2] - p[0], p[3] - p[0]));
      // The plane normal is flipped when it points into the hull, and the winding is then made to
      // follow it.
      if (dot(normal, outward) < 0.0) normal = -normal;
      Vec3 n[4] = {normal, normal, normal, normal};
      Vec2 t[4] = {gliderUv(p[0]), gliderUv(p[1]), gliderUv(p[2]), gliderUv(p[3])};
      addOutwardQuad(mesh, p, n, t, normal);
    }
  }
  // Nose tip and the flat tail plate with the engines.
  Vec3 tip{-3.0, -0.15, 0.0};
  // The tail fan meets at the last station's mid-height, on the centre line.
  Vec3 tail{stations[count - 1].x, (stations[count - 1].top + stations[count - 1].bottom) * 0.5, 0.0};
  for (int i = 0; i < 12; ++i) {
    int j = (i + 1) % 12;
    Vec3 nose[3] = {tip, rings[0][i], rings[0][j]};
    Vec3 noseNormal = normalize(cross(nose[1] - nose[0], nose[2] - nose[0]));
    // The nose lies at -x, so nose normals are made to point backwards along -x.
    if (noseNormal.x > 0.0) noseNormal = -noseNormal;
    Vec3 nn[3] = {noseNormal, noseNormal, noseNormal};
    Vec2 nt[3] = {gliderUv(nose[0]), gliderUv(nose[1]), gliderUv(nose[2])};
    addOutwardTriangle(mesh, nose, nn, nt, noseNormal);
    Vec3 back[3] = {tail, rings[count - 1][i], rings[count - 1][j]};
    // The tail plate is flat, so every corner takes +x.
    Vec3 bn[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    Vec2 bt[3] = {gliderUv(back[0]), gliderUv(back[1]), gliderUv(back[2])};
    addOutwardTriangle(mesh, back, bn, bt, {1, 0, 0});
  }
  return mesh;
}

MeshData buildCubeMesh() {
  MeshData mesh;
  mesh.name = "cube";
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n{0, 0, 0}, u{0, 0, 0}, v{0, 0, 0};
      double* nv[3] = {&n.x, &n.y, &n.z};
      double* uv[3] = {&u.x, &u.y, &u.z};
      double* vv[3] = {&v.x, &v.y, &v.z};
      *nv[axis] = sign;
      *uv[(axis + 1) % 3] = 1.0;
      *vv[(axis + 2) % 3] = 1.0;
      Vec3 p[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
      Vec3 normals[4] = {n, n, n, n};
      // Each face maps the whole texture, with v = 1 at the -v side.
      Vec2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      addOutwardQuad(mesh, p, normals, t, n);
    }
  }
  return mesh;
}

MeshData buildSkyMesh(Vec3 centre, double radius) {
  MeshData mesh;
  mesh.name = "sky";
  const int slices = 32, stacks = 12;
  // The dome extends 20 degrees below the horizon.
  const double lowest = -20.0 * kPi / 180.0;
  auto at = [&](int slice, int stack) {
    // Elevation runs from 90 degrees at stack 0 down to -20 degrees at stack 12, about 9.17
    // degrees per stack.
    double elevation = kPi / 2 - (kPi / 2 - lowest) * stack / stacks;
    double azimuth = 2.0 * kPi * slice / slices;
    return Vec3{std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                std::cos(elevation) * std::sin(azimuth)};
  };
  for (int stack = 0; stack < stacks; ++stack) {
    for (int slice = 0; slice < slices; ++slice) {
      Vec3 d[4] = {at(slice, stack), at(slice + 1, stack), at(slice + 1, stack + 1), at(slice, stack + 1)};
      // u runs 0..2 around the dome, so the texture repeats twice.
      double u0 = 2.0 * slice / slices, u1 = 2.0 * (slice + 1) / slices;
      double v0 = static_cast<double>(stack) / stacks, v1 = static_cast<double>(stack + 1) / stacks;
      Vec2 t[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      Vec3 p[4], n[4];
      for (int c = 0; c < 4; ++c) {
        p[c] = centre + d[c] * radius;
        n[c] = -d[c];  // seen from inside
      }
      Vec3 inward = -(d[0] + d[1] + d[2] + d[3]);
      // At stack 0, corners 0 and 1 both sit at the zenith, so corner 1 is dropped and the apex UV
      // takes the middle of the slice.
      if (stack == 0) {  // the zenith row: triangles, not quads with a collapsed edge
        Vec3 tp[3] = {p[0], p[2], p[3]}, tn[3] = {n[0], n[2], n[3]};
        Vec2 tt[3] = {{(u0 + u1) * 0.5, v0}, t[2], t[3]};
        addOutwardTriangle(mesh, tp, tn, tt, inward);
      } else {
        // The winding is made to face the centre, matching the inward normals.
        addOutwardQuad(mesh, p, n, t, inward);
      }
    }
  }
  return mesh;
}

MeshData buildSphereMesh(const char* name, double radius) {
  MeshData mesh;
  mesh.name = name;
  const int slices = 32, stacks = 16;
  auto at = [&](int slice, int stack) {
    // The polar angle runs from 0 at +y to pi at -y.
    double polar = kPi * stack / stacks, azimuth = 2.0 * kPi * slice / slices;
    return Vec3{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
  };
  for (int stack = 0; stack < stacks; ++stack) {
    for (int slice = 0; slice < slices; ++slice) {
      Vec3 d[4] = {at(slice, stack), at(slice + 1, stack), at(slice + 1, stack + 1), at(slice, stack + 1)};
      double u0 = static_cast<double>(slice) / slices, u1 = static_cast<double>(slice + 1) / slices;
      double v0 = static_cast<double>(stack) / stacks, v1 = static_cast<double>(stack + 1) / stacks;
      Vec3 p[4] = {d[0] * radius, d[1] * radius, d[2] * radius, d[3] * radius};
      Vec2 t[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      Vec3 outward = d[0] + d[1] + d[2] + d[3];
      if (stack == 0 || stack == stacks - 1) {  // poles: one triangle per slice
        // At the top stack, corners 0 and 1 share the north pole, so corner 1 is dropped. At the
        // bottom stack, corners 2 and 3 share the south pole, so corner 3 is dropped.
        int drop = stack == 0 ? 1 : 3;
        Vec3 tp[3], tn[3];
        Vec2 tt[3];
        for (int c = 0, k = 0; c < 4; ++c) {
          if (c == drop) continue;
          // On a unit sphere the direction d is itself the normal.
          tp[k] = p[c], tn[k] = d[c], tt[k] = t[c];
          ++k;
        }
        addOutwardTriangle(mesh, tp, tn, tt, outward);
      } else {
        addOutwardQuad(mesh, p, d, t, outward);
      }
    }
  }
  return mesh;
}

MeshData buildRingMesh(const char* name, double majorRadius, double minorRadius, int axis) {
  MeshData mesh;
  mesh.name = name;
  const int around = 64, tube = 12;
  // Build about +y, then swap axes so the ring's axis is the one asked for.
  auto orient = [axis](Vec3 v) {
    // Swapping two axes mirrors the torus and reverses its winding, which addOutwardQuad later
    // puts right.
    if (axis == 0) return Vec3{v.y, v.x, v.z};
    if (axis == 2) return Vec3{v.x, v.z, v.y};
    return v;
  };
  auto at = [&](int i, int j, Vec3& normal) {
    double a = 2.0 * kPi * i / around, b = 2.0 * kPi * j / tube;
    Vec3 radial{std::cos(a), 0.0, std::sin(a)};
    // The normal is the unit direction from the tube's centre circle to the surface point,
    // oriented the same way as the point.
    normal = orient(radial * std::cos(b) + Vec3{0.0, std::sin(b), 0.0});
    return orient(radial * (majorRadius + minorRadius * std::cos(b)) + Vec3{0.0, minorRadius * std::sin(b), 0.0});
  };
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < tube; ++j) {
      Vec3 n[4];
      Vec3 p[4] = {at(i, j, n[0]), at(i + 1, j, n[1]), at(i + 1, j + 1, n[2]), at(i, j + 1, n[3])};
      // u runs 0..4 around the ring, so the texture repeats four times.
      double u0 = 4.0 * i / around, u1 = 4.0 * (i + 1) / around;
      double v0 = static_cast<double>(j) / tube, v1 = static_cast<double>(j + 1) / tube;
      Vec2 t[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      addOutwardQuad(mesh, p, n, t, n[0] + n[1] + n[2] + n[3]);
    }
  }
  return mesh;
}
