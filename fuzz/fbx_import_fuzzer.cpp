// Any bytes as an FBX file, through what start-up does with a model file short of GL:
// the kit's initialize and import, then the game's importFbxMesh and tangents. Either
// the file is refused or every index the scene and the model hand out stays in bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "models/model_load.h"
#include "models/tangents.h"
#include "platform/fbx/fbx_kit.h"

namespace {

std::string scratchPath;  // the kit reads from a path: one file per fuzzing process
KFbxSdkManager* manager = nullptr;

void check(bool holds) {
  if (!holds) __builtin_trap();
}

// Reads everything the loader could read from the scene, at the indices it would use.
double walkScene(KFbxScene& scene) {
  double sum = 0;
  KFbxNode* root = scene.getRootNode();
  for (int i = 0; i < root->getChildCount(); ++i) {
    KFbxMesh* mesh = root->getChild(i)->getMesh();
    if (!mesh) continue;
    const int points = mesh->getControlPointsCount();
    for (int j = 0; j < mesh->getPolygonVertexCount(); ++j) {
      const int point = mesh->getPolygonVertices()[j];
      check(point >= 0 && point < points);
      sum += mesh->getControlPoints()[3 * point];
    }
    for (int p = 0; p < mesh->getPolygonCount() && p < 4096; ++p) {
      KFbxVector4 normal;
      for (int c = 0; c < 4; ++c) {
        if (mesh->getPolygonVertexNormal(p, c, normal)) sum += normal[2];
      }
    }
    const int uvs = mesh->getTextureUVCount(KFbxLayer::eDIFFUSE_TEXTURES);
    if (uvs > 0) sum += mesh->getTextureUV(KFbxLayer::eDIFFUSE_TEXTURES)[2 * uvs - 1];
  }
  return sum;
}

// The invariants model_load.h promises to the drawing, the tangents and the cooking.
void checkModel(const Model& model) {
  const size_t points = static_cast<size_t>(model.controlPointCount);
  check(model.controlPointCount >= 0 && model.texCoordCount >= 0 && model.positionCount >= 0);
  check(model.indices.size() == static_cast<size_t>(model.indexCount));
  for (int32_t index : model.indices) check(index >= 0 && static_cast<size_t>(index) < points);
  check(model.vertices.size() == 3 * points && model.normals.size() == 3 * points &&
        model.tangents.size() == 3 * points);
  check(model.texCoords.size() >= 2 * points &&
        model.texCoords.size() >= 2 * static_cast<size_t>(model.texCoordCount));
  check(model.positions.size() == 3 * static_cast<size_t>(model.positionCount));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cout.setstate(std::ios::badbit);  // no loading report
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  scratchPath = std::string(dir) + "/vx_fbx_fuzz_" + std::to_string(getpid()) + ".fbx";
  manager = KFbxSdkManager::create();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(scratchPath.c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;

  std::unique_ptr<KFbxImporter> importer = KFbxImporter::create(*manager, "");
  std::unique_ptr<KFbxScene> scene = KFbxScene::create(*manager, "");
  if (importer->initialize(scratchPath.c_str()) && importer->import(*scene)) {
    volatile double sink = walkScene(*scene);
    (void)sink;
  }

  // The callers' three option sets: plain, centred, positioning.
  const bool centre = size % 3 == 1, positioning = size % 3 == 2;
  Model model;
  importFbxMesh(&model, manager, scratchPath.c_str(), centre, positioning, nullptr, nullptr);
  checkModel(model);
  if (!positioning) computeModelTangents(&model);
  return 0;
}
