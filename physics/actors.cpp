// Crates, model boxes and laser spheres.
#include "physics/actors.h"

#include "models/model.h"
#include "physics/nx_pose.h"
#include "physics/physics_world.h"
#include "platform/physics/nx_physics.h"
#include "render/camera.h"

const Vector3 pyramidBase1{211.0f, 49.0f, -42.0f};
const Vector3 pyramidBase2{-82.5f, 13.0f, -96.0f};
// Filled by buildBoxPyramid, which releases every non-null actor held here before refilling the
// array.
NxActor* pyramidActors1[kPyramidCrates] = {};
NxActor* pyramidActors2[kPyramidCrates] = {};

namespace {

// The laser material of the scene that last fired; see laserMaterial.
NxScene* laserMaterialScene = nullptr;
// Only meaningful while laserMaterialScene is the scene asked for, and even then checked by
// isLaserMaterial before use.
NxMaterialIndex laserMaterialIndex = 0;


// Compares the material's saved description with frictionlessMaterialDesc, so another material
// found at the cached index is not taken for the laser one.
bool isLaserMaterial(const NxMaterial& material) {
  NxMaterialDesc d;
  material.saveToDesc(d);
  return d.restitution == 0.0f && d.staticFriction == 0.0f && d.dynamicFriction == 0.0f &&
         d.flags == NX_MF_DISABLE_FRICTION;
}

// One frictionless material serves every laser sphere of a scene: a new material per
// shot, never released, would use up the 16-bit material indices in a long game. The
// cached index is checked against the scene before it is trusted.
NxMaterial* laserMaterial(NxScene* scene) {
  // Another scene, or a cached index that no longer holds the laser material, falls through to
  // creating a new one.
  if (scene == laserMaterialScene) {
    NxMaterial* cached = scene->getMaterialFromIndex(laserMaterialIndex);
    if (cached != nullptr && isLaserMaterial(*cached)) return cached;
  }
  NxMaterial* created = scene->createMaterial(frictionlessMaterialDesc());
  // When creation fails the cache keeps its previous scene and index, and null is returned.
  if (created != nullptr) {
    laserMaterialScene = scene;
    laserMaterialIndex = created->getMaterialIndex();
  }
  return created;
}

NxActor* createDynamicActor(NxScene* scene, NxShapeDesc& shape, const NxBodyDesc& body,
                            float density, const Vector3& position) {
  NxActorDesc actor;
  // The descriptor holds pointers to the caller's shape and body descriptors, which must stay
  // alive until createActor returns.
  actor.shapes.push_back(&shape);
  actor.body = &body;
  actor.density = density;
  actor.globalPose.t = toNxVec3(position);
  return scene->createActor(actor);
}

}  // namespace

NxMaterialDesc frictionlessMaterialDesc() {
  NxMaterialDesc desc;
  desc.restitution = 0.0f;
  desc.staticFriction = 0.0f;
  desc.dynamicFriction = 0.0f;
  desc.staticFrictionV = 0.0f;
  desc.dynamicFrictionV = 0.0f;
  desc.dirOfAnisotropy = NxVec3(1.0f, 0.0f, 0.0f);
  desc.flags = NX_MF_DISABLE_FRICTION;
  desc.frictionCombineMode = NX_CM_AVERAGE;
  desc.restitutionCombineMode = NX_CM_AVERAGE;
  return desc;
}

NxActor* createBoxActor(const Vector3& position, PhysicsWorld* world, int halfSize) {
  if (world == nullptr || world->scene == nullptr) return nullptr;
  const float h = float(halfSize);
  NxBoxShapeDesc box;
  // halfSize 1 gives a cube of edge 2, the size the pyramid spacing assumes.
  box.dimensions = NxVec3(h, h, h);
  NxBodyDesc body;
  body.angularDamping = 0.5f;
  return createDynamicActor(world->scene, box, body, 0.5f, position);
}

void buildBoxPyramid(const Vector3& base, NxActor* actors[kPyramidCrates]) {
  if (physicsWorld == nullptr || physicsWorld->sdk == nullptr || physicsWorld->scene == nullptr)
    return;
  const float skin = physicsWorld->sdk->getParameter(NX_SKIN_WIDTH);
  // Example: a skin width of 0.025 gives a step of 1.95.
  const float step = 2.0f - 2.0f * skin;  // cubes of edge 2 placed skin to skin
  for (int i = 0; i < kPyramidCrates; ++i)
    if (actors[i] != nullptr) physicsWorld->scene->releaseActor(*actors[i]);
  int slot = 0;
  // Rows of 8, 7, ... 1 crates, so 36 slots are written; row r starts r units further along x.
  for (int r = 0; r < 8; ++r)
    for (int j = 0; j < 8 - r; ++j) {
      // Each row starts half a cube edge further along x and one step higher.
      const Vector3 p{base.x - 4.0f * step + float(r) * 1.0f + float(j) * step,
                      base.y + float(r) * step, base.z};
      actors[slot++] = createBoxActor(p, physicsWorld, 1);
    }
}

NxActor* createModelBoxActor(PhysicsWorld* world, const Model* model, const Vector3& position,
                             float density) {
  if (world == nullptr || world->scene == nullptr || model == nullptr) return nullptr;
  NxBoxShapeDesc box;
  // Half-extents are half the bounding-box size in game axes: a model 2 by 4 by 6 gets 1, 2, 3.
  box.dimensions = NxVec3(float(model->boundingBoxSize[0] * 0.5),
                          float(model->boundingBoxSize[1] * 0.5),
                          float(model->boundingBoxSize[2] * 0.5));
  NxBodyDesc body;
  return createDynamicActor(world->scene, box, body, density, position);
}

NxActor* createSphereActor(float radius, float density) {
  if (physicsWorld == nullptr || physicsWorld->scene == nullptr) return nullptr;
  NxMaterial* material = laserMaterial(physicsWorld->scene);
  if (material == nullptr) return nullptr;
  NxSphereShapeDesc sphere;
  sphere.radius = radius;
  // Raised by its radius inside the actor, so a sphere of radius 0.5 has its centre 0.5 above
  // laserSpawnPosition and its lowest point at it.
  sphere.localPose.t = NxVec3(0.0f, radius, 0.0f);
  sphere.materialIndex = material->getMaterialIndex();
  NxBodyDesc body;
  // The sphere does not fall under gravity.
  body.flags = NX_BF_DISABLE_GRAVITY;
  return createDynamicActor(physicsWorld->scene, sphere, body, density, laserSpawnPosition);
}
