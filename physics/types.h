// The small value types that pass between the game's subsystems.
#pragma once

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A rigid transform: rotation as nine floats in row-major order (r00 r01 r02 r10 ...),
// then the position. Twelve consecutive floats; records that store a rotation followed
// by a position share this layout.
struct Pose {
  float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Vector3 position;
};

// The column-major 4x4 matrix OpenGL takes for a pose: the rotation transposed into the
// upper 3x3, the position in elements 12..14.
inline void poseToMatrix(const Pose& pose, float m[16]) {
  const float* r = pose.rotation;
  m[0] = r[0]; m[1] = r[3]; m[2] = r[6]; m[3] = 0.0f;
  m[4] = r[1]; m[5] = r[4]; m[6] = r[7]; m[7] = 0.0f;
  m[8] = r[2]; m[9] = r[5]; m[10] = r[8]; m[11] = 0.0f;
  m[12] = pose.position.x; m[13] = pose.position.y; m[14] = pose.position.z; m[15] = 1.0f;
}
