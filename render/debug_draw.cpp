// The physics debug view: collision shapes as solid geometry.
#include "render/debug_draw.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <array>
#include <cmath>

#include "physics/types.h"
#include "physics/user_data.h"
#include "platform/physics/nx_actor.h"
#include "platform/physics/nx_mesh.h"
#include "platform/physics/nx_shapes.h"

// Scratch arrays for drawTriangleList, shared by every call: both grow together to scratchCapacity
// vertices of three floats each, are never shrunk, and each call overwrites them before drawing.
float* scratchVertices = nullptr;
float* scratchNormals = nullptr;
int32_t scratchCapacity = 0;

namespace {

// Each vertex is a position and a normal, six floats (stride 24 bytes).
constexpr int kFloatsPerVertex = 6;

// Two triangles covering the square from -1 to 1 in x and z at y = 0, every normal +y.
const std::array<float, 6 * kFloatsPerVertex> unitPlaneVertices = {
    -1, 0, -1, 0, 1, 0,  -1, 0, 1, 0, 1, 0,  1, 0, 1, 0, 1, 0,
    -1, 0, -1, 0, 1, 0,  1, 0, 1, 0, 1, 0,   1, 0, -1, 0, 1, 0};

constexpr int kCylinderSides = 12;

void putVertex(float* out, float x, float y, float z, float nx, float ny, float nz) {
  out[0] = x; out[1] = y; out[2] = z;
  out[3] = nx; out[4] = ny; out[5] = nz;
}

// The point at 30 k degrees on the unit circle.
float circleX(int k) { return std::cos(static_cast<float>(k % kCylinderSides) * 0.52359878f); }
// 0.52359878 is 30 degrees in radians; k % 12 makes k = 12 the same point as k = 0, so the strip
// and fans close exactly.
float circleY(int k) { return std::sin(static_cast<float>(k % kCylinderSides) * 0.52359878f); }

// A unit-radius tube from z = 0 to z = 1 as one triangle strip: for each of 13 angles (the last
// repeating the first) a vertex at z = 1 then one at z = 0, both with the outward radial normal,
// 26 vertices in all.
std::array<float, 26 * kFloatsPerVertex> makeCylinderSide() {
  std::array<float, 26 * kFloatsPerVertex> v{};
  for (int k = 0; k <= kCylinderSides; ++k) {
    const float x = circleX(k), y = circleY(k);
    putVertex(&v[(2 * k) * kFloatsPerVertex], x, y, 1, x, y, 0);
    putVertex(&v[(2 * k + 1) * kFloatsPerVertex], x, y, 0, x, y, 0);
  }
  return v;
}

// A cap fan written out as triangles, counter-clockwise seen from outside.
std::array<float, 36 * kFloatsPerVertex> makeCylinderCap(bool top) {
  std::array<float, 36 * kFloatsPerVertex> v{};
  const float z = top ? 1.0f : 0.0f, nz = top ? 1.0f : -1.0f;
  for (int k = 0; k < kCylinderSides; ++k) {
    // Twelve triangles of three vertices, 36 in all; swapping first and last between the caps
    // turns the winding so each cap faces along its own normal, +z on top and -z below.
    const int first = top ? k + 1 : k, last = top ? k : k + 1;
    float* t = &v[3 * k * kFloatsPerVertex];
    putVertex(t, circleX(first), circleY(first), z, 0, 0, nz);
    putVertex(t + kFloatsPerVertex, 0, 0, z, 0, 0, nz);
    putVertex(t + 2 * kFloatsPerVertex, circleX(last), circleY(last), z, 0, 0, nz);
  }
  return v;
}

const std::array<float, 26 * kFloatsPerVertex> cylinderSideVertices = makeCylinderSide();
const std::array<float, 36 * kFloatsPerVertex> cylinderTopVertices = makeCylinderCap(true);
const std::array<float, 36 * kFloatsPerVertex> cylinderBottomVertices = makeCylinderCap(false);

// Draws from one interleaved array: positions at offset 0 and normals three floats on, stride 24
// bytes. Both client states are switched off afterwards, so a later draw does not read this array.
void drawInterleaved(const float* vertices, GLenum mode, GLsizei count) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  glVertexPointer(3, GL_FLOAT, stride, vertices);
  glNormalPointer(GL_FLOAT, stride, vertices + 3);
  glDrawArrays(mode, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

// Multiplies the current GL matrix by the shape's world pose, its rotation taken in row-major
// order.
void multiplyShapePose(const NxShape* shape) {
  Pose pose;
  const NxMat34 global = shape->getGlobalPose();
  global.M.getRowMajor(pose.rotation);
  const float position[3] = {global.t.x, global.t.y, global.t.z};
  multiplyPoseMatrix(pose.rotation, position);
}

// The ShapeRecord kept in the shape's userData; null when the shape has none.
const ShapeRecord* recordOf(const NxShape* shape) {
  return static_cast<const ShapeRecord*>(shape->userData);
}

// Only a tightly packed description with 32-bit indices that all name a point can be
// drawn: anything else would read past the arrays.
bool drawableMesh(const NxSimpleTriangleMesh* mesh) {
  if (mesh == nullptr || mesh->points == nullptr || mesh->triangles == nullptr) return false;
  if ((mesh->flags & NX_MF_16_BIT_INDICES) != 0) return false;
  // A stride of 0 is accepted as packed, the same as the exact stride.
  if (mesh->pointStrideBytes != 0 && mesh->pointStrideBytes != 3 * sizeof(float)) return false;
  if (mesh->triangleStrideBytes != 0 && mesh->triangleStrideBytes != 3 * sizeof(uint32_t))
    return false;
  const auto* indices = static_cast<const uint32_t*>(mesh->triangles);
  for (uint32_t i = 0; i < 3 * mesh->numTriangles; ++i) {
    if (indices[i] >= mesh->numVertices) return false;
  }
  return true;
}

void drawMeshShape(NxShape* shape) {
  const ShapeRecord* record = recordOf(shape);
  // A shape without a record, or whose mesh fails drawableMesh, draws nothing.
  if (record == nullptr || !drawableMesh(record->meshDescription)) return;
  const NxSimpleTriangleMesh* mesh = record->meshDescription;
  glPushMatrix();
  multiplyShapePose(shape);
  drawTriangleList(static_cast<const uint32_t*>(mesh->triangles),
                   static_cast<int32_t>(mesh->numTriangles),
                   static_cast<const float*>(mesh->points));
  glPopMatrix();
}

// (b - a) x (c - a), made unit length unless it is zero.
NxVec3 flatNormal(const NxVec3& a, const NxVec3& b, const NxVec3& c) {
  NxVec3 n = (b - a).cross(c - a);
  n.normalize();
  return n;
}

}  // namespace

// The nine floats and the position are copied into a Pose only so that poseToMatrix can build the
// GL matrix.
void multiplyPoseMatrix(const float rotation[9], const float position[3]) {
  Pose pose;
  for (int i = 0; i < 9; ++i) pose.rotation[i] = rotation[i];
  pose.position = Vector3{position[0], position[1], position[2]};
  float m[16];
  poseToMatrix(pose, m);
  glMultMatrixf(m);
}

void drawUnitPlane() { drawInterleaved(unitPlaneVertices.data(), GL_TRIANGLES, 6); }

void drawUnitCylinder() {
  drawInterleaved(cylinderSideVertices.data(), GL_TRIANGLE_STRIP, 26);
  drawInterleaved(cylinderTopVertices.data(), GL_TRIANGLES, 36);
  drawInterleaved(cylinderBottomVertices.data(), GL_TRIANGLES, 36);
}

void drawTriangleList(const uint32_t* triangles, int32_t triangleCount, const float* points) {
  if (triangleCount <= 0) return;
  // Each triangle gets its own three vertices instead of sharing points, so every face keeps a
  // flat normal: two triangles give 6 vertices, 18 floats in each array, with triangle t's corner
  // k at float 9t + 3k.
  const int32_t vertexCount = 3 * triangleCount;
  // Any count within the capacity reuses the buffers as they are.
  if (scratchCapacity < vertexCount) {
    delete[] scratchVertices;
    delete[] scratchNormals;
    scratchCapacity = vertexCount;
    scratchVertices = new float[3 * static_cast<size_t>(vertexCount)];
    scratchNormals = new float[3 * static_cast<size_t>(vertexCount)];
  }
  for (int32_t t = 0; t < triangleCount; ++t) {
    NxVec3 corner[3];
    for (int k = 0; k < 3; ++k) {
      const float* p = &points[3 * static_cast<size_t>(triangles[3 * t + k])];
      corner[k] = NxVec3(p[0], p[1], p[2]);
    }
    const NxVec3 n = flatNormal(corner[0], corner[1], corner[2]);
    for (int k = 0; k < 3; ++k) {
      float* v = &scratchVertices[9 * static_cast<size_t>(t) + 3 * k];
      float* nv = &scratchNormals[9 * static_cast<size_t>(t) + 3 * k];
      v[0] = corner[k].x; v[1] = corner[k].y; v[2] = corner[k].z;
      nv[0] = n.x; nv[1] = n.y; nv[2] = n.z;
    }
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, scratchVertices);
  glNormalPointer(GL_FLOAT, 0, scratchNormals);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

void drawPlaneShape(NxShape* shape) {
  if (shape->isPlane() == nullptr) return;
  // Drawn unlit in a flat colour; afterwards lighting is switched back on and the colour reset to
  // white, whatever they were before.
  glDisable(GL_LIGHTING);
  glColor4f(0.1f, 0.2f, 0.3f, 1.0f);
  glPushMatrix();
  Pose pose;
  const NxMat34 global = shape->getGlobalPose();
  global.M.getRowMajor(pose.rotation);
  // Lowered in world y, whatever the plane's tilt, so it does not fight with the ground.
  const float position[3] = {global.t.x, global.t.y - 0.1f, global.t.z};
  multiplyPoseMatrix(pose.rotation, position);
  // A y scale of 0 flattens the square onto the plane; in x and z it spans 20480 units.
  glScalef(10240.0f, 0.0f, 10240.0f);
  drawUnitPlane();
  glPopMatrix();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_LIGHTING);
}

void drawSphereShape(NxShape* shape) {
  NxSphereShape* sphere = shape->isSphere();
  if (sphere == nullptr) return;
  const float r = sphere->getRadius();
  glPushMatrix();
  multiplyShapePose(shape);
  // glut's unit sphere with 12 slices and 12 stacks, scaled to the radius.
  glScalef(r, r, r);
  glutSolidSphere(1.0, 12, 12);
  glPopMatrix();
}

void drawBoxShape(NxShape* shape) {
  NxBoxShape* box = shape->isBox();
  if (box == nullptr) return;
  const NxVec3 half = box->getDimensions();
  glPushMatrix();
  multiplyShapePose(shape);
  // getDimensions is used as half extents: the cube of edge 2 scaled by them spans -half to +half
  // on each axis.
  glScalef(half.x, half.y, half.z);
  glutSolidCube(2.0);
  glPopMatrix();
}

void drawCapsuleShape(NxShape* shape) {
  NxCapsuleShape* capsule = shape->isCapsule();
  if (capsule == nullptr) return;
  const float r = capsule->getRadius(), h = capsule->getHeight();
  glPushMatrix();
  multiplyShapePose(shape);
  // One sphere of the capsule's radius at each end of the local y segment.
  for (float end : {h / 2.0f, -h / 2.0f}) {
    glPushMatrix();
    glTranslatef(0.0f, end, 0.0f);
    glScalef(r, r, r);
    glutSolidSphere(1.0, 12, 12);
    glPopMatrix();
  }
  // The cylinder runs along local y, from y = h/2 down to y = -h/2.
  glPushMatrix();
  // Applied in reverse order: the rotation maps the unit cylinder's z from 0..1 onto y 0..-1, the
  // scale makes that 0..-h with radius r, and the translation moves it to h/2..-h/2.
  glTranslatef(0.0f, h / 2.0f, 0.0f);
  glScalef(r, h, r);
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  drawUnitCylinder();
  glPopMatrix();
  glPopMatrix();
}

// At the wheel visuals' pose (rolled, steered, at its suspension state), as a cylinder
// as long as its radius across the axle.
void drawWheelShape(NxShape* shape) {
  NxWheelShape* wheel = shape->isWheel();
  const ShapeRecord* record = recordOf(shape);
  if (wheel == nullptr || record == nullptr) return;
  const float r = wheel->getRadius();
  glPushMatrix();
  // Uses the record's visual rotation and position, not the shape's global pose.
  multiplyPoseMatrix(record->visualRotation, record->visualPosition);
  // Again in reverse order: the unit cylinder scaled by r spans z 0..r, is shifted to -r/2..r/2,
  // and the turn about y lays it along local x, centred on the wheel.
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  glTranslatef(0.0f, 0.0f, -r / 2.0f);
  glScalef(r, r, r);
  drawUnitCylinder();
  glPopMatrix();
}

void drawConvexShape(NxShape* shape) {
  // Convex and triangle meshes both draw through the mesh description in their record.
  if (shape->isConvexMesh() != nullptr) drawMeshShape(shape);
}

void drawTriangleMeshShape(NxShape* shape) {
  if (shape->isTriangleMesh() != nullptr) drawMeshShape(shape);
}

void drawHeightFieldShape(NxShape* shape) {
  NxHeightFieldShape* field = shape->isHeightField();
  if (field == nullptr) return;
  const uint32_t rows = field->getHeightField().getNbRows();
  const uint32_t columns = field->getHeightField().getNbColumns();
  // Vertices are sent as getTriangle gives them, with no shape pose multiplied in, each face with
  // its flat normal; lighting stays as it is.
  glBegin(GL_TRIANGLES);
  glColor4f(0.1f, 0.1f, 0.7f, 1.0f);
  for (uint32_t r = 0; r + 1 < rows; ++r) {
    for (uint32_t c = 0; c + 1 < columns; ++c) {
      // Each grid cell has two triangles, indexed 2 * (r * columns + c) and the next: with 4
      // columns, row 1 column 0 asks for triangles 8 and 9.
      const uint32_t first = 2 * (r * columns + c);
      for (uint32_t index : {first, first + 1}) {
        NxTriangle triangle;
        if (!field->getTriangle(index, triangle)) continue;  // a hole
        const NxVec3 n = flatNormal(triangle.verts[0], triangle.verts[1], triangle.verts[2]);
        glNormal3f(n.x, n.y, n.z);
        for (const NxVec3& v : triangle.verts) glVertex3f(v.x, v.y, v.z);
      }
    }
  }
  glEnd();
  // Reset so that later drawing is not tinted.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void drawActorShapes(NxActor* actor) {
  if (actor == nullptr) return;
  using Drawer = void (*)(NxShape*);
  // Indexed by getType's value: 0 plane, 1 sphere, 2 box, 3 capsule, 4 wheel, 5 convex, 6 triangle
  // mesh, 7 height field. Each drawer also checks the shape's kind itself, so a shape of another
  // kind draws nothing.
  static const Drawer kDrawers[8] = {drawPlaneShape,    drawSphereShape,      drawBoxShape,
                                     drawCapsuleShape,  drawWheelShape,       drawConvexShape,
                                     drawTriangleMeshShape, drawHeightFieldShape};
  NxShape* const* shapes = actor->getShapes();
  // Shapes are visited from the last to the first; types outside 0..7 are skipped.
  for (uint32_t i = actor->getNbShapes(); i-- > 0;) {
    const int type = static_cast<int>(shapes[i]->getType());
    if (type >= 0 && type < 8) kDrawers[type](shapes[i]);
  }
}
