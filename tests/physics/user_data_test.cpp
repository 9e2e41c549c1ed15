// The user-data records attached at start-up.
#include "physics/user_data.h"
#include "tests/physics/game_support.h"

namespace gametest {
namespace {

// Builds a track actor, a box actor carrying two wheel shapes and a box pyramid, then checks the
// records attachActorUserData hangs on them: ids count down from the last actor and the last
// shape, so the last one gets id 0.
TEST_F(GameWorldTest, RecordsNumberActorsAndShapesFromTheLast) {
  Model ground;
  addFlatSquare(ground, 0, 0, 0, 2, 5.0f);
  NxActor* trackActor = track(ground);
  ASSERT_NE(trackActor, nullptr);
  Model body;
  body.boundingBoxSize[0] = 4;
  body.boundingBoxSize[1] = 1;
  body.boundingBoxSize[2] = 2;
  NxActor* carrier = createModelBoxActor(&world_, &body, Vector3{0, 5, 0}, 2.0f);
  ASSERT_NE(carrier, nullptr);
  NxWheelShapeDesc wheel;
  wheel.radius = 0.3f;
  for (int i = 0; i < 2; ++i) ASSERT_NE(carrier->createShape(wheel), nullptr);
  buildBoxPyramid(pyramidBase2, pyramidActors2);

  attachActorUserData(scene());
  const uint32_t m = scene()->getNbActors();
  // Two actors are the track and the carrier; the other 36 come from buildBoxPyramid.
  ASSERT_EQ(m, 2u + 36u);
  for (uint32_t i = 0; i < m; ++i) {
    auto* record = static_cast<ActorRecord*>(scene()->getActors()[i]->userData);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->id, int32_t(m - 1 - i));
  }
  NxShape* const* shapes = carrier->getShapes();
  // The carrier's own box shape plus the two wheel shapes created above.
  ASSERT_EQ(carrier->getNbShapes(), 3u);
  for (uint32_t j = 0; j < 3; ++j) {
    auto* record = static_cast<ShapeRecord*>(shapes[j]->userData);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->id, int32_t(2 - j));
    EXPECT_EQ(record->meshDescription, nullptr);
    EXPECT_EQ(record->rollAngle, 0.0f);
    // Indices 4 and 1 of a row-major 3x3 identity are 1 and 0, so the visual rotation starts as
    // the identity.
    EXPECT_EQ(record->visualRotation[4], 1.0f);
    EXPECT_EQ(record->visualRotation[1], 0.0f);
    EXPECT_EQ(record->visualPosition[1], 0.0f);
  }
  auto* trackRecord = static_cast<ShapeRecord*>(trackActor->getShapes()[0]->userData);
  ASSERT_NE(trackRecord->meshDescription, nullptr);
  const auto* mesh = static_cast<NxTriangleMeshDesc*>(trackRecord->meshDescription);
  EXPECT_EQ(mesh->numTriangles, 8u);
  EXPECT_EQ(mesh->numVertices, 24u);
  EXPECT_NE(mesh->points, nullptr);
  EXPECT_EQ(mesh->heightFieldVerticalAxis, NX_NOT_HEIGHTFIELD);

  // Made after start-up: no records.
  buildBoxPyramid(pyramidBase2, pyramidActors2);
  // Actors and shapes created after attachActorUserData get no record.
  EXPECT_EQ(pyramidActors2[0]->userData, nullptr);
  EXPECT_EQ(pyramidActors2[0]->getShapes()[0]->userData, nullptr);
  // A null scene must be accepted and do nothing.
  attachActorUserData(nullptr);  // no scene: nothing
}

}  // namespace
}  // namespace gametest
