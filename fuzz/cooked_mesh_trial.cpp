/*
 * Turns fuzzer bytes into a triangle mesh and exercises it. Input that begins with the four magic
 * bytes is read as a cooked stream as it stands; any other input is read as mesh parts (flags, a
 * vertex count and points, a triangle count and 16-bit indices) and written out as a cooked stream
 * first. runCookedMeshTrial creates the mesh in a fresh SDK, records whether it carries inner-edge
 * information and whether cooking its saved description again gives the same mesh, then drops a
 * box and a sphere on it for eight steps. meshPartsInput writes the layout that writeParts reads,
 * for building inputs by hand.
 */
#include "fuzz/cooked_mesh_trial.h"

#include <algorithm>
#include <cstring>

#include "physics/memory_stream.h"
#include "platform/physics/engine.h"

namespace fuzzcooked {
namespace {

// Compared against the first four input bytes; a match skips writeParts and hands the bytes to
// mesh creation unchanged.
constexpr uint8_t kCookedMagic[4] = {'V', 'X', 'T', 'M'};

// Yields a zeroed T when fewer than sizeof(T) bytes remain, and moves `at` by at most what is
// left, so it stops at `end`: with 3 bytes left, take<uint32_t> returns 0 and leaves `at` at
// `end`.
template <typename T>
T take(const uint8_t*& at, const uint8_t* end) {
  T value{};
  if (size_t(end - at) >= sizeof value) std::memcpy(&value, at, sizeof value);
  at += std::min(size_t(end - at), sizeof value);
  return value;
}

// Writes mesh parts as a cooked stream; the counts shrink to what the bytes hold.
void writeParts(const uint8_t* data, size_t size, MemoryWriteBuffer& out) {
  const uint8_t* at = data;
  const uint8_t* end = data + size;
  const uint32_t flags = take<uint32_t>(at, end);
  const uint16_t claimedVertices = take<uint16_t>(at, end);
  // Each vertex needs 12 bytes, so a claim of 1000 vertices with 100 bytes left gives 8.
  const uint32_t vertices = std::min<size_t>(claimedVertices, size_t(end - at) / 12);
  std::vector<float> points(size_t(vertices) * 3);
  for (float& v : points) v = take<float>(at, end);
  const uint16_t claimedTriangles = take<uint16_t>(at, end);
  // Each triangle needs three 16-bit indices, 6 bytes.
  const uint32_t triangles = std::min<size_t>(claimedTriangles, size_t(end - at) / 6);
  std::vector<uint32_t> indices(size_t(triangles) * 3);
  // Mostly indices in range, so that most inputs make a mesh; the vertex count itself is
  // the one out of range.
  for (uint32_t& i : indices) i = take<uint16_t>(at, end) % (vertices + 1);
  nxbullet::writeCookedTriangleMesh(out, flags, 0.001f, vertices, points.data(), triangles,
                                    indices.data());
}

// Polls without blocking until the rigid-body step has finished, as the game does, so each frame
// is complete before the next simulate.
void step(NxScene& scene, int frames) {
  for (int i = 0; i < frames; ++i) {
    scene.simulate(1.0f / 60.0f);
    scene.flushStream();
    while (!scene.fetchResults(NX_RIGID_BODY_FINISHED, false)) {
    }
  }
}

// The mesh as a static actor, as the track is made, with a box and a sphere dropped on
// it from above the middle of its points.
void dropOnto(NxScene& scene, NxTriangleMesh& mesh) {
  NxTriangleMeshShapeDesc shape;
  shape.meshData = &mesh;
  shape.meshFlags = NX_MESH_SMOOTH_SPHERE_COLLISIONS | NX_MESH_DOUBLE_SIDED;
  NxActorDesc ground;
  ground.shapes.push_back(&shape);
  // When the ground cannot be made, nothing is dropped and no step runs.
  if (scene.createActor(ground) == nullptr) return;

  // The bounds of the saved points place the drop point over the centre of the mesh in x and z,
  // one unit above its highest point.
  NxTriangleMeshDesc saved;
  mesh.saveToDesc(saved);
  const auto* p = static_cast<const float*>(saved.points);
  NxVec3 low(p[0], p[1], p[2]), high = low;
  for (uint32_t i = 1; i < saved.numVertices; ++i) {
    const NxVec3 v(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    low = NxVec3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
    high = NxVec3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
  }
  const NxVec3 above(0.5f * low.x + 0.5f * high.x, high.y + 1.0f, 0.5f * low.z + 0.5f * high.z);
  NxBodyDesc body;
  NxBoxShapeDesc box;
  NxActorDesc boxActor;
  boxActor.shapes.push_back(&box);
  boxActor.body = &body;
  boxActor.density = 1.0f;
  boxActor.globalPose.t = above;
  scene.createActor(boxActor);
  NxSphereShapeDesc sphere;
  NxActorDesc sphereActor;
  sphereActor.shapes.push_back(&sphere);
  sphereActor.body = &body;
  sphereActor.density = 1.0f;
  // Two units above the box, so the sphere can land on it.
  sphereActor.globalPose.t = above + NxVec3(0.0f, 2.0f, 0.0f);
  scene.createActor(sphereActor);
  step(scene, 8);
}

// Whether the mesh, cooked again from its own description, comes back the same.
bool roundTrips(NxPhysicsSDK& sdk, const NxTriangleMesh& mesh) {
  // Counts, flags and the raw bytes of points and triangles (12 bytes per vertex and per triangle)
  // must all match.
  NxTriangleMeshDesc saved;
  mesh.saveToDesc(saved);
  MemoryWriteBuffer recooked;
  if (!NxCookTriangleMesh(saved, recooked)) return false;
  MemoryReadBuffer in(recooked.data, recooked.length);
  const NxTriangleMesh* again = sdk.createTriangleMesh(in);
  if (again == nullptr) return false;
  NxTriangleMeshDesc resaved;
  again->saveToDesc(resaved);
  return resaved.numVertices == saved.numVertices &&
         resaved.numTriangles == saved.numTriangles && resaved.flags == saved.flags &&
         std::memcmp(resaved.points, saved.points, size_t(saved.numVertices) * 12) == 0 &&
         std::memcmp(resaved.triangles, saved.triangles, size_t(saved.numTriangles) * 12) == 0;
}

}  // namespace

TrialResult runCookedMeshTrial(const uint8_t* data, size_t size) {
  MemoryWriteBuffer written;
  const bool cooked = size >= 4 && std::memcmp(data, kCookedMagic, 4) == 0;
  if (!cooked) writeParts(data, size, written);
  // Reads the input itself when it was cooked, otherwise the stream writeParts built.
  MemoryReadBuffer in(cooked ? data : written.data, cooked ? uint32_t(size) : written.length);

  TrialResult result;
  // A fresh SDK per input, so no mesh or scene carries over from one input to the next; all of it
  // goes with the release at the end.
  NxPhysicsSDK* sdk =
      NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
  NxTriangleMesh* mesh = sdk->createTriangleMesh(in);
  if (mesh != nullptr) {
    result.meshMade = true;
    // Inner-edge information counts as present when the collision shape behind the mesh has a
    // triangle info map.
    result.innerEdges =
        static_cast<nxbullet::TriangleMeshImpl*>(mesh)->collisionShape()->getTriangleInfoMap() !=
        nullptr;
    result.roundTrips = roundTrips(*sdk, *mesh);
    NxSceneDesc desc;
    desc.gravity = NxVec3(0.0f, -9.81f, 0.0f);
    // The scene step runs only on a mesh that was made.
    if (NxScene* scene = sdk->createScene(desc)) dropOnto(*scene, *mesh);
  }
  sdk->release();
  return result;
}

// Layout: 4 bytes of flags, a 2-byte vertex count, 4 bytes per float of the points, a 2-byte
// triangle count, then 2 bytes per index, in host byte order as take reads them; counts above
// 65,535 wrap in the 16-bit fields.
std::vector<uint8_t> meshPartsInput(uint32_t flags, const std::vector<float>& points,
                                    const std::vector<uint16_t>& triangles) {
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](const void* from, size_t n) {
    const auto* p = static_cast<const uint8_t*>(from);
    bytes.insert(bytes.end(), p, p + n);
  };
  const uint16_t vertices = uint16_t(points.size() / 3), count = uint16_t(triangles.size() / 3);
  put(&flags, 4);
  put(&vertices, 2);
  put(points.data(), points.size() * 4);
  put(&count, 2);
  put(triangles.data(), triangles.size() * 2);
  return bytes;
}

}  // namespace fuzzcooked
