// Small value types of the rigid-body engine interface: vectors, quaternions, 3x3
// rotations stored row by row, and rigid transforms. Single precision throughout.
#pragma once

#include <cmath>
#include <cstdint>

struct NxVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  NxVec3() = default;
  constexpr NxVec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  NxVec3 operator+(const NxVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  NxVec3 operator-(const NxVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  NxVec3 operator-() const { return {-x, -y, -z}; }
  NxVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  NxVec3& operator+=(const NxVec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  NxVec3& operator-=(const NxVec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  NxVec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

  float dot(const NxVec3& o) const { return x * o.x + y * o.y + z * o.z; }
  NxVec3 cross(const NxVec3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  float magnitude() const { return std::sqrt(dot(*this)); }
  // Scales to unit length and returns the old length; a zero vector stays zero.
  float normalize() {
    const float length = magnitude();
    if (length > 0.0f) *this *= 1.0f / length;
    return length;
  }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

// A rotation as a unit quaternion (x, y, z vector part, w scalar part).
struct NxQuat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// 3x3 matrix, m[row][column]; as a rotation it maps local to parent coordinates.
struct NxMat33 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static NxMat33 identity() { return NxMat33(); }
  static NxMat33 zero() {
    NxMat33 r;
    for (auto& row : r.m)
      for (float& v : row) v = 0.0f;
    return r;
  }
  static NxMat33 diagonal(const NxVec3& d) {
    NxMat33 r = zero();
    r.m[0][0] = d.x; r.m[1][1] = d.y; r.m[2][2] = d.z;
    return r;
  }
  // Right-handed rotation about +Y by `angle` radians.
  static NxMat33 rotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    NxMat33 r;
    r.m[0][0] = c; r.m[0][2] = s; r.m[2][0] = -s; r.m[2][2] = c;
    return r;
  }
  static NxMat33 fromQuat(const NxQuat& q);

  NxVec3 operator*(const NxVec3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  NxMat33 operator*(const NxMat33& o) const;
  NxMat33 transposed() const;
  NxVec3 column(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
  void getRowMajor(float out[9]) const;
  void setRowMajor(const float in[9]);
};

// Rigid transform: rotation M, then translation t (x' = M x + t).
struct NxMat34 {
  NxMat33 M;
  NxVec3 t;

  NxVec3 operator*(const NxVec3& p) const { return M * p + t; }
  NxMat34 operator*(const NxMat34& o) const { return {M * o.M, M * o.t + t}; }
  // The inverse of a rigid transform (M orthonormal).
  NxMat34 inverseRT() const {
    const NxMat33 mt = M.transposed();
    return {mt, -(mt * t)};
  }
};

inline NxMat33 NxMat33::fromQuat(const NxQuat& q) {
  NxMat33 r;
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = 1 - 2 * (yy + zz); r.m[0][1] = 2 * (xy - wz);     r.m[0][2] = 2 * (xz + wy);
  r.m[1][0] = 2 * (xy + wz);     r.m[1][1] = 1 - 2 * (xx + zz); r.m[1][2] = 2 * (yz - wx);
  r.m[2][0] = 2 * (xz - wy);     r.m[2][1] = 2 * (yz + wx);     r.m[2][2] = 1 - 2 * (xx + yy);
  return r;
}

inline NxMat33 NxMat33::operator*(const NxMat33& o) const {
  NxMat33 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

inline NxMat33 NxMat33::transposed() const {
  NxMat33 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
  return r;
}

inline void NxMat33::getRowMajor(float out[9]) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i * 3 + j] = m[i][j];
}

inline void NxMat33::setRowMajor(const float in[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = in[i * 3 + j];
}
