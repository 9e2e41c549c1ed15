// The physics debug view (key z): an actor's collision shapes drawn as solid geometry in
// world coordinates, each by a drawer chosen by the shape's type. Runs inside the scene
// drawing, with its state (program current, lighting and culling on, blending off); each
// drawer leaves the modelview matrix as it found it, and the plane and height-field
// drawers leave the colour white.
#pragma once

#include <cstdint>

class NxActor;
class NxShape;

// Scratch arrays of drawTriangleList, kept until exit and shared by every call (main
// thread only): float triples with room for scratchCapacity vertices each. They only grow.
extern float* scratchVertices;
extern float* scratchNormals;
extern int32_t scratchCapacity;

// Every shape of the actor, from the last to the first; unknown types are skipped.
void drawActorShapes(NxActor* actor);

// One shape each, of the type in the name; a shape of another type draws nothing.
// Wheels are drawn at the visual pose of their ShapeRecord, and meshes from the record's
// mesh description; without a record (or a description) they are not drawn.
void drawPlaneShape(NxShape* shape);
void drawSphereShape(NxShape* shape);
void drawBoxShape(NxShape* shape);
void drawCapsuleShape(NxShape* shape);
void drawWheelShape(NxShape* shape);
void drawConvexShape(NxShape* shape);
void drawTriangleMeshShape(NxShape* shape);
void drawHeightFieldShape(NxShape* shape);

// Triangles (triples of 32-bit indices into `points`, float triples, both tightly
// packed) de-indexed into the scratch arrays with flat normals, drawn as one call.
// A count of 0 or less draws nothing and leaves the scratch arrays alone.
void drawTriangleList(const uint32_t* triangles, int32_t triangleCount, const float* points);

// The square from -1 to 1 in x and z in the plane y = 0, facing +y.
void drawUnitPlane();
// Radius 1 about the z axis from z = 0 to z = 1, twelve sides, closed, faces outward.
void drawUnitCylinder();

// Multiplies the current matrix by a pose: nine floats row-major, then the position.
void multiplyPoseMatrix(const float rotation[9], const float position[3]);
