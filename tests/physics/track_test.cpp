// The track actor cooked from a hand-made model, and the models it must refuse.
#include <algorithm>
#include <cmath>

#include "tests/physics/game_support.h"

namespace gametest {
namespace {

// Four by four cells of 5 give 16 quads and 32 triangles; since every corner is its own point, 96
// control points must come through as 96 vertices, with none merged.
TEST_F(GameWorldTest, TrackIsAStaticMeshAtItsPosition) {
  Model model;
  addFlatSquare(model, 0, 0, 0, 4, 5.0f);
  trackPhysicsModel = &model;
  NxActor* actor = createTrackActor(Vector3{0.0f, 0.5f, 20.0f});
  ASSERT_NE(actor, nullptr);
  EXPECT_FALSE(actor->isDynamic());
  EXPECT_EQ(actor->getGlobalPosition().z, 20.0f);
  ASSERT_EQ(actor->getNbShapes(), 1u);
  NxTriangleMeshShape* shape = actor->getShapes()[0]->isTriangleMesh();
  ASSERT_NE(shape, nullptr);
  // The expected material index for the track shape is 0.
  EXPECT_EQ(shape->getMaterial(), 0);
  NxTriangleMeshDesc cooked;
  shape->getTriangleMesh().saveToDesc(cooked);
  EXPECT_EQ(cooked.numTriangles, 32u);
  EXPECT_EQ(cooked.numVertices, uint32_t(model.controlPointCount));

  // A crate dropped on it comes to rest on it.
  NxActor* above = createBoxActor(Vector3{2, 3.5f, 22}, &world_, 1);
  frames(120);
  EXPECT_NEAR(above->getGlobalPosition().y, 1.5f, 0.05f);
  EXPECT_NEAR(actor->getGlobalPosition().y, 0.5f, 1e-6f);  // nothing pushes it
}

// One cell has 6 indices; a seventh leaves 7 / 3 = 2 whole triangles, so the stray index must be
// dropped, not refused.
TEST_F(GameWorldTest, TrailingIndicesAreIgnored) {
  Model model;
  addFlatSquare(model, 0, 0, 0, 1, 5.0f);  // two triangles
  model.indices.push_back(0);
  model.indexCount += 1;
  ASSERT_NE(track(model), nullptr);
  NxTriangleMeshDesc cooked;
  // Index 0 works because the track is the only actor in the scene.
  scene()->getActors()[0]->getShapes()[0]->isTriangleMesh()->getTriangleMesh().saveToDesc(cooked);
  EXPECT_EQ(cooked.numTriangles, 2u);
}

// Each case spoils a fresh 2 x 2 model of 8 triangles and 24 indices; after the loop the scene
// must still hold no actor.
TEST_F(GameWorldTest, ModelsThatMakeNoMeshMakeNoActor) {
  struct Case {
    const char* what;
    void (*spoil)(Model&);
  };
  const Case cases[] = {
      {"no triangles", [](Model& m) { m.indices.clear(); m.indexCount = 0; }},
      {"index past the points", [](Model& m) { m.indices[1] = 1000; }},
      {"negative index", [](Model& m) { m.indices[2] = -1; }},
      {"counts larger than the arrays",
       [](Model& m) { m.vertices.resize(9); m.controlPointCount = 600; m.indexCount = 6000; }},
  };
  for (const Case& c : cases) {
    Model model;
    addFlatSquare(model, 0, 0, 0, 2, 5.0f);
    c.spoil(model);
    EXPECT_EQ(track(model), nullptr) << c.what;
  }
  EXPECT_EQ(scene()->getNbActors(), 0u);
  trackPhysicsModel = nullptr;
  // With no model set, no actor is made either.
  EXPECT_EQ(createTrackActor(Vector3{}), nullptr);
}

TEST_F(GameWorldTest, NoTrackWithoutAScene) {
  Model model;
  addFlatSquare(model, 0, 0, 0, 1, 5.0f);
  trackPhysicsModel = &model;
  // A default PhysicsWorld has no scene, so creating the track must fail; the real world is then
  // put back for TearDown.
  PhysicsWorld none;
  physicsWorld = &none;
  EXPECT_EQ(createTrackActor(Vector3{}), nullptr);
  physicsWorld = &world_;
}

// Start-up places the track by its actor's pose: the pose into trackMatrix (column-major,
// the rotation transposed into it) and every waypoint p replaced by R p + t. The pose here
// turns about all three axes, so every element has its own place.
TEST_F(GameWorldTest, PlaceTrackPutsThePoseIntoTheMatrixAndTheWaypointsIntoTheWorld) {
  NxQuat q;
  // The quaternion is divided by its length, sqrt(1.02), about 1.01, to make it a unit rotation.
  const float n = std::sqrt(0.2f * 0.2f + 0.4f * 0.4f + 0.1f * 0.1f + 0.9f * 0.9f);
  q.x = 0.2f / n; q.y = 0.4f / n; q.z = 0.1f / n; q.w = 0.9f / n;
  NxBoxShapeDesc box;
  box.dimensions = NxVec3(1, 1, 1);
  NxActorDesc desc;
  desc.shapes.push_back(&box);
  desc.globalPose.M = NxMat33::fromQuat(q);
  desc.globalPose.t = NxVec3(3.0f, 0.5f, 20.0f);
  trackActor = scene()->createActor(desc);
  ASSERT_NE(trackActor, nullptr);
  // The pose is read back from the actor, so the checks compare against what the engine stored.
  const NxMat34 pose = trackActor->getGlobalPose();

  Model waypoints;
  waypoints.positions = {1.0f, 2.0f, 3.0f, -40.0f, 0.0f, 7.5f, 0.0f, -2.0f, -100.0f};
  waypoints.positionCount = 3;
  const std::vector<float> local = waypoints.positions;
  trackPositionModel = &waypoints;
  // placeTrack rewrites the waypoints in place through trackPositions, so local keeps the copy
  // from before.
  trackPositions = waypoints.positions.data();

  placeTrack();

  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Column-major: element (row, col) sits at 4 * col + row, so row 0, column 1 is index 4.
      EXPECT_FLOAT_EQ(trackMatrix[4 * col + row], pose.M.m[row][col]) << row << "," << col;
    }
    // Indexes 3, 7 and 11 form the bottom row of the rotation columns, which must be zero.
    EXPECT_EQ(trackMatrix[4 * row + 3], 0.0f);
  }
  EXPECT_FLOAT_EQ(trackMatrix[12], 3.0f);
  EXPECT_FLOAT_EQ(trackMatrix[13], 0.5f);
  EXPECT_FLOAT_EQ(trackMatrix[14], 20.0f);
  EXPECT_EQ(trackMatrix[15], 1.0f);
  for (int i = 0; i < 3; ++i) {
    const NxVec3 world = pose * NxVec3(local[3 * i], local[3 * i + 1], local[3 * i + 2]);
    EXPECT_NEAR(trackPositions[3 * i], world.x, 1e-4f) << "waypoint " << i;
    EXPECT_NEAR(trackPositions[3 * i + 1], world.y, 1e-4f) << "waypoint " << i;
    EXPECT_NEAR(trackPositions[3 * i + 2], world.z, 1e-4f) << "waypoint " << i;
  }

  // These globals outlive the test and TearDown does not reset them, so the test puts back null
  // pointers and the identity matrix itself.
  trackActor = nullptr;
  trackPositionModel = nullptr;
  trackPositions = nullptr;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::copy(identity, identity + 16, trackMatrix);
}

}  // namespace
}  // namespace gametest
