// The chase camera's arithmetic, free of GL so that it can be checked without a window.
// Rotations are nine floats in row-major order (r00 r01 r02 r10 ...), as in Pose;
// GL matrices are sixteen floats in column-major order.
#pragma once

#include <cstdint>

#include "physics/types.h"

// The inverse of `r` by its adjugate, each element times the reciprocal of the
// determinant (taken once). A determinant of exactly 0 gives the identity; any other,
// however small, is inverted.
void invertByAdjugate(const float r[9], float inverse[9]);

// `r` in the upper 3x3 of a column-major GL matrix; no translation, element 15 is 1.
void rotationToGlMatrix(const float r[9], float m[16]);

// The camera anchor's next place: with smoothing it closes 1/divisor of the gap to
// `target` (each component anchor + (target - anchor) / divisor); without, it jumps there.
Vector3 followAnchor(const Vector3& anchor, const Vector3& target, bool smoothing,
                     float divisor);

// The eye's offset in the glider's frame for camera modes 1..5 (positive x behind the
// glider, negative y above it). Returns false and leaves `offset` alone for any other.
bool cameraOffsetForMode(int32_t mode, Vector3* offset);

// R times `v`, for a row-major rotation R.
Vector3 rotateVector(const float r[9], const Vector3& v);
