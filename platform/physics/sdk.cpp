#include "platform/physics/nx_physics.h"

NxPhysicsSDK* NxCreatePhysicsSDK(uint32_t, NxUserAllocator*, NxUserOutputStream*,
                                 const NxPhysicsSDKDesc&, NxSDKCreateError* errorCode) {
  if (errorCode != nullptr) *errorCode = NXCE_NO_ERROR;
  return nullptr;
}
