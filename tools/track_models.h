// The models built from the track's centre line, all in the TRACK frame (world minus the
// track actor's position): the drawn road, the collision road with its barrier walls, the
// waypoints, the columns under the road and the terrain around it.
#pragma once

#include "tools/mesh.h"
#include "tools/track_layout.h"

// "track_rendering.fbx": the driving surface (UVs for "track.png": u across the road,
// v along it) on a slab with sides and an underside.
MeshData buildTrackRenderMesh(const TrackDesign& design, const TrackPath& path);

// "track_physics.fbx": the same driving surface (its UVs in the clear band of
// "track_barrier.png") plus a barrier wall along each edge, open at the gaps.
MeshData buildTrackPhysicsMesh(const TrackDesign& design, const TrackPath& path);

// "track_positioning.fbx": waypoint j is control point 4 j; the three after it are the
// left edge, the right edge and a point above the road. One closing copy of waypoint 0
// makes the control points whole triangles; the reader's count / 4 drops it.
MeshData buildTrackPositionMesh(const TrackDesign& design, const TrackPath& path);

// The terrain as a height grid in world coordinates: hills, with a valley well below the
// road wherever the road passes.
struct TerrainField {
  double x0 = 0.0, z0 = 0.0;   // world position of grid point (0, 0)
  double cell = 0.0;           // grid spacing
  int nx = 0, nz = 0;          // grid points along x and z
  std::vector<double> height;  // world y, nx * nz, row by row along x
};

TerrainField buildTerrainField(const TrackDesign& design, const TrackPath& path);
// Bilinear between the grid points; clamped to the grid's edge outside it.
double terrainHeight(const TerrainField& field, double x, double z);

// "terrain.fbx": a height-field grid of hills with a valley under the road.
MeshData buildTerrainMesh(const TrackDesign& design, const TerrainField& field);

// "columns.fbx": octagonal pillars from the road's underside down into the terrain.
MeshData buildColumnsMesh(const TrackDesign& design, const TrackPath& path, const TerrainField& field);
