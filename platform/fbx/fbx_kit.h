// The FBX kit the model loader is written against: a manager, an importer that reads one
// file into a scene, the scene's root node and its direct children, their attributes and
// meshes. Binary FBX 6.x/7.x (record headers of either width, arrays raw or deflated) and
// ASCII FBX 6.1/7.x are read by our own document reader. Only what the loader takes is
// kept: a node's default local translation, a mesh's control points, polygon vertices,
// and layer 0's normals and main UV set exactly as stored (no index arrays applied).
//
// A malformed file, whatever is wrong with it, makes initialize or import return false;
// a mesh whose polygon vertices name a control point that does not exist is malformed.
// So does a file whose arrays would decode to more than a model may hold (limits in
// fbx_scene.cpp), and running out of memory: no exception leaves the kit.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fbx {
struct Document;
struct SceneBuilder;
}  // namespace fbx

struct KFbxVector4 {
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  double& operator[](int i) { return values[i]; }
  double operator[](int i) const { return values[i]; }
};

// Created once and kept for the whole run; importers and scenes are made through it.
class KFbxSdkManager {
 public:
  static KFbxSdkManager* create();
};

class KFbxNodeAttribute {
 public:
  enum EAttributeType { eUNIDENTIFIED, eNULL, eMESH, eCAMERA, eLIGHT, eSKELETON };

  explicit KFbxNodeAttribute(EAttributeType type) : type_(type) {}
  virtual ~KFbxNodeAttribute() = default;
  EAttributeType getAttributeType() const { return type_; }

 private:
  EAttributeType type_;
};

class KFbxGeometryBase : public KFbxNodeAttribute {
 public:
  using KFbxNodeAttribute::KFbxNodeAttribute;
  int getControlPointsCount() const { return static_cast<int>(controlPoints_.size() / 3); }
  // x, y, z per control point, as the file stores them; null when there are none.
  const double* getControlPoints() const {
    return controlPoints_.empty() ? nullptr : controlPoints_.data();
  }

 private:
  friend struct fbx::SceneBuilder;
  std::vector<double> controlPoints_;
};

// One layer of a mesh: its normal array (x, y, z each) and its main UV set (u, v each),
// in file order.
class KFbxLayer {
 public:
  // The texture channel of the main UV set: the one that serves diffuse textures.
  static const int eDIFFUSE_TEXTURES = 3;

  int getNormalCount() const { return static_cast<int>(normals_.size() / 3); }
  const double* getNormals() const { return normals_.data(); }
  int getUVCount() const { return static_cast<int>(uvs_.size() / 2); }
  const double* getUVs() const { return uvs_.data(); }

 private:
  friend struct fbx::SceneBuilder;
  std::vector<double> normals_;
  std::vector<double> uvs_;
};

class KFbxMesh : public KFbxGeometryBase {
 public:
  KFbxMesh() : KFbxGeometryBase(eMESH) {}

  int getPolygonCount() const { return static_cast<int>(polygonStarts_.size()) - 1; }
  // Sum of all polygon sizes.
  int getPolygonVertexCount() const { return static_cast<int>(polygonVertices_.size()); }
  // The control point of every polygon corner, polygon after polygon; null when empty.
  int* getPolygonVertices() {
    return polygonVertices_.empty() ? nullptr : polygonVertices_.data();
  }
  // Layer 0's normal array entry (first polygon vertex of polygon) + corner, whatever
  // the layer's mapping says. Leaves `normal` unchanged and returns false when the
  // polygon, the corner or the entry does not exist.
  bool getPolygonVertexNormal(int polygon, int corner, KFbxVector4& normal) const;
  // Layer 0's main UV set: its entries, u and v each, in file order (no index array
  // applied); 0 and null for any other channel or when layer 0 or the set is missing.
  int getTextureUVCount(int channel) const;
  const double* getTextureUV(int channel) const;
  int getLayerCount() const { return static_cast<int>(layers_.size()); }
  KFbxLayer* getLayer(int index);

 private:
  friend struct fbx::SceneBuilder;
  std::vector<int> polygonVertices_;
  std::vector<int> polygonStarts_{0};  // polygon p covers [starts[p], starts[p + 1])
  std::vector<KFbxLayer> layers_;       // layer 0 or none
};

class KFbxNode {
 public:
  const std::string& getName() const { return name_; }
  int getChildCount() const { return static_cast<int>(children_.size()); }
  KFbxNode* getChild(int index);
  // The default attribute; null for a node without one.
  KFbxNodeAttribute* getNodeAttribute() { return attribute_.get(); }
  // The default attribute when it is a mesh, else null.
  KFbxMesh* getMesh();
  // The default value of the node's local translation ("Lcl Translation"), limits not
  // applied; w is 1.
  void getDefaultT(KFbxVector4& translation) const { translation = translation_; }

 private:
  friend struct fbx::SceneBuilder;
  std::string name_;
  std::vector<std::unique_ptr<KFbxNode>> children_;
  std::unique_ptr<KFbxNodeAttribute> attribute_;
  KFbxVector4 translation_{{0.0, 0.0, 0.0, 1.0}};
};

class KFbxScene {
 public:
  static std::unique_ptr<KFbxScene> create(KFbxSdkManager& manager, const char* name);
  KFbxNode* getRootNode() { return &root_; }

 private:
  friend class KFbxImporter;
  KFbxNode root_;
};

class KFbxImporter {
 public:
  static std::unique_ptr<KFbxImporter> create(KFbxSdkManager& manager, const char* name);
  ~KFbxImporter();

  // Reads and parses the file; false when it cannot be read or is not an FBX document.
  bool initialize(const char* fileName);
  // Fills the scene with the file's root children; false (scene untouched) when the
  // importer is not initialised or the file's contents are malformed.
  bool import(KFbxScene& scene);
  // Why the last initialize or import failed.
  const std::string& getLastErrorString() const { return error_; }

 private:
  KFbxImporter();
  std::unique_ptr<fbx::Document> document_;
  std::string error_;
};
