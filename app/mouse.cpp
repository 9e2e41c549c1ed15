// Mouse look.
#include "app/mouse.h"

#include <cmath>

#include "app/options.h"

Vector3 lookRight{1.0f, 0.0f, 0.0f};
int32_t lastMouseX = 0;
int32_t lastMouseY = 0;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = 0.017453292f;

// Rotates v about the unit axis by the pixel count's angle: q (x) (v, 0) (x) q*.
Vector3 turn(const Vector3& v, const Vector3& axis, int pixels) {
  const float degrees = static_cast<float>(pixels) * kPi * 20.0f / 180.0f;
  const float half = degrees * 0.5f * kDegToRad;
  const float s = std::sin(half);
  const float qx = axis.x * s, qy = axis.y * s, qz = axis.z * s, qw = std::cos(half);
  // t = q (x) (v, 0)
  const float tw = -(qx * v.x + qy * v.y + qz * v.z);
  const float tx = qw * v.x + qy * v.z - qz * v.y;
  const float ty = qw * v.y + qz * v.x - qx * v.z;
  const float tz = qw * v.z + qx * v.y - qy * v.x;
  // vector part of t (x) q*, with q* = (-qx, -qy, -qz, qw)
  return Vector3{-tw * qx + tx * qw - ty * qz + tz * qy,
                 -tw * qy + ty * qw - tz * qx + tx * qz,
                 -tw * qz + tz * qw - tx * qy + ty * qx};
}

}  // namespace

void rotateLookDirection(int x, int y) {
  const int dx = lastMouseX - x;
  const int dy = lastMouseY - y;
  Vector3& d = lookDirection;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length != 0.0f) {
    d.x /= length;
    d.y /= length;
    d.z /= length;
  }
  lookRight = Vector3{-d.z, 0.0f, d.x};

  d = turn(d, Vector3{0.0f, 1.0f, 0.0f}, dx);

  // Looking straight up or down leaves no right axis to pitch about; skip the pitch
  // rather than divide by zero.
  const float rightLength = std::sqrt(lookRight.x * lookRight.x + lookRight.z * lookRight.z);
  if (rightLength != 0.0f) {
    const Vector3 axis{lookRight.x / rightLength, 0.0f, lookRight.z / rightLength};
    d = turn(d, axis, dy);
  }
  lastMouseX = x;
  lastMouseY = y;
}

void onMouse(int /*button*/, int /*state*/, int x, int y) {
  lastMouseX = x;
  lastMouseY = y;
}

void onMotion(int x, int y) { rotateLookDirection(x, y); }

void onPassiveMotion(int x, int y) {
  if (cameraMode == 1 || cameraMode == 2) {
    rotateLookDirection(x, y);
  } else {
    lastMouseX = x;
    lastMouseY = y;
  }
}
