// The engine layer on its own: SDK and scene creation, actor descriptors, mass, frames
// and forces, materials, sub-stepping and the shape queries.
#include <cmath>

#include "tests/physics/engine_support.h"

namespace enginetest {
namespace {

// A version other than NX_PHYSICS_SDK_VERSION is refused, and the error out-parameter reports why.
TEST(Sdk, LoaderChecksTheVersionAndOffersOnlySoftwareScenes) {
  NxSDKCreateError error = NXCE_NO_ERROR;
  EXPECT_EQ(NxCreatePhysicsSDK(0x02060000u, nullptr, nullptr, NxPhysicsSDKDesc(), &error),
            nullptr);
  EXPECT_EQ(error, NXCE_WRONG_VERSION);
  NxPhysicsSDK* sdk =
      NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), &error);
  ASSERT_NE(sdk, nullptr);
  // The successful call writes NXCE_NO_ERROR over the earlier WRONG_VERSION, so success is
  // reported too, not merely left unset.
  EXPECT_EQ(error, NXCE_NO_ERROR);
  NxSceneDesc desc;
  desc.simType = NX_SIMULATION_HW;
  EXPECT_EQ(sdk->createScene(desc), nullptr);
  desc.simType = NX_SIMULATION_SW;
  EXPECT_NE(sdk->createScene(desc), nullptr);
  // A negative skin width is refused; the valid one is then read back as set.
  EXPECT_FALSE(sdk->setParameter(NX_SKIN_WIDTH, -1.0f));
  EXPECT_TRUE(sdk->setParameter(NX_SKIN_WIDTH, 0.01f));
  EXPECT_FLOAT_EQ(sdk->getParameter(NX_SKIN_WIDTH), 0.01f);
  sdk->release();  // with its scene still in it
}

class Actors : public SceneTest {};

// Each case also compares the actor count before and after, so a refused descriptor must leave no
// partly made actor in the scene.
TEST_F(Actors, InvalidDescriptorsMakeNoActor) {
  NxBodyDesc body;
  NxBoxShapeDesc goodBox;
  NxBoxShapeDesc flatBox;
  flatBox.dimensions = NxVec3(1.0f, 0.0f, 1.0f);
  NxSphereShapeDesc negativeSphere;
  negativeSphere.radius = -1.0f;
  NxPlaneShapeDesc plane;
  NxBoxShapeDesc unknownMaterial;
  unknownMaterial.materialIndex = 7;
  NxBoxShapeDesc skewedBox;
  skewedBox.localPose.M.m[0][1] = 0.5f;
  // Two cells each way give 9 points and 8 triangles, enough for a valid mesh.
  FlatGrid grid(0, 0, 0, 2, 1.0f);
  NxTriangleMeshShapeDesc mesh;
  mesh.meshData = cook(grid.desc());
  ASSERT_NE(mesh.meshData, nullptr);

  struct Case {
    const char* what;
    NxShapeDesc* shape;
    bool dynamic;
    float density;
    bool made;
  };
  // A fresh scene holds only material 0, so index 7 does not exist. Setting m[0][1] = 0.5 makes
  // the identity matrix non-orthonormal. Planes and meshes are accepted only as static shapes.
  const Case cases[] = {
      {"dynamic box", &goodBox, true, 1.0f, true},
      {"no shape", nullptr, true, 1.0f, false},
      {"no density, no mass", &goodBox, true, 0.0f, false},
      {"box without height", &flatBox, false, 0.0f, false},
      {"negative radius", &negativeSphere, true, 1.0f, false},
      {"static plane", &plane, false, 0.0f, true},
      {"dynamic plane", &plane, true, 1.0f, false},
      {"static mesh", &mesh, false, 0.0f, true},
      {"dynamic mesh", &mesh, true, 1.0f, false},
      {"material that does not exist", &unknownMaterial, false, 0.0f, false},
      {"shape pose that is no rotation", &skewedBox, false, 0.0f, false},
  };
  for (const Case& c : cases) {
    NxActorDesc desc;
    if (c.shape != nullptr) desc.shapes.push_back(c.shape);
    desc.body = c.dynamic ? &body : nullptr;
    desc.density = c.density;
    const uint32_t before = scene->getNbActors();
    NxActor* actor = scene->createActor(desc);
    EXPECT_EQ(actor != nullptr, c.made) << c.what;
    EXPECT_EQ(scene->getNbActors(), before + (c.made ? 1 : 0)) << c.what;
  }
}

TEST_F(Actors, MassAndCentreOfMassComeFromDensityAndShapes) {
  NxActor* crate = box(NxVec3(0, 5, 0), NxVec3(1, 2, 3), true, 0, 0.5f);
  ASSERT_NE(crate, nullptr);
  // Half-extents (1, 2, 3) give a 2 × 4 × 6 box with a volume of 48.
  EXPECT_FLOAT_EQ(crate->getMass(), 0.5f * 48.0f);

  // A sphere hung one radius above the actor's origin: the centre of mass follows it.
  NxSphereShapeDesc ball;
  ball.radius = 1.0f;
  ball.localPose.t = NxVec3(0, 1, 0);
  NxBoxShapeDesc base;
  base.dimensions = NxVec3(1, 1, 1);
  base.localPose.t = NxVec3(4, 0, 0);
  NxBodyDesc body;
  NxActorDesc desc;
  desc.shapes = {&ball, &base};
  desc.body = &body;
  desc.density = 10.0f;
  NxActor* pair = scene->createActor(desc);
  ASSERT_NE(pair, nullptr);
  // The ball weighs about 41.89 and the box, 2 units on a side, weighs 80. With a total of 121.89,
  // the centre is near x = 4·80 / 121.89 ≈ 2.63 and y ≈ 0.34.
  const float ballMass = 10.0f * 4.0f / 3.0f * 3.14159265f, baseMass = 80.0f;
  EXPECT_NEAR(pair->getMass(), ballMass + baseMass, 1e-3f);
  const NxVec3 centre = pair->getCMassLocalPosition();
  EXPECT_NEAR(centre.x, 4.0f * baseMass / (ballMass + baseMass), 1e-4f);
  EXPECT_NEAR(centre.y, ballMass / (ballMass + baseMass), 1e-4f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-5f);
}

TEST_F(Actors, MovingTheCentreOfMassKeepsThePose) {
  NxActor* body = box(NxVec3(1, 2, 3), NxVec3(2, 0.5f, 1));
  ASSERT_NE(body, nullptr);
  // A non-identity orientation makes the pose comparison cover rotation as well as position.
  body->setGlobalOrientation(NxMat33::rotationY(0.7f));
  const NxMat34 before = body->getGlobalPose();
  body->setCMassOffsetLocalPosition(NxVec3(0, -3, 0));
  const NxVec3 centre = body->getCMassLocalPosition();
  EXPECT_FLOAT_EQ(centre.y, -3.0f);
  const NxMat34 after = body->getGlobalPose();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR((&after.t.x)[i], (&before.t.x)[i], 1e-5f);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(after.M.m[i][j], before.M.m[i][j], 1e-5f);
  }
  // The body now turns about its new centre: that point keeps the body's linear velocity.
  body->setAngularVelocity(NxVec3(0, 0, 2));
  const NxVec3 atCentre = body->getLocalPointVelocity(centre);
  // The body has no linear velocity, so the point at its new centre must be still while it spins.
  EXPECT_NEAR(atCentre.magnitude(), 0.0f, 1e-5f);
}

TEST_F(Actors, PointVelocityAndLocalForces) {
  NxActor* body = box(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
  ASSERT_NE(body, nullptr);
  const float mass = body->getMass();
  body->setAngularVelocity(NxVec3(0, 0, 1));
  // The cross product of (0, 0, 1) with (1, 0, 0) is (0, 1, 0), so the point at local x = 1 moves
  // along +y.
  const NxVec3 v = body->getLocalPointVelocity(NxVec3(1, 0, 0));
  EXPECT_NEAR(v.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v.y, 1.0f, 1e-6f);
  body->setAngularVelocity(NxVec3());

  // Turned a quarter about +Y, the actor's own x axis is the world's -z.
  body->setGlobalOrientation(NxMat33::rotationY(1.5707964f));
  // An impulse of mass × 2 along the local x axis changes the velocity by 2 along the world's -z.
  body->addLocalForce(NxVec3(mass * 2.0f, 0, 0), NX_IMPULSE, true);
  NxVec3 velocity = body->getLinearVelocity();
  EXPECT_NEAR(velocity.x, 0.0f, 1e-5f);
  EXPECT_NEAR(velocity.z, -2.0f, 1e-5f);

  // The velocity read back is the momentum divided by the mass, so 3 along z.
  body->setLinearMomentum(NxVec3(0, 0, mass * 3.0f));
  EXPECT_NEAR(body->getLinearVelocity().z, 3.0f, 1e-5f);
}

// Without gravity, only the applied force changes the velocity.
class Weightless : public SceneTest {
  NxVec3 gravity() const override { return NxVec3(); }
};

// A force of mass × 6 is an acceleration of 6; applied over three sub-steps of 1/60 s it adds 0.3.
TEST_F(Weightless, ForceActsThroughEverySubStepOfOneCall) {
  NxActor* body = box(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
  ASSERT_NE(body, nullptr);
  const float mass = body->getMass();
  body->addLocalForce(NxVec3(mass * 6.0f, 0, 0), NX_FORCE, true);
  frames(1, 3.0f / 60.0f);  // three sub-steps
  EXPECT_NEAR(body->getLinearVelocity().x, 6.0f * 3.0f / 60.0f, 1e-4f);
  frames(1);                 // the force is spent
  EXPECT_NEAR(body->getLinearVelocity().x, 6.0f * 3.0f / 60.0f, 1e-4f);
}

TEST_F(Actors, FixedStepRunsWholeSubStepsAtMostEightPerCall) {
  struct Case {
    float seconds[2];
    int subSteps;  // after both calls
  };
  // The expected velocity is -10 · kStep for each sub-step run. 0.05 s is three whole steps, and
  // 0.01 s is less than one, so it waits until a second 0.01 s brings the total past 1/60.
  const Case cases[] = {
      {{kStep, 0.0f}, 1},
      {{0.05f, 0.0f}, 3},
      {{1.0f, 0.0f}, 8},    // capped; the rest is dropped...
      {{1.0f, kStep}, 9},   // ...not carried into the next call
      {{0.01f, 0.0f}, 0},   // less than one sub-step waits...
      {{0.01f, 0.01f}, 1},  // ...for the next call
  };
  for (const Case& c : cases) {
    NxSceneDesc desc;
    desc.gravity = NxVec3(0, -10, 0);
    desc.simType = NX_SIMULATION_SW;
    // The fixture's own scene stays in the SDK, which releases it at teardown.
    scene = sdk->createScene(desc);  // a fresh accumulator
    NxActor* body = sphere(NxVec3(0, 1000, 0), 1.0f);
    ASSERT_NE(body, nullptr);
    frames(1, c.seconds[0]);
    frames(1, c.seconds[1]);
    EXPECT_NEAR(body->getLinearVelocity().y, -10.0f * kStep * c.subSteps, 1e-4f)
        << c.seconds[0] << " + " << c.seconds[1];
    sdk->releaseScene(*scene);
  }
  // Each case's scene has already been released, so the fixture must not keep a pointer to the
  // last one.
  scene = nullptr;
}

TEST_F(Actors, FrictionDisabledMaterialSlidesWhereTheDefaultStops) {
  // At friction 0.5 and gravity 10, a slide slows by about 5 units per second each second, so the
  // 5 units per second given below is spent within the 2 seconds of 120 frames.
  scene->getMaterialFromIndex(0)->setDynamicFriction(0.5f);
  NxMaterialDesc slippery;
  slippery.flags = NX_MF_DISABLE_FRICTION;
  slippery.dynamicFriction = 0.9f;  // ignored: friction is off
  NxMaterial* ice = scene->createMaterial(slippery);
  ASSERT_NE(ice, nullptr);
  EXPECT_EQ(ice->getMaterialIndex(), 1);
  EXPECT_EQ(scene->getNbMaterials(), 2u);
  // The static slab's top is at y = 0, and the crates start resting on it; the first 10 frames let
  // them settle before they are pushed.
  ASSERT_NE(box(NxVec3(0, -1, 0), NxVec3(100, 1, 100), false), nullptr);

  NxActor* rough = box(NxVec3(-20, 0.5f, 0), NxVec3(0.5f, 0.5f, 0.5f));
  NxActor* smooth = box(NxVec3(20, 0.5f, 0), NxVec3(0.5f, 0.5f, 0.5f), true, ice->getMaterialIndex());
  ASSERT_NE(rough, nullptr);
  ASSERT_NE(smooth, nullptr);
  frames(10);
  rough->setLinearVelocity(NxVec3(5, 0, 0));
  smooth->setLinearVelocity(NxVec3(5, 0, 0));
  frames(120);
  EXPECT_LT(rough->getLinearVelocity().magnitude(), 0.01f);
  EXPECT_NEAR(smooth->getLinearVelocity().x, 5.0f, 0.05f);
}

TEST_F(Actors, ShapesAnswerTheirQueries) {
  const char* name = "named";
  NxCapsuleShapeDesc capsule;
  capsule.radius = 0.5f;
  capsule.height = 2.0f;
  capsule.localPose.t = NxVec3(0, 1, 0);
  capsule.name = name;
  NxBodyDesc body;
  NxActorDesc desc;
  desc.shapes = {&capsule};
  desc.body = &body;
  desc.density = 1.0f;
  desc.globalPose.t = NxVec3(10, 0, 0);
  NxActor* actor = scene->createActor(desc);
  ASSERT_NE(actor, nullptr);
  ASSERT_EQ(actor->getNbShapes(), 1u);
  NxShape* shape = actor->getShapes()[0];
  EXPECT_EQ(shape->getType(), NX_SHAPE_CAPSULE);
  // The name comes back as the same pointer that was given, not as a copy.
  EXPECT_EQ(shape->getName(), name);
  EXPECT_EQ(&shape->getActor(), actor);
  ASSERT_NE(shape->isCapsule(), nullptr);
  EXPECT_EQ(shape->isBox(), nullptr);
  EXPECT_FLOAT_EQ(shape->isCapsule()->getHeight(), 2.0f);
  EXPECT_FLOAT_EQ(shape->getGlobalPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(shape->getGlobalPosition().y, 1.0f);

  NxPlaneShapeDesc planeDesc;
  // Normalising the plane divides both the normal and d by 2; the actor's lift of 1 then makes d =
  // 3.
  planeDesc.normal = NxVec3(0, 2, 0);
  planeDesc.d = 4.0f;  // y = 2 in the shape frame, lifted by 1 more in the actor
  NxActorDesc ground;
  ground.shapes = {&planeDesc};
  ground.globalPose.t = NxVec3(0, 1, 0);
  NxActor* floor = scene->createActor(ground);
  ASSERT_NE(floor, nullptr);
  const NxPlane plane = floor->getShapes()[0]->isPlane()->getPlane();
  EXPECT_FLOAT_EQ(plane.normal.y, 1.0f);
  EXPECT_FLOAT_EQ(plane.d, 3.0f);
}

TEST_F(Actors, WheelContactNamesTheShapeUnderItAndForgetsItWhenReleased) {
  // The ground's top is at y = 0 and the cart is at y = 2, within reach of the wheel's suspension
  // travel of 2 plus its radius of 0.5.
  NxActor* ground = box(NxVec3(0, -1, 0), NxVec3(20, 1, 20), false);
  NxActor* cart = box(NxVec3(0, 2, 0), NxVec3(2, 0.5f, 1));
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(cart, nullptr);
  NxWheelShapeDesc desc;
  desc.radius = 0.5f;
  desc.suspensionTravel = 2.0f;
  desc.suspension.spring = 500.0f;
  desc.suspension.damper = 50.0f;
  auto* wheel = static_cast<NxWheelShape*>(cart->createShape(desc));
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->getType(), NX_SHAPE_WHEEL);
  frames(30);
  NxWheelContactData contact;
  EXPECT_EQ(wheel->getContact(contact), ground->getShapes()[0]);
  EXPECT_GT(contact.contactForce, 0.0f);
  EXPECT_NEAR(contact.contactNormal.y, 1.0f, 1e-4f);
  // The contact is cleared as soon as the shape under it is released, not only after the next
  // step.
  scene->releaseActor(*ground);
  EXPECT_EQ(wheel->getContact(contact), nullptr);
  frames(1);
  EXPECT_EQ(wheel->getContact(contact), nullptr);
}

TEST_F(Actors, ConvexMeshIsTheHullOfItsPoints) {
  std::vector<float> points;
  // Bits 0, 1 and 2 of i choose the sign of x, y and z, giving the eight corners of a cube of edge
  // 2.
  for (int i = 0; i < 8; ++i)
    points.insert(points.end(), {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  points.insert(points.end(), {0.0f, 0.0f, 0.0f, 0.5f, 0.2f, -0.1f});  // inside
  NxConvexMeshDesc desc;
  desc.numVertices = 10;
  desc.pointStrideBytes = 12;
  desc.points = points.data();
  NxConvexMesh* mesh = sdk->createConvexMesh(desc);
  ASSERT_NE(mesh, nullptr);
  NxConvexMeshDesc saved;
  mesh->saveToDesc(saved);
  // The two inner points are dropped, leaving 8 corners and 6 faces of 2 triangles each.
  EXPECT_EQ(saved.numVertices, 8u);
  EXPECT_EQ(saved.numTriangles, 12u);

  NxConvexShapeDesc shape;
  shape.meshData = mesh;
  NxBodyDesc body;
  NxActorDesc actorDesc;
  actorDesc.shapes = {&shape};
  actorDesc.body = &body;
  actorDesc.density = 2.0f;
  NxActor* actor = scene->createActor(actorDesc);
  ASSERT_NE(actor, nullptr);
  EXPECT_NEAR(actor->getMass(), 16.0f, 1e-3f);  // a cube of edge 2
  EXPECT_EQ(actor->getShapes()[0]->getType(), NX_SHAPE_CONVEX);

  // Three points lie in a plane and enclose no volume.
  desc.numVertices = 3;  // no solid
  EXPECT_EQ(sdk->createConvexMesh(desc), nullptr);
}

TEST_F(Actors, HeightFieldTrianglesInWorldWithHoles) {
  std::vector<NxHeightFieldSample> samples(3 * 3);
  // Sample (row, column) is at index 3·row + column and has that index as its height, so sample
  // (1, 1) has height 4.
  for (size_t i = 0; i < samples.size(); ++i) samples[i].height = int16_t(i);
  samples[4].materialIndex1 = 9;  // cell (1, 1): its second triangle is a hole
  NxHeightFieldDesc fieldDesc;
  fieldDesc.nbRows = 3;
  fieldDesc.nbColumns = 3;
  fieldDesc.samples = samples.data();
  NxHeightField* field = sdk->createHeightField(fieldDesc);
  ASSERT_NE(field, nullptr);
  NxHeightFieldShapeDesc shape;
  shape.heightField = field;
  shape.rowScale = 2.0f;
  shape.columnScale = 3.0f;
  shape.heightScale = 0.5f;
  shape.holeMaterial = 9;
  NxActorDesc desc;
  desc.shapes = {&shape};
  desc.globalPose.t = NxVec3(100, 0, 0);
  NxActor* actor = scene->createActor(desc);
  ASSERT_NE(actor, nullptr);
  NxHeightFieldShape* hf = actor->getShapes()[0]->isHeightField();
  ASSERT_NE(hf, nullptr);
  EXPECT_EQ(hf->getHeightField().getNbRows(), 3u);

  NxTriangle t;
  // Rows run along x at 2 units and columns along z at 3, both offset by the actor's x of 100;
  // heights are scaled by 0.5.
  ASSERT_TRUE(hf->getTriangle(0, t));  // cell (0, 0): (0,0) - (1,1) - (1,0)
  EXPECT_FLOAT_EQ(t.verts[0].x, 100.0f);
  EXPECT_FLOAT_EQ(t.verts[1].x, 102.0f);
  EXPECT_FLOAT_EQ(t.verts[1].z, 3.0f);
  EXPECT_FLOAT_EQ(t.verts[1].y, 4 * 0.5f);  // sample (1, 1)
  const NxVec3 normal = (t.verts[1] - t.verts[0]).cross(t.verts[2] - t.verts[0]);
  EXPECT_GT(normal.y, 0.0f);
  // The triangle index is 2 · (row · nbColumns + column) plus 0 or 1 for the cell's two triangles;
  // cell (1, 1) therefore owns triangles 8 and 9.
  EXPECT_TRUE(hf->getTriangle(2 * (1 * 3 + 1), t));
  EXPECT_FALSE(hf->getTriangle(2 * (1 * 3 + 1) + 1, t));  // the hole
  EXPECT_FALSE(hf->getTriangle(2 * (0 * 3 + 2), t));      // last column has no cell
  EXPECT_FALSE(hf->getTriangle(1000, t));
}

}  // namespace
}  // namespace enginetest
