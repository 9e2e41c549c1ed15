// The SDK: creation, the skin-width parameter, scenes and the meshes it owns; the
// conversions to Bullet's types and the material combine rules.
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/physics/engine.h"

namespace nxbullet {

// Passes the nine elements in row order; btMatrix3x3's constructor is row-major, so m.m[i][j] ends
// up at row i, column j.
btMatrix3x3 toBt(const NxMat33& m) {
  return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2],
                     m.m[2][0], m.m[2][1], m.m[2][2]);
}

// Inverse of toBt, element by element: b[i] is row i. Each btScalar is narrowed to float.
NxMat33 toNx(const btMatrix3x3& b) {
  NxMat33 m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = float(b[i][j]);
  return m;
}

// A pose is rigid when its translation and every rotation element are finite, M times its
// transpose is within 1e-3 of identity in each element, and the columns form a right-handed frame.
// A uniform scale of 2 fails the product test, since the diagonal becomes 4. The mirror
// diagonal(1, 1, -1) passes the product test but fails the triple product, which is -1.
bool isRigid(const NxMat34& pose) {
  if (!pose.t.isFinite()) return false;
  const NxMat33 product = pose.M * pose.M.transposed();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Needed beside the tolerance test, because any comparison with NaN is false, so a NaN would
      // otherwise slip past the check on the next line.
      if (!std::isfinite(pose.M.m[i][j])) return false;
      if (std::fabs(product.m[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-3f) return false;
    }
  const NxVec3 x = pose.M.column(0), y = pose.M.column(1), z = pose.M.column(2);
  return x.cross(y).dot(z) > 0.0f;
}

namespace {

// Mode values this switch does not list fall to the average. For a = 0.4 and b = 0.6: min gives
// 0.4, multiply 0.24, max 0.6, and the default 0.5.
btScalar combine(int mode, btScalar a, btScalar b) {
  switch (mode) {
    case NX_CM_MIN: return std::min(a, b);
    case NX_CM_MULTIPLY: return a * b;
    case NX_CM_MAX: return std::max(a, b);
    default: return (a + b) * btScalar(0.5);
  }
}

btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  // Each object's user index packs material bits. kFrictionDisabledBit on either object zeroes
  // friction, bits 1 to 2 hold the friction mode and bits 3 to 4 the restitution mode.
  const int bitsA = a->getUserIndex(), bitsB = b->getUserIndex();
  if ((bitsA | bitsB) & kFrictionDisabledBit) return 0;
  // The larger mode value of the two objects decides. A user index of 6 yields (6 >> 1) & 3 = 3.
  const int mode = std::max((bitsA >> 1) & 3, (bitsB >> 1) & 3);
  return combine(mode, a->getFriction(), b->getFriction());
}

btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  const int mode = std::max((a->getUserIndex() >> 3) & 3, (b->getUserIndex() >> 3) & 3);
  return combine(mode, a->getRestitution(), b->getRestitution());
}

}  // namespace

void installCombineCallbacks() {
  // Process-wide Bullet hooks: set once, before the first worker can read them.
  static std::once_flag once;
  std::call_once(once, [] {
    gCalculateCombinedFrictionCallback = combinedFriction;
    gCalculateCombinedRestitutionCallback = combinedRestitution;
    // Bullet calls gContactAddedCallback only for objects that carry its custom material callback
    // flag.
    gContactAddedCallback = adjustInnerEdgeContact;
  });
}

// Every SDK instance installs the hooks, so they exist before any of its scenes can step.
SdkImpl::SdkImpl() { installCombineCallbacks(); }

SdkImpl::~SdkImpl() {
  // A scene may still be stepping on a worker; each one is waited for before any is destroyed.
  for (auto& scene : scenes_) scene->waitForStep();
  scenes_.clear();  // scenes before the meshes their shapes use
}

bool SdkImpl::setParameter(NxParameter parameter, float value) {
  // Skin width is the only parameter accepted. !(value >= 0) also rejects NaN, and isfinite
  // rejects infinity. Any other parameter is refused, and getParameter reports 0 for it.
  if (parameter != NX_SKIN_WIDTH || !(value >= 0.0f) || !std::isfinite(value)) return false;
  skinWidth_ = value;
  return true;
}

float SdkImpl::getParameter(NxParameter parameter) const {
  return parameter == NX_SKIN_WIDTH ? skinWidth_ : 0.0f;
}

NxScene* SdkImpl::createScene(const NxSceneDesc& desc) {
  if (desc.simType != NX_SIMULATION_SW) return nullptr;  // no hardware here
  if (!(desc.maxTimestep > 0.0f) || !std::isfinite(desc.maxTimestep) || desc.maxIter == 0 ||
      !desc.gravity.isFinite())
    return nullptr;
  // The SDK keeps the scene. The returned pointer stays valid until releaseScene or the SDK's
  // destruction.
  scenes_.push_back(std::make_unique<SceneImpl>(this, desc));
  return scenes_.back().get();
}

void SdkImpl::releaseScene(NxScene& scene) {
  auto it = std::find_if(scenes_.begin(), scenes_.end(),
                         [&](const std::unique_ptr<SceneImpl>& s) { return s.get() == &scene; });
  // A scene this SDK does not hold is ignored.
  if (it == scenes_.end()) return;
  (*it)->waitForStep();
  scenes_.erase(it);
}

NxTriangleMesh* SdkImpl::createTriangleMesh(NxStream& stream) {
  TriangleMeshImpl* mesh = readCookedTriangleMesh(stream);
  // A failed read returns null and records nothing.
  if (mesh != nullptr) triangleMeshes_.emplace_back(mesh);
  return mesh;
}

NxConvexMesh* SdkImpl::createConvexMesh(const NxConvexMeshDesc& desc) {
  ConvexMeshImpl* mesh = ConvexMeshImpl::create(desc);
  if (mesh != nullptr) convexMeshes_.emplace_back(mesh);
  return mesh;
}

NxHeightField* SdkImpl::createHeightField(const NxHeightFieldDesc& desc) {
  // The product is taken in 64 bits, so 70000 x 70000 cannot wrap below the 1 << 26 (67,108,864)
  // sample cap.
  if (desc.nbRows == 0 || desc.nbColumns == 0 || desc.samples == nullptr ||
      uint64_t(desc.nbRows) * desc.nbColumns > (1u << 26))
    return nullptr;
  // The samples are copied, so the caller's buffer is not referenced after this returns.
  std::vector<NxHeightFieldSample> samples(desc.samples,
                                           desc.samples + size_t(desc.nbRows) * desc.nbColumns);
  heightFields_.push_back(
      std::make_unique<HeightFieldImpl>(desc.nbRows, desc.nbColumns, std::move(samples)));
  return heightFields_.back().get();
}

// Runs the destructor, which waits for every scene's step.
void SdkImpl::release() { delete this; }

}  // namespace nxbullet

NxPhysicsSDK* NxCreatePhysicsSDK(uint32_t sdkVersion, NxUserAllocator*, NxUserOutputStream*,
                                 const NxPhysicsSDKDesc&, NxSDKCreateError* errorCode) {
  // Only the upper 16 bits of the version are compared, so versions differing only in the low 16
  // bits are accepted. The allocator, output stream and descriptor are ignored, and errorCode may
  // be null.
  const bool compatible = (sdkVersion & 0xFFFF0000u) == (NX_PHYSICS_SDK_VERSION & 0xFFFF0000u);
  if (errorCode != nullptr) *errorCode = compatible ? NXCE_NO_ERROR : NXCE_WRONG_VERSION;
  if (!compatible) return nullptr;
  return new nxbullet::SdkImpl();
}
