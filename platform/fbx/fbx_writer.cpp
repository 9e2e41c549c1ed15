// FBX writer: the scene layout is written once against a node emitter, which the
// binary and the ASCII encodings implement. Ids and the creation time are constants so
// that the same meshes always give the same bytes.
#include "platform/fbx/fbx_writer.h"

#include <zlib.h>

#include <charconv>
#include <cstring>
#include <fstream>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "binary FBX is little-endian; array payloads are copied as they lie in memory");

namespace {

// Each node is written as begin(), then its properties, then its children, then end(). Every
// property must come before the first child's begin(), because that call closes the property list
// in both encodings, and begin and end calls must pair up.
class NodeSink {
 public:
  virtual ~NodeSink() = default;
  virtual void begin(const char* name) = 0;
  virtual void end() = 0;
  virtual void integer(int32_t value) = 0;
  virtual void id(int64_t value) = 0;
  virtual void real(double value) = 0;
  virtual void text(const std::string& value) = 0;
  // "name" of class "cls": binary keeps name\0\1cls, ASCII writes cls::name.
  virtual void objectName(const std::string& name, const char* cls) = 0;
  virtual void reals(const std::vector<double>& values) = 0;
  virtual void integers(const std::vector<int32_t>& values) = 0;
};

// ---- binary encoding ----

// A node is written with a zeroed header that end() patches once its size is known.
class BinarySink : public NodeSink {
 public:
  // The header is the 21-byte magic with its zero, then 0x1a, then 0, then a four-byte version: 27
  // bytes in all. From version 7500 on, the record header fields are 8 bytes wide instead of 4.
  BinarySink(uint32_t version, bool compress)
      : wide_(version >= 7500), compress_(compress) {
    static const char magic[] = "Kaydara FBX Binary  ";
    out_.append(magic, sizeof magic);  // with its terminating zero
    out_ += '\x1a';
    out_ += '\0';
    put(version, 4);
  }

  // A child beginning closes its parent's property list, which fixes the parent's count and list
  // length. The zeroed placeholder holds the end offset, the property count and the property list
  // length, 12 bytes narrow or 24 wide. The name's length takes one byte.
  void begin(const char* name) override {
    if (!open_.empty()) {
      closeProperties(open_.back());
      open_.back().hasChildren = true;
    }
    Open node;
    node.headerAt = out_.size();
    out_.append(wide_ ? 24 : 12, '\0');
    size_t nameLength = std::strlen(name);
    out_ += static_cast<char>(nameLength);
    out_.append(name, nameLength);
    node.propertiesAt = out_.size();
    open_.push_back(node);
  }

  // A node with children, or with nothing at all, ends in a zeroed null record of 13 or 25 bytes
  // that closes its child list. A node holding only properties gets no null record. The end offset
  // patched in is the absolute position after that record.
  void end() override {
    Open node = open_.back();
    open_.pop_back();
    closeProperties(node);
    if (node.hasChildren || node.propertyCount == 0) writeNullRecord();
    patch(node.headerAt, out_.size());
  }

  // Signed values are stored as their two's complement bits, so -1 is written as ff ff ff ff.
  void integer(int32_t value) override { scalar('I', static_cast<uint32_t>(value), 4); }
  void id(int64_t value) override { scalar('L', static_cast<uint64_t>(value), 8); }
  void real(double value) override {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    scalar('D', bits, 8);
  }
  // The length goes in four bytes, and the string follows without a terminating zero.
  void text(const std::string& value) override {
    property('S');
    put(value.size(), 4);
    out_ += value;
  }
  void objectName(const std::string& name, const char* cls) override {
    text(name + std::string("\0\1", 2) + cls);
  }
  void reals(const std::vector<double>& values) override {
    array('d', values.data(), values.size(), sizeof(double));
  }
  void integers(const std::vector<int32_t>& values) override {
    array('i', values.data(), values.size(), sizeof(int32_t));
  }

  // The top-level end marker and the footer that FBX readers of other tools expect.
  const std::string& finish(uint32_t version) {
    writeNullRecord();
    static const unsigned char footerId[16] = {0xfa, 0xbc, 0xab, 0x09, 0xd0, 0xc8, 0xd4, 0x66,
                                               0xb1, 0x76, 0xfb, 0x83, 0x1c, 0xf7, 0x26, 0x7e};
    static const unsigned char footerMagic[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                                  0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};
    out_.append(reinterpret_cast<const char*>(footerId), 16);
    out_.append(4, '\0');
    out_.append((16 - out_.size() % 16) % 16, '\0');
    put(version, 4);
    out_.append(120, '\0');
    out_.append(reinterpret_cast<const char*>(footerMagic), 16);
    return out_;
  }

 private:
  struct Open {
    size_t headerAt = 0;
    size_t propertiesAt = 0;
    uint64_t propertyCount = 0;
    bool propertiesClosed = false;
    bool hasChildren = false;
  };

  void put(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xff);
  }
  void putAt(size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  }
  void property(char type) {
    ++open_.back().propertyCount;
    out_ += type;
  }
  void scalar(char type, uint64_t bits, int bytes) {
    property(type);
    put(bits, bytes);
  }
  // An array property is its type, then the element count, the encoding and the byte length of the
  // payload that follows. With compression on, 1000 doubles (8000 raw bytes) are deflated into a
  // buffer of compressBound's size. An empty array, or one where compress2 fails, is stored raw.
  void array(char type, const void* data, size_t count, size_t elementSize) {
    property(type);
    uLong rawSize = static_cast<uLong>(count * elementSize);
    std::string packed;
    uint32_t encoding = 0;
    if (compress_ && rawSize > 0) {
      uLongf packedSize = compressBound(rawSize);
      packed.resize(packedSize);
      if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                    static_cast<const Bytef*>(data), rawSize, Z_DEFAULT_COMPRESSION) == Z_OK) {
        packed.resize(packedSize);
        encoding = 1;
      }
    }
    if (encoding == 0) packed.assign(static_cast<const char*>(data), rawSize);
    put(count, 4);
    put(encoding, 4);
    put(packed.size(), 4);
    out_ += packed;
  }
  // This runs once per node, from a child's begin() or from end(), whichever comes first. Narrow
  // headers take the count at offset 4 and the list length at 8; wide headers take them at 8 and
  // 16.
  void closeProperties(Open& node) {
    if (node.propertiesClosed) return;
    node.propertiesClosed = true;
    int width = wide_ ? 8 : 4;
    putAt(node.headerAt + width, node.propertyCount, width);
    putAt(node.headerAt + 2 * width, out_.size() - node.propertiesAt, width);
  }
  void patch(size_t headerAt, size_t endOffset) { putAt(headerAt, endOffset, wide_ ? 8 : 4); }
  void writeNullRecord() { out_.append(wide_ ? 25 : 13, '\0'); }

  bool wide_;
  bool compress_;
  std::string out_;
  std::vector<Open> open_;
};

// ---- ASCII encoding ----

class AsciiSink : public NodeSink {
 public:
  AsciiSink() { out_ = "; FBX 7.4.0 project file\n; ----------------------------------------------------\n\n"; }

  // A node's first child opens a brace on the node's line. Each line is indented one tab per open
  // ancestor.
  void begin(const char* name) override {
    if (!open_.empty() && !open_.back().hasChildren) {
      out_ += " {\n";
      open_.back().hasChildren = true;
    }
    indent(open_.size());
    out_ += name;
    out_ += ": ";
    open_.push_back(Open());
  }
  // A node with only properties just ends its line. A node with children closes its brace on its
  // own line at the node's depth. A node with neither gets an empty brace pair, so its line is not
  // left as a bare name.
  void end() override {
    Open node = open_.back();
    open_.pop_back();
    if (node.hasChildren) {
      indent(open_.size());
      out_ += "}";
    } else if (node.propertyCount == 0) {
      out_ += " {\n";
      indent(open_.size());
      out_ += "}";
    }
    out_ += "\n";
  }
  void integer(int32_t value) override { number(value); }
  void id(int64_t value) override { number(value); }
  void real(double value) override { number(value); }
  void text(const std::string& value) override {
    separate();
    out_ += '"';
    for (char c : value) out_ += c == '"' ? std::string("&quot;") : std::string(1, c);
    out_ += '"';
  }
  void objectName(const std::string& name, const char* cls) override {
    text(std::string(cls) + "::" + name);
  }
  void reals(const std::vector<double>& values) override { list(values); }
  void integers(const std::vector<int32_t>& values) override { list(values); }

  const std::string& finish() { return out_; }

 private:
  struct Open {
    int propertyCount = 0;
    bool hasChildren = false;
  };

  void indent(size_t depth) { out_.append(depth, '\t'); }
  void separate() {
    if (open_.back().propertyCount++ > 0) out_ += ", ";
  }
  template <typename T>
  void appendNumber(T value) {
    // std::to_chars writes the shortest text that reads back as the same double, and 32 characters
    // hold any double or 64-bit integer.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
  }
  template <typename T>
  void number(T value) {
    separate();
    appendNumber(value);
  }
  // An array becomes a "*N {" opener, an "a:" line of comma-separated numbers and a closing brace.
  // For Vertices inside Objects and Geometry, open_ holds three entries, so the a: line gets three
  // tabs and the brace two. end() then finishes the line.
  template <typename T>
  void list(const std::vector<T>& values) {
    separate();
    out_ += "*" + std::to_string(values.size()) + " {\n";
    indent(open_.size());
    out_ += "a: ";
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ',';
      appendNumber(values[i]);
    }
    out_ += "\n";
    indent(open_.size() - 1);
    out_ += "} ";
  }

  std::string out_;
  std::vector<Open> open_;
};

// ---- the scene layout ----

void leaf(NodeSink& sink, const char* name, int32_t value) {
  sink.begin(name);
  sink.integer(value);
  sink.end();
}

void leaf(NodeSink& sink, const char* name, const std::string& value) {
  sink.begin(name);
  sink.text(value);
  sink.end();
}

// One entry of a Properties70 block: name, type, label, flags, then the values.
void property70(NodeSink& sink, const char* name, const char* type, const char* label,
                const char* flags, const std::vector<double>& values, bool integer = false) {
  // With integer set, each value is converted by truncation, which keeps the whole numbers passed
  // by the header exact.
  sink.begin("P");
  sink.text(name);
  sink.text(type);
  sink.text(label);
  sink.text(flags);
  for (double value : values) {
    if (integer) {
      sink.integer(static_cast<int32_t>(value));
    } else {
      sink.real(value);
    }
  }
  sink.end();
}

// The timestamp fields and the Creator are constants, so the header bytes depend only on the
// version.
void writeHeader(NodeSink& sink, uint32_t version) {
  sink.begin("FBXHeaderExtension");
  leaf(sink, "FBXHeaderVersion", 1003);
  leaf(sink, "FBXVersion", static_cast<int32_t>(version));
  sink.begin("CreationTimeStamp");
  leaf(sink, "Version", 1000);
  const char* fields[] = {"Year", "Month", "Day", "Hour", "Minute", "Second", "Millisecond"};
  const int32_t values[] = {2000, 1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) leaf(sink, fields[i], values[i]);
  sink.end();
  leaf(sink, "Creator", std::string("Velotrex FBX writer"));
  sink.end();

  // Z up, Y front, X right, centimetres: the axes the game's files are modelled in.
  sink.begin("GlobalSettings");
  leaf(sink, "Version", 1000);
  sink.begin("Properties70");
  property70(sink, "UpAxis", "int", "Integer", "", {2}, true);
  property70(sink, "UpAxisSign", "int", "Integer", "", {1}, true);
  property70(sink, "FrontAxis", "int", "Integer", "", {1}, true);
  property70(sink, "FrontAxisSign", "int", "Integer", "", {-1}, true);
  property70(sink, "CoordAxis", "int", "Integer", "", {0}, true);
  property70(sink, "CoordAxisSign", "int", "Integer", "", {1}, true);
  property70(sink, "UnitScaleFactor", "double", "Number", "", {1.0});
  sink.end();
  sink.end();
}

void writeDefinitions(NodeSink& sink, const std::vector<FbxMeshData>& meshes) {
  // The total is one GlobalSettings plus, for every node, a Model and either a Geometry or a
  // NodeAttribute. For example, 3 nodes of which 2 are meshes give type counts 1, 3, 2, 1 and a
  // total of 7. A type with no objects gets no ObjectType entry.
  int32_t meshCount = 0;
  for (const FbxMeshData& mesh : meshes) meshCount += mesh.isMesh ? 1 : 0;
  int32_t nodeCount = static_cast<int32_t>(meshes.size());
  const char* types[] = {"GlobalSettings", "Model", "Geometry", "NodeAttribute"};
  const int32_t counts[] = {1, nodeCount, meshCount, nodeCount - meshCount};
  sink.begin("Definitions");
  leaf(sink, "Version", 100);
  leaf(sink, "Count", 1 + 2 * nodeCount);
  for (int i = 0; i < 4; ++i) {
    if (counts[i] == 0) continue;
    sink.begin("ObjectType");
    sink.text(types[i]);
    leaf(sink, "Count", counts[i]);
    sink.end();
  }
  sink.end();
}

// Node i is object 100000 + 10 i + 1; its geometry or attribute is + 2.
int64_t modelId(size_t i) { return 100000 + 10 * static_cast<int64_t>(i) + 1; }
// Node 0 gets 100001 and its attribute 100002; node 3 gets 100031 and 100032. Steps of 10 keep the
// ids of different nodes apart.
int64_t attributeId(size_t i) { return modelId(i) + 1; }

// The element is written with index 0, the one that writeLayerEntry's TypedIndex 0 names.
// ByPolygonVertex with Direct means one value group per polygon corner, in corner order, with no
// index array.
void writeLayerElement(NodeSink& sink, const char* element, const char* name,
                       const char* arrayName, const std::vector<double>& values) {
  sink.begin(element);
  sink.integer(0);
  leaf(sink, "Version", 101);
  leaf(sink, "Name", std::string(name));
  leaf(sink, "MappingInformationType", std::string("ByPolygonVertex"));
  leaf(sink, "ReferenceInformationType", std::string("Direct"));
  sink.begin(arrayName);
  sink.reals(values);
  sink.end();
  sink.end();
}

void writeLayerEntry(NodeSink& sink, const char* type) {
  sink.begin("LayerElement");
  leaf(sink, "Type", std::string(type));
  leaf(sink, "TypedIndex", 0);
  sink.end();
}

void writeLayer(NodeSink& sink, const FbxMeshData& mesh) {
  // No Layer record is written when it would have nothing to name.
  if (mesh.normals.empty() && mesh.uvs.empty()) return;
  sink.begin("Layer");
  sink.integer(0);
  leaf(sink, "Version", 100);
  if (!mesh.normals.empty()) writeLayerEntry(sink, "LayerElementNormal");
  if (!mesh.uvs.empty()) writeLayerEntry(sink, "LayerElementUV");
  sink.end();
}

// PolygonVertexIndex is written as given, so the caller's indices must already end each polygon
// with a negative -(i + 1) entry, as the reader expects.
void writeGeometry(NodeSink& sink, const FbxMeshData& mesh, size_t i) {
  sink.begin("Geometry");
  sink.id(attributeId(i));
  sink.objectName(mesh.name, "Geometry");
  sink.text("Mesh");
  sink.begin("Vertices");
  sink.reals(mesh.controlPoints);
  sink.end();
  sink.begin("PolygonVertexIndex");
  sink.integers(mesh.polygonVertexIndex);
  sink.end();
  leaf(sink, "GeometryVersion", 124);
  if (!mesh.normals.empty()) {
    writeLayerElement(sink, "LayerElementNormal", "", "Normals", mesh.normals);
  }
  if (!mesh.uvs.empty()) writeLayerElement(sink, "LayerElementUV", "UVMap", "UV", mesh.uvs);
  writeLayer(sink, mesh);
  sink.end();
}

void writeNullAttribute(NodeSink& sink, const FbxMeshData& node, size_t i) {
  sink.begin("NodeAttribute");
  sink.id(attributeId(i));
  sink.objectName(node.name, "NodeAttribute");
  sink.text("Null");
  leaf(sink, "TypeFlags", std::string("Null"));
  sink.end();
}

void writeModel(NodeSink& sink, const FbxMeshData& node, size_t i) {
  sink.begin("Model");
  sink.id(modelId(i));
  sink.objectName(node.name, "Model");
  sink.text(node.isMesh ? "Mesh" : "Null");
  leaf(sink, "Version", 232);
  sink.begin("Properties70");
  const double* t = node.translation;
  // This gives four texts then three reals, seven properties in all, of which the reader takes the
  // last three as x, y and z.
  property70(sink, "Lcl Translation", "Lcl Translation", "", "A", {t[0], t[1], t[2]});
  sink.end();
  sink.end();
}

void writeConnection(NodeSink& sink, int64_t child, int64_t parent) {
  sink.begin("C");
  sink.text("OO");
  sink.id(child);
  sink.id(parent);
  sink.end();
}

// Each node's geometry or attribute is written before its model. Each model is then connected to
// the root and its attribute to the model, so every node gets exactly two connections.
void writeScene(NodeSink& sink, const std::vector<FbxMeshData>& meshes, uint32_t version) {
  writeHeader(sink, version);
  writeDefinitions(sink, meshes);
  sink.begin("Objects");
  for (size_t i = 0; i < meshes.size(); ++i) {
    if (meshes[i].isMesh) {
      writeGeometry(sink, meshes[i], i);
    } else {
      writeNullAttribute(sink, meshes[i], i);
    }
    writeModel(sink, meshes[i], i);
  }
  sink.end();
  sink.begin("Connections");
  for (size_t i = 0; i < meshes.size(); ++i) {
    writeConnection(sink, modelId(i), 0);  // 0: the scene's root node
    writeConnection(sink, attributeId(i), modelId(i));
  }
  sink.end();
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before checking means a failed flush of the last buffered bytes is reported as
  // failure.
  file.close();
  return !file.fail();
}

}  // namespace

bool writeFbxBinary(const std::string& path, const std::vector<FbxMeshData>& meshes,
                    uint32_t version, bool compress) {
  // Only 7.x layouts are produced; any other version returns false before the file is touched.
  if (version < 7000 || version > 7999) return false;
  BinarySink sink(version, compress);
  writeScene(sink, meshes, version);
  return writeFile(path, sink.finish(version));
}

bool writeFbxAscii(const std::string& path, const std::vector<FbxMeshData>& meshes) {
  AsciiSink sink;
  writeScene(sink, meshes, 7400);
  return writeFile(path, sink.finish());
}
