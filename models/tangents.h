// Per-vertex tangents for normal and parallax mapping.
#pragma once

#include "models/model.h"

// Writes `tangents` from the model's triangles (vertices, texCoords and normals read at
// each corner's control point). A control point gets the tangent of the last triangle
// in index order that uses it and has a usable texture mapping, made perpendicular to
// the point's normal and turned so that cross(normal, tangent) does not point towards
// increasing v: for an unmirrored texture layout the stored tangent points along
// decreasing u, for a mirrored one along increasing u. The shaders rely on this sign.
// Triangles whose texture coordinates are collinear are skipped; points no triangle
// reaches keep what `tangents` held. Needs `tangents` sized for controlPointCount.
void computeModelTangents(Model* model);
