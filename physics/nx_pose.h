// Conversions between the game's value types (Vector3, Pose) and the physics engine's
// (NxVec3, NxMat34). Both poses store the rotation row by row.
#pragma once

#include "physics/types.h"
#include "platform/physics/nx_math.h"

inline NxVec3 toNxVec3(const Vector3& v) { return NxVec3(v.x, v.y, v.z); }

inline Vector3 toVector3(const NxVec3& v) { return Vector3{v.x, v.y, v.z}; }

inline Pose poseFromNx(const NxMat34& m) {
  Pose pose;
  m.M.getRowMajor(pose.rotation);
  pose.position = toVector3(m.t);
  return pose;
}

inline NxMat34 nxFromPose(const Pose& pose) {
  NxMat34 m;
  m.M.setRowMajor(pose.rotation);
  m.t = toNxVec3(pose.position);
  return m;
}
