// The chase camera's arithmetic.
#include "render/camera_math.h"

// For a rotation the determinant is 1, so the result is the transpose.
void invertByAdjugate(const float r[9], float inverse[9]) {
  const float adjugate[9] = {
      r[4] * r[8] - r[5] * r[7], r[2] * r[7] - r[1] * r[8], r[1] * r[5] - r[2] * r[4],
      r[5] * r[6] - r[3] * r[8], r[0] * r[8] - r[2] * r[6], r[2] * r[3] - r[0] * r[5],
      r[3] * r[7] - r[4] * r[6], r[1] * r[6] - r[0] * r[7], r[0] * r[4] - r[1] * r[3]};
  // The first column of r times the adjugate's first row, a cofactor expansion of the determinant.
  const float determinant = r[0] * adjugate[0] + r[3] * adjugate[1] + r[6] * adjugate[2];
  if (determinant == 0.0f) {
    // i % 4 == 0 picks elements 0, 4 and 8, the diagonal of a row-major 3x3.
    for (int i = 0; i < 9; ++i) inverse[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return;
  }
  const float reciprocal = 1.0f / determinant;
  for (int i = 0; i < 9; ++i) inverse[i] = adjugate[i] * reciprocal;
}

void rotationToGlMatrix(const float r[9], float m[16]) {
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float value = (row == column) ? 1.0f : 0.0f;
      // Row-major r[row * 3 + column] is stored at column * 4 + row, so r[1] (row 0, column 1)
      // lands in m[4].
      if (row < 3 && column < 3) value = r[row * 3 + column];
      m[column * 4 + row] = value;
    }
  }
}

Vector3 followAnchor(const Vector3& anchor, const Vector3& target, bool smoothing,
                     float divisor) {
  // With divisor 4, an anchor at x 0 following a target at x 8 moves to 2, then 3.5, closing a
  // quarter of the remaining gap each call.
  if (!smoothing) return target;
  return Vector3{anchor.x + (target.x - anchor.x) / divisor,
                 anchor.y + (target.y - anchor.y) / divisor,
                 anchor.z + (target.z - anchor.z) / divisor};
}

bool cameraOffsetForMode(int32_t mode, Vector3* offset) {
  static const Vector3 kOffsets[5] = {
      {0.0f, 0.0f, 0.0f}, {0.5f, -0.5f, 0.0f}, {3.0f, -1.5f, 0.0f},
      {9.0f, -2.5f, 0.0f}, {15.0f, -4.0f, 0.0f}};
  // Mode 3, for example, reads kOffsets[2]: 3 behind and 1.5 above.
  if (mode < 1 || mode > 5) return false;
  *offset = kOffsets[mode - 1];
  return true;
}

Vector3 rotateVector(const float r[9], const Vector3& v) {
  return Vector3{r[0] * v.x + r[1] * v.y + r[2] * v.z, r[3] * v.x + r[4] * v.y + r[5] * v.z,
                 r[6] * v.x + r[7] * v.y + r[8] * v.z};
}
