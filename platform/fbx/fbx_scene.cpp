// Scene building. Only the root's direct children are made: the loader never looks
// deeper, and leaving grandchildren alone keeps their arrays from being decoded.
#include "platform/fbx/fbx_scene.h"

#include <algorithm>
#include <climits>
#include <future>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/fbx/fbx_document.h"
#include "platform/fbx/fbx_kit.h"

namespace fbx {

// Below this many numbers in one mesh, starting threads costs more than it saves.
const uint64_t kParallelValues = 1 << 18;

// What the arrays of one document may decode to, all meshes together (a geometry shared
// by many models counts once for each), checked against their stated counts before
// anything is allocated. Any file may decode to the floor; past it, to the ratio times
// its own size, and never past the cap. The game's layout takes about 200 bytes per
// triangle, so the floor holds some 300,000 triangles and the cap 2.5 million, more than
// the physics engine can index. Deflated vertex data shrinks 2 to 10 times and raw or
// ASCII numbers decode to at most 4 times their bytes; a bomb inflates near 1000 times.
const uint64_t kDecodedBytesFloor = uint64_t(64) << 20;
const uint64_t kMaxDecodedRatio = 128;
const uint64_t kMaxDecodedBytes = uint64_t(512) << 20;

uint64_t decodeAllowance(const Document& document) {
  uint64_t byRatio = document.size < kMaxDecodedBytes / kMaxDecodedRatio
                         ? document.size * kMaxDecodedRatio : kMaxDecodedBytes;
  return std::min(kMaxDecodedBytes, std::max(kDecodedBytesFloor, byRatio));
}

struct SceneBuilder {
  const Document& document;
  std::string& error;
  uint64_t allowance;  // bytes the arrays still to be decoded may take

  bool fail(const std::string& what) {
    error = what;
    return false;
  }

  std::string textOf(const Element& element, size_t index) const {
    std::string value;
    if (index < element.properties.size()) readText(document, element.properties[index], value);
    return value;
  }

  bool integerOf(const Element& element, size_t index, int64_t& value) const {
    return index < element.properties.size() &&
           readInteger(document, element.properties[index], value);
  }

  // "Lcl Translation" in a Properties70 ("P") or Properties60 ("Property") block: the
  // entry's last three values.
  void readTranslation(const Element* block, KFbxVector4& translation) const {
    if (!block) return;
    for (const Element& entry : block->children) {
      size_t count = entry.properties.size();
      if (count < 6 || textOf(entry, 0) != "Lcl Translation") continue;
      KFbxVector4 value{{0.0, 0.0, 0.0, 1.0}};
      bool ok = true;
      for (int i = 0; i < 3; ++i) ok = ok && readReal(document, entry.properties[count - 3 + i], value[i]);
      if (ok) translation = value;
    }
  }

  // The node defaults of the file's Model property template (7.x), if it has one.
  const Element* modelTemplate() const {
    const Element* definitions = findChild(document.root, "Definitions");
    if (!definitions) return nullptr;
    for (const Element& type : definitions->children) {
      if (type.name != "ObjectType" || textOf(type, 0) != "Model") continue;
      const Element* properties = findChild(type, "PropertyTemplate");
      return properties ? findChild(*properties, "Properties70") : nullptr;
    }
    return nullptr;
  }

  // Which element of this type layer 0 uses: its TypedIndex, or 0 when the geometry has
  // no Layer record at all. False when there are layers but layer 0 names no such type.
  bool layerZeroIndex(const Element& geometry, const char* type, int64_t& typedIndex) const {
    typedIndex = 0;
    bool anyLayer = false;
    for (const Element& layer : geometry.children) {
      int64_t index;
      if (layer.name != "Layer") continue;
      anyLayer = true;
      if (!integerOf(layer, 0, index) || index != 0) continue;
      for (const Element& entry : layer.children) {
        const Element* entryType = findChild(entry, "Type");
        const Element* entryIndex = findChild(entry, "TypedIndex");
        if (entry.name == "LayerElement" && entryType && entryIndex &&
            textOf(*entryType, 0) == type && integerOf(*entryIndex, 0, typedIndex)) {
          return true;
        }
      }
      return false;
    }
    return !anyLayer;
  }

  const Element* layerZeroElement(const Element& geometry, const char* type) const {
    int64_t typedIndex;
    if (!layerZeroIndex(geometry, type, typedIndex)) return nullptr;
    for (const Element& child : geometry.children) {
      int64_t index;
      if (child.name == type && integerOf(child, 0, index) && index == typedIndex) return &child;
    }
    return nullptr;
  }

  // One array of a mesh: the numbers of `arrayName` inside `owner` (none when either is
  // absent), which must come in groups of `width`. Decoding writes only its own fields.
  struct ArrayJob {
    const Element* array = nullptr;
    const char* arrayName = "";
    size_t width = 1;
    std::vector<double>* reals = nullptr;
    std::vector<int32_t>* integers = nullptr;
    std::string problem;
  };

  ArrayJob job(const Element* owner, const char* arrayName, size_t width,
               std::vector<double>* reals, std::vector<int32_t>* integers) const {
    ArrayJob result;
    result.array = owner ? findChild(*owner, arrayName) : nullptr;
    result.arrayName = arrayName;
    result.width = width;
    result.reals = reals;
    result.integers = integers;
    return result;
  }

  bool decode(ArrayJob& job) const {
    if (!job.array) return true;
    bool read = job.reals ? readReals(document, *job.array, *job.reals)
                          : readIntegers(document, *job.array, *job.integers);
    size_t count = job.reals ? job.reals->size() : job.integers->size();
    if (!read) {
      job.problem = std::string("unreadable ") + job.arrayName;
    } else if (count % job.width != 0 || count / job.width > INT_MAX) {
      job.problem = std::string("malformed ") + job.arrayName + " array";
    }
    return job.problem.empty();
  }

  // Inflating dominates the import of a large file and a mesh's arrays are independent,
  // so large ones are decoded side by side. Their decoded size is charged to the
  // allowance first. An exception in any job, a failed allocation above all, reaches the
  // caller once every job has ended.
  bool decodeAll(std::vector<ArrayJob>& jobs) {
    uint64_t values = 0, bytes = 0;
    for (const ArrayJob& j : jobs) {
      if (!j.array) continue;
      const uint64_t length = arrayLength(document, *j.array);
      values += length;
      bytes += length * (j.reals ? sizeof(double) : sizeof(int32_t));
    }
    if (bytes > allowance) return fail("the file's arrays decode to more than a model may hold");
    allowance -= bytes;
    std::vector<std::future<bool>> pending;
    for (size_t i = 1; i < jobs.size() && values >= kParallelValues; ++i) {
      try {
        pending.push_back(std::async(std::launch::async, [this, &jobs, i] { return decode(jobs[i]); }));
      } catch (const std::system_error&) {
        break;  // no thread to be had: the rest is decoded here
      }
    }
    for (size_t i = pending.size() + 1; i < jobs.size(); ++i) decode(jobs[i]);
    decode(jobs[0]);
    for (std::future<bool>& done : pending) done.get();
    for (const ArrayJob& j : jobs) {
      if (!j.problem.empty()) return fail(j.problem);
    }
    return true;
  }

  // Negative corners end their polygon and stand for control point -(i + 1); every
  // corner must name an existing control point.
  bool fillPolygons(std::vector<int32_t>&& corners, KFbxMesh& mesh) {
    const size_t pointCount = mesh.controlPoints_.size() / 3;
    mesh.polygonStarts_.reserve(corners.size() / 3 + 2);
    for (size_t i = 0; i < corners.size(); ++i) {
      int32_t point = corners[i] < 0 ? -(corners[i] + 1) : corners[i];
      if (static_cast<size_t>(point) >= pointCount) {
        return fail("polygon vertex " + std::to_string(i) + " names a missing control point");
      }
      if (corners[i] < 0) mesh.polygonStarts_.push_back(static_cast<int>(i + 1));
      corners[i] = point;
    }
    if (mesh.polygonStarts_.back() != static_cast<int>(corners.size())) {
      mesh.polygonStarts_.push_back(static_cast<int>(corners.size()));  // unterminated last polygon
    }
    mesh.polygonVertices_ = std::move(corners);
    return true;
  }

  bool fillMesh(const Element& geometry, KFbxMesh& mesh) {
    const Element* normals = layerZeroElement(geometry, "LayerElementNormal");
    const Element* uvs = layerZeroElement(geometry, "LayerElementUV");
    KFbxLayer layer;
    std::vector<int32_t> corners;
    std::vector<ArrayJob> jobs = {
        job(&geometry, "Vertices", 3, &mesh.controlPoints_, nullptr),
        job(normals, "Normals", 3, &layer.normals_, nullptr),
        job(uvs, "UV", 2, &layer.uvs_, nullptr),
        job(&geometry, "PolygonVertexIndex", 1, nullptr, &corners),
    };
    if (!decodeAll(jobs)) return false;
    if (normals || uvs) mesh.layers_.push_back(std::move(layer));
    return fillPolygons(std::move(corners), mesh);
  }

  // The attribute an object element stands for; a Mesh geometry gets its data.
  bool makeAttribute(const Element& object, const std::string& cls,
                     std::unique_ptr<KFbxNodeAttribute>& attribute) {
    using Type = KFbxNodeAttribute::EAttributeType;
    if (cls == "Mesh") {
      auto mesh = std::make_unique<KFbxMesh>();
      if (!fillMesh(object, *mesh)) return false;
      attribute = std::move(mesh);
      return true;
    }
    Type type = cls == "Null" ? KFbxNodeAttribute::eNULL
              : cls == "Camera" ? KFbxNodeAttribute::eCAMERA
              : cls == "Light" ? KFbxNodeAttribute::eLIGHT
              : cls == "LimbNode" || cls == "Limb" || cls == "Root" ? KFbxNodeAttribute::eSKELETON
              : KFbxNodeAttribute::eUNIDENTIFIED;
    attribute = std::make_unique<KFbxNodeAttribute>(type);
    return true;
  }

  // Object names are "name\0\1Class" in binary files and "Class::name" in ASCII ones.
  static std::string plainName(const std::string& name) {
    size_t binary = name.find(std::string("\0\1", 2));
    if (binary != std::string::npos) return name.substr(0, binary);
    size_t ascii = name.find("::");
    return ascii == std::string::npos ? name : name.substr(ascii + 2);
  }

  bool buildVersion7(const Element& objects, const Element& connections, KFbxNode& root);
  bool buildVersion6(const Element& objects, const Element& connections, KFbxNode& root);
};

bool SceneBuilder::buildVersion7(const Element& objects, const Element& connections,
                                 KFbxNode& root) {
  std::unordered_map<int64_t, const Element*> byId;
  for (const Element& object : objects.children) {
    int64_t id;
    bool wanted = object.name == "Model" || object.name == "Geometry" ||
                  object.name == "NodeAttribute";
    if (wanted && integerOf(object, 0, id)) byId.emplace(id, &object);
  }
  std::vector<std::pair<int64_t, const Element*>> rootModels;
  std::unordered_map<int64_t, const Element*> attributeOf;  // model id -> first attribute
  for (const Element& link : connections.children) {
    int64_t child, parent;
    if (link.name != "C" || textOf(link, 0) != "OO" || !integerOf(link, 1, child) ||
        !integerOf(link, 2, parent)) {
      continue;
    }
    auto found = byId.find(child);
    if (found == byId.end()) continue;
    if (found->second->name != "Model") {
      attributeOf.emplace(parent, found->second);
    } else if (parent == 0) {  // 0 is the scene's root node
      rootModels.emplace_back(child, found->second);
    }
  }
  const Element* defaults = modelTemplate();
  for (const auto& [id, model] : rootModels) {
    auto node = std::make_unique<KFbxNode>();
    node->name_ = plainName(textOf(*model, 1));
    readTranslation(defaults, node->translation_);
    readTranslation(findChild(*model, "Properties70"), node->translation_);
    auto attribute = attributeOf.find(id);
    if (attribute != attributeOf.end()) {
      const Element& object = *attribute->second;
      std::string cls = textOf(object, 2);
      if (object.name == "Geometry" && cls != "Mesh") cls.clear();  // shapes, curves
      if (!makeAttribute(object, cls, node->attribute_)) return false;
    }
    root.children_.push_back(std::move(node));
  }
  return true;
}

// 6.1 keeps the mesh inside its Model and connects objects by name.
bool SceneBuilder::buildVersion6(const Element& objects, const Element& connections,
                                 KFbxNode& root) {
  std::unordered_map<std::string, const Element*> byName;
  for (const Element& object : objects.children) {
    if (object.name == "Model") byName.emplace(textOf(object, 0), &object);
  }
  for (const Element& link : connections.children) {
    if (link.name != "Connect" || textOf(link, 0) != "OO" || textOf(link, 2) != "Model::Scene") {
      continue;
    }
    auto found = byName.find(textOf(link, 1));
    if (found == byName.end()) continue;
    const Element& model = *found->second;
    auto node = std::make_unique<KFbxNode>();
    node->name_ = plainName(textOf(model, 0));
    readTranslation(findChild(model, "Properties60"), node->translation_);
    if (!makeAttribute(model, textOf(model, 1), node->attribute_)) return false;
    root.children_.push_back(std::move(node));
  }
  return true;
}

bool buildScene(const Document& document, KFbxNode& root, std::string& error) {
  SceneBuilder builder{document, error, decodeAllowance(document)};
  const Element* objects = findChild(document.root, "Objects");
  const Element* connections = findChild(document.root, "Connections");
  if (!objects || !connections) return builder.fail("the file has no objects or no connections");
  if (document.version < 7000) return builder.buildVersion6(*objects, *connections, root);
  return builder.buildVersion7(*objects, *connections, root);
}

}  // namespace fbx
