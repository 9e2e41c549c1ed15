/*
 * Builds meshes from separate triangle corners and converts them into FBX records. Quads are split
 * into two triangles that share corner 0, and a flat quad gets one plane normal at all four
 * corners. toFbxMesh swaps the axes and marks each triangle's third corner with a negative index.
 */
#include "tools/mesh.h"

void addTriangle(MeshData& mesh, const Vec3 p[3], const Vec3 n[3], const Vec2 t[3]) {
  for (int i = 0; i < 3; ++i) {
    mesh.positions.push_back(p[i]);
    mesh.normals.push_back(n[i]);
    mesh.uvs.push_back(t[i]);
  }
}

void addQuad(MeshData& mesh, const Vec3 p[4], const Vec3 n[4], const Vec2 t[4]) {
  const Vec3 p1[3] = {p[0], p[1], p[2]}, n1[3] = {n[0], n[1], n[2]};
  const Vec3 p2[3] = {p[0], p[2], p[3]}, n2[3] = {n[0], n[2], n[3]};
  const Vec2 t1[3] = {t[0], t[1], t[2]}, t2[3] = {t[0], t[2], t[3]};
  addTriangle(mesh, p1, n1, t1);
  addTriangle(mesh, p2, n2, t2);
}

void addFlatQuad(MeshData& mesh, const Vec3 p[4], const Vec2 t[4]) {
  // The two triangles' cross products are summed, so the normal still comes out if one half of the
  // quad is degenerate.
  Vec3 normal = normalize(cross(p[1] - p[0], p[2] - p[0]) + cross(p[2] - p[0], p[3] - p[0]));
  const Vec3 n[4] = {normal, normal, normal, normal};
  addQuad(mesh, p, n, t);
}

Vec3 gameToFile(Vec3 game) { return {game.z, game.x, game.y}; }

FbxMeshData toFbxMesh(const MeshData& mesh) {
  FbxMeshData out;
  out.name = mesh.name;
  // Rounds down to whole triangles, so any trailing corners are ignored.
  size_t corners = mesh.positions.size() / 3 * 3;
  out.controlPoints.reserve(corners * 3);
  out.normals.reserve(corners * 3);
  out.uvs.reserve(corners * 2);
  out.polygonVertexIndex.reserve(corners);
  for (size_t i = 0; i < corners; ++i) {
    Vec3 p = gameToFile(mesh.positions[i]);
    Vec3 n = gameToFile(mesh.normals[i]);
    out.controlPoints.insert(out.controlPoints.end(), {p.x, p.y, p.z});
    out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
    out.uvs.insert(out.uvs.end(), {mesh.uvs[i].u, mesh.uvs[i].v});
    int32_t index = static_cast<int32_t>(i);
    // FBX marks a polygon's last corner as -(index + 1). The first two triangles become 0, 1, -3,
    // 3, 4, -6.
    out.polygonVertexIndex.push_back(i % 3 == 2 ? -(index + 1) : index);
  }
  return out;
}

bool writeModel(const std::string& path, const MeshData& mesh) {
  return writeFbxBinary(path, {toFbxMesh(mesh)});
}
