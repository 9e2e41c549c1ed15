// Triangle meshes as the generator builds them: in the GAME's axes (x, y up, z), every
// triangle corner its own control point in corner order, one normal and one UV per
// corner. toFbxMesh turns one into the writer's record in the file's axes; nothing else
// knows about the file's axes.
#pragma once

#include <string>
#include <vector>

#include "platform/fbx/fbx_writer.h"
#include "tools/vec.h"

struct MeshData {
  std::string name;             // the node name in the file
  std::vector<Vec3> positions;  // one per corner, three per triangle, counter-clockwise
  std::vector<Vec3> normals;    // one per corner
  std::vector<Vec2> uvs;        // one per corner
};

// Adds one triangle; the corners are given counter-clockwise seen from the front.
void addTriangle(MeshData& mesh, const Vec3 p[3], const Vec3 n[3], const Vec2 t[3]);
// Adds the quad p0 p1 p2 p3 (counter-clockwise) as the triangles p0 p1 p2 and p0 p2 p3.
void addQuad(MeshData& mesh, const Vec3 p[4], const Vec3 n[4], const Vec2 t[4]);
// A flat quad: the normal of its plane at every corner.
void addFlatQuad(MeshData& mesh, const Vec3 p[4], const Vec2 t[4]);

// Game axes to file axes (file x = game z, file y = game x, file z = game y); the game's
// loader turns them back.
Vec3 gameToFile(Vec3 game);
FbxMeshData toFbxMesh(const MeshData& mesh);

// Writes the mesh as the single child of the scene root (binary FBX 7.4, deflated arrays).
bool writeModel(const std::string& path, const MeshData& mesh);
