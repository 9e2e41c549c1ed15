// The track actor cooked from a hand-made model, and the models it must refuse.
#include "tests/physics/game_support.h"

namespace gametest {
namespace {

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

TEST_F(GameWorldTest, TrailingIndicesAreIgnored) {
  Model model;
  addFlatSquare(model, 0, 0, 0, 1, 5.0f);  // two triangles
  model.indices.push_back(0);
  model.indexCount += 1;
  ASSERT_NE(track(model), nullptr);
  NxTriangleMeshDesc cooked;
  scene()->getActors()[0]->getShapes()[0]->isTriangleMesh()->getTriangleMesh().saveToDesc(cooked);
  EXPECT_EQ(cooked.numTriangles, 2u);
}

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
  EXPECT_EQ(createTrackActor(Vector3{}), nullptr);
}

TEST_F(GameWorldTest, NoTrackWithoutAScene) {
  Model model;
  addFlatSquare(model, 0, 0, 0, 1, 5.0f);
  trackPhysicsModel = &model;
  PhysicsWorld none;
  physicsWorld = &none;
  EXPECT_EQ(createTrackActor(Vector3{}), nullptr);
  physicsWorld = &world_;
}

}  // namespace
}  // namespace gametest
