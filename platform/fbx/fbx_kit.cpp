// The kit's objects. The scene itself is built from the document in fbx_scene.cpp.
#include "platform/fbx/fbx_kit.h"

#include <exception>

#include "platform/fbx/fbx_document.h"
#include "platform/fbx/fbx_scene.h"

KFbxSdkManager* KFbxSdkManager::create() { return new KFbxSdkManager(); }

// Polygon p covers entries starts[p] to starts[p + 1] - 1 of the normal array. With starts {0, 3,
// 7}, polygon 1, corner 2 reads entry 5, which is doubles 15 to 17.
bool KFbxMesh::getPolygonVertexNormal(int polygon, int corner, KFbxVector4& normal) const {
  if (polygon < 0 || polygon >= getPolygonCount() || corner < 0 || layers_.empty()) return false;
  int first = polygonStarts_[polygon];
  // polygonStarts_ always holds one more entry than there are polygons, so polygon + 1 is in range
  // once polygon has passed the count check.
  if (corner >= polygonStarts_[polygon + 1] - first) return false;
  int entry = first + corner;
  if (entry >= layers_[0].getNormalCount()) return false;
  const double* values = layers_[0].getNormals() + 3 * entry;
  // w is 0 here, as for a direction, where getDefaultT's translation carries w 1.
  normal = KFbxVector4{{values[0], values[1], values[2], 0.0}};
  return true;
}

int KFbxMesh::getTextureUVCount(int channel) const {
  // Only channel eDIFFUSE_TEXTURES has a UV set, and getTextureUV relies on this returning 0 to
  // hand out null.
  if (channel != KFbxLayer::eDIFFUSE_TEXTURES || layers_.empty()) return 0;
  return layers_[0].getUVCount();
}

const double* KFbxMesh::getTextureUV(int channel) const {
  if (getTextureUVCount(channel) == 0) return nullptr;
  return layers_[0].getUVs();
}

KFbxLayer* KFbxMesh::getLayer(int index) {
  if (index < 0 || index >= getLayerCount()) return nullptr;
  return &layers_[index];
}

KFbxNode* KFbxNode::getChild(int index) {
  if (index < 0 || index >= getChildCount()) return nullptr;
  return children_[index].get();
}

KFbxMesh* KFbxNode::getMesh() {
  if (!attribute_ || attribute_->getAttributeType() != KFbxNodeAttribute::eMESH) return nullptr;
  return static_cast<KFbxMesh*>(attribute_.get());
}

std::unique_ptr<KFbxScene> KFbxScene::create(KFbxSdkManager&, const char*) {
  return std::unique_ptr<KFbxScene>(new KFbxScene());
}

KFbxImporter::KFbxImporter() = default;
KFbxImporter::~KFbxImporter() = default;

std::unique_ptr<KFbxImporter> KFbxImporter::create(KFbxSdkManager&, const char*) {
  return std::unique_ptr<KFbxImporter>(new KFbxImporter());
}

bool KFbxImporter::initialize(const char* fileName) {
  // These are cleared first so that a failed call leaves the importer uninitialised, and a later
  // import then refuses to run instead of reusing the previous file.
  document_.reset();
  error_.clear();
  if (!fileName) {
    error_ = "no file name";
    return false;
  }
  // The game handles no exceptions: running out of memory on a file fails its reading.
  try {
    auto document = std::make_unique<fbx::Document>();
    if (!fbx::loadDocument(fileName, *document, error_)) return false;
    document_ = std::move(document);
    return true;
  } catch (const std::exception& e) {
    error_ = std::string("cannot read the file: ") + e.what();
    return false;
  }
}

bool KFbxImporter::import(KFbxScene& scene) {
  if (!document_) {
    error_ = "the importer is not initialised";
    return false;
  }
  try {
    // The scene is built into a local node and moved in only on success, which keeps the scene
    // untouched when building fails.
    KFbxNode root;
    if (!fbx::buildScene(*document_, root, error_)) return false;
    scene.root_ = std::move(root);
    return true;
  } catch (const std::exception& e) {  // from any decode job, see initialize
    error_ = std::string("cannot import the file: ") + e.what();
    return false;
  }
}
