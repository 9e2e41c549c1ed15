#include "models/tangents.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vec3 {
  double x, y, z;
};

Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 at3(const std::vector<float>& values, int index) {
  return {values[3 * index], values[3 * index + 1], values[3 * index + 2]};
}

// The tangent stored at one corner: T made perpendicular to the corner's own normal,
// unit length, and turned against B (see the header for the sign rule).
Vec3 cornerTangent(Vec3 tangent, Vec3 reference, Vec3 normal) {
  Vec3 t = tangent - normal * dot(tangent, normal);
  double length = std::sqrt(dot(t, t));
  if (length > 0.0) t = t * (1.0 / length);
  if (dot(cross(normal, t), reference) < 0.0) t = t * -1.0;
  return t;
}

}  // namespace

void computeModelTangents(Model* model) {
  const std::vector<int32_t>& indices = model->indices;
  const size_t count = std::min(indices.size(), static_cast<size_t>(std::max(model->indexCount, 0)));
  for (size_t i = 0; i + 2 < count; i += 3) {
    const int corner[3] = {indices[i], indices[i + 1], indices[i + 2]};
    Vec3 p0 = at3(model->vertices, corner[0]);
    Vec3 e1 = at3(model->vertices, corner[1]) - p0;
    Vec3 e2 = at3(model->vertices, corner[2]) - p0;
    const float* uv0 = &model->texCoords[2 * corner[0]];
    const float* uv1 = &model->texCoords[2 * corner[1]];
    const float* uv2 = &model->texCoords[2 * corner[2]];
    double d1u = double(uv1[0]) - uv0[0], d1v = double(uv1[1]) - uv0[1];
    double d2u = double(uv2[0]) - uv0[0], d2v = double(uv2[1]) - uv0[1];

    // det is the usual denominator with its sign changed, so B below is the negative
    // of the usual bitangent; the sign rule of the shaders is built on that.
    float det = static_cast<float>(d2u * d1v - d1u * d2v);
    if (det == 0.0f) continue;
    float r = static_cast<float>(1.0 / det);
    Vec3 tangent = (e2 * d1v - e1 * d2v) * r;
    Vec3 reference = (e2 * d1u - e1 * d2u) * r;
    for (int k : corner) {
      Vec3 t = cornerTangent(tangent, reference, at3(model->normals, k));
      model->tangents[3 * k] = static_cast<float>(t.x);
      model->tangents[3 * k + 1] = static_cast<float>(t.y);
      model->tangents[3 * k + 2] = static_cast<float>(t.z);
    }
  }
}
