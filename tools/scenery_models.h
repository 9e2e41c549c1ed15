// The models that do not follow the track: the glider, the crate, the sky dome and the
// antigravity sculpture. Game axes; the centred ones (glider, cube, sculpture) are centred
// by the game's loader anyway.
#pragma once

#include "tools/mesh.h"

// "glider.fbx": a low wedge 6 long (x), 1.2 high (y) and 3.4 wide (z). The game draws it
// turned 180 degrees about +Y, so its nose points along -x here and its engines along +x.
MeshData buildGliderMesh();

// "cube.fbx": a crate of edge 2, each face carrying the whole of "cube.png".
MeshData buildCubeMesh();

// "sky.fbx": a dome seen from inside, in the track frame, centred on `centre` (track frame)
// with the given radius; it reaches below the horizon so no gap shows under the hills.
MeshData buildSkyMesh(Vec3 centre, double radius);

// "antigrav_sphere.fbx": a UV sphere.
MeshData buildSphereMesh(const char* name, double radius);

// "antigrav_ringN.fbx": a torus about `axis` (0 = x, 1 = y, 2 = z) through its centre.
MeshData buildRingMesh(const char* name, double majorRadius, double minorRadius, int axis);

// The sculpture's sizes, shared with the clearance check.
constexpr double kSculptureSphereRadius = 7.0;
constexpr double kSculptureRingRadius[3] = {22.0, 17.0, 12.5};
constexpr double kSculptureRingThickness = 1.4;
