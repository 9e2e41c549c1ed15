// Hostile FBX files, each the smallest of its kind, replayed through the two entry points
// the fuzzer drives: the kit's initialize and import, and the game's importFbxMesh. Each
// must fail as an unreadable file does (import false, the model left empty), within a
// bounded amount of heap, and an allocation failure inside a decode job must surface as
// a failed import rather than as success or an escaped exception.
//
// This program replaces the global operator new to watch the heap: it records the peak
// of live bytes and can make one allocation size fail on purpose.
#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "models/model_load.h"
#include "tests/fbx/fbx_test_support.h"

// ---- heap probe ----

namespace {

std::atomic<size_t> failingSize{0};  // allocations of exactly this size throw; 0: none
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* allocate(size_t size) {
  if (size != 0 && size == failingSize.load(std::memory_order_relaxed)) throw std::bad_alloc();
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  long long live = liveBytes += static_cast<long long>(malloc_usable_size(block));
  long long peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return block;
}

void release(void* block) noexcept {
  if (!block) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

// Every unaligned form, so that each block is freed by the family that allocated it.
void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace {

// ---- a binary FBX 7400 file built record by record ----

struct Record {
  explicit Record(std::string recordName) : name(std::move(recordName)) {}

  std::string name;
  std::string properties;  // encoded, each with its type code
  uint32_t propertyCount = 0;
  std::vector<Record> children;

  Record& add(char type, const void* value, size_t size) {
    properties += type;
    properties.append(static_cast<const char*>(value), size);
    ++propertyCount;
    return *this;
  }
  Record& integer(int32_t value) { return add('I', &value, 4); }
  Record& id(int64_t value) { return add('L', &value, 8); }
  Record& text(const std::string& value) {
    uint32_t size = static_cast<uint32_t>(value.size());
    add('S', &size, 4).properties += value;
    return *this;
  }
  // An array property: the element count, the encoding (1: deflated) and the payload.
  Record& array(char type, uint32_t count, const std::string& payload, bool deflated) {
    uint32_t header[3] = {count, deflated ? 1u : 0u, static_cast<uint32_t>(payload.size())};
    add(type, header, sizeof header).properties += payload;
    return *this;
  }
  Record& child(Record record) {
    children.push_back(std::move(record));
    return *this;
  }
};

void append32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

void encode(const Record& record, std::string& out) {
  const size_t start = out.size();
  out.append(12, '\0');
  out += static_cast<char>(record.name.size());
  out += record.name;
  out += record.properties;
  for (const Record& c : record.children) encode(c, out);
  if (!record.children.empty()) out.append(13, '\0');
  const uint32_t fields[3] = {static_cast<uint32_t>(out.size()), record.propertyCount,
                              static_cast<uint32_t>(record.properties.size())};
  std::memcpy(&out[start], fields, sizeof fields);
}

const char kFooter[] = "\xf8\x5a\x8c\x6a\xde\xf5\xd9\x7e\xec\xe9\x0c\xe3\x75\x8f\x29\x0b";

std::string fileHeader() {
  std::string out("Kaydara FBX Binary  \0\x1a\0", 23);
  append32(out, 7400);
  return out;
}

std::vector<char> binaryFile(const std::vector<Record>& top) {
  std::string out = fileHeader();
  for (const Record& record : top) encode(record, out);
  out.append(13, '\0');
  out.append(kFooter, 16);
  return std::vector<char>(out.begin(), out.end());
}

// `count` zero doubles, deflated in slices so that no buffer of the whole size is needed.
std::string deflatedZeros(uint64_t count) {
  z_stream stream{};
  EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
  std::vector<unsigned char> zeros(1 << 20, 0), out(1 << 16);
  std::string result;
  uint64_t left = count * 8;
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH || stream.avail_out == 0) {
    if (stream.avail_in == 0 && flush != Z_FINISH) {
      uint64_t slice = std::min<uint64_t>(left, zeros.size());
      left -= slice;
      stream.next_in = zeros.data();
      stream.avail_in = static_cast<uInt>(slice);
      if (left == 0) flush = Z_FINISH;
    }
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, flush);
    result.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
  }
  deflateEnd(&stream);
  return result;
}

std::string rawDoubles(uint64_t count) { return std::string(count * 8, '\0'); }

std::string rawIntegers(const std::vector<int32_t>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}

const int64_t kGeometryId = 100;

// A mesh geometry: `points` control points at the origin (deflated or raw), one triangle,
// and `uvs` UV entries when asked for.
Record geometry(uint32_t points, bool deflated, uint32_t uvs = 0) {
  Record mesh{"Geometry"};
  mesh.id(kGeometryId).text(std::string("Shape\0\1Geometry", 15)).text("Mesh");
  mesh.child(Record{"Vertices"}.array('d', 3 * points,
                                      deflated ? deflatedZeros(3 * uint64_t(points)) : rawDoubles(3 * uint64_t(points)),
                                      deflated));
  mesh.child(Record{"PolygonVertexIndex"}.array('i', 3, rawIntegers({0, 1, -3}), false));
  if (uvs) {
    Record layer{"LayerElementUV"};
    layer.integer(0).child(Record{"UV"}.array('d', 2 * uvs, rawDoubles(2 * uint64_t(uvs)), false));
    mesh.child(std::move(layer));
  }
  return mesh;
}

// The geometry under `models` root models; ids from 1000 on.
std::vector<char> sceneFile(Record mesh, int models) {
  Record objects{"Objects"};
  Record connections{"Connections"};
  objects.child(std::move(mesh));
  for (int i = 0; i < models; ++i) {
    objects.child(Record{"Model"}.id(1000 + i).text(std::string("Node\0\1Model", 11)).text("Mesh"));
    connections.child(Record{"C"}.text("OO").id(kGeometryId).id(1000 + i));
    connections.child(Record{"C"}.text("OO").id(1000 + i).id(0));
  }
  return binaryFile({objects, connections});
}

// ---- replay through the fuzzer's entry points ----

// Far above what the accepted cases here hold (a few MB) and far below what the faults
// took (hundreds of MB and more).
const long long kHeapBound = 128ll << 20;

struct Replay {
  bool imported = false;       // the kit's import
  Model model;                 // importFbxMesh's result
  long long peakBytes = 0;     // live heap growth during both
};

Replay replay(const std::vector<char>& bytes, size_t failAt = 0) {
  const char path[] = "hostile_scratch.fbx";
  writeBytes(path, bytes);
  static KFbxSdkManager* manager = KFbxSdkManager::create();
  Replay result;
  const long long before = liveBytes.load();
  peakBytes = before;
  failingSize = failAt;
  result.imported = importFile(path).imported;
  std::streambuf* saved = std::cout.rdbuf(nullptr);  // no loading report
  importFbxMesh(&result.model, manager, path, false, false, nullptr, nullptr);
  std::cout.rdbuf(saved);
  std::cout.clear();
  failingSize = 0;
  result.peakBytes = peakBytes.load() - before;
  return result;
}

void expectRefused(const Replay& r) {
  EXPECT_FALSE(r.imported);
  EXPECT_EQ(r.model.name, "");
  EXPECT_EQ(r.model.controlPointCount, 0);
  EXPECT_EQ(r.model.indexCount, 0);
  EXPECT_LT(r.peakBytes, kHeapBound);
}

// A record whose end offset lies inside its own 13-byte header.
TEST(FbxHostile, RecordEndingInsideItsOwnHeader) {
  struct Case {
    const char* name;
    uint32_t propertyCount;
    uint32_t propertyBytes;
    std::string after;  // bytes past the record header
  };
  const std::string farString("S\xff\xff\xff\x7f", 5);
  const Case cases[] = {
      {"property read past the buffer", 1, 0xffffffffu, ""},
      {"string length leaps the buffer", 2, 0xffffffffu, farString},
      {"property list reserved from the claim", 0x7fffffffu, 0xffffffffu, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = fileHeader();
    append32(bytes, 28);  // one byte into the header that starts at 27
    append32(bytes, c.propertyCount);
    append32(bytes, c.propertyBytes);
    bytes += '\0';
    bytes += c.after;
    expectRefused(replay(std::vector<char>(bytes.begin(), bytes.end())));
  }
}

TEST(FbxHostile, OneGeometryUnderManyModelsHasAnOverallLimit) {
  // 15 MB of control points from a 15 KB stream: fine once, not a hundred times.
  const uint32_t points = 625000;
  Replay once = replay(sceneFile(geometry(points, true), 1));
  EXPECT_TRUE(once.imported);
  EXPECT_EQ(once.model.controlPointCount, int(points));
  expectRefused(replay(sceneFile(geometry(points, true), 100)));
}

TEST(FbxHostile, AllocationFailureInADecodeJobFailsTheImport) {
  // Enough numbers for the parallel decode; the two sizes name the vertex array (decoded
  // by the calling thread) and the UV array (decoded by a worker).
  const uint32_t points = 100000, uvs = 150001;
  const std::vector<char> file = sceneFile(geometry(points, false, uvs), 1);
  Replay good = replay(file);
  ASSERT_TRUE(good.imported);
  ASSERT_EQ(good.model.texCoordCount, int(uvs));
  const size_t jobs[] = {3 * points * sizeof(double), 2 * uvs * sizeof(double)};
  for (size_t size : jobs) {
    SCOPED_TRACE(size);
    Replay failed;
    EXPECT_NO_THROW(failed = replay(file, size));
    expectRefused(failed);
  }
}

TEST(FbxHostile, DecompressionBombsAndHugeClaims) {
  // A valid stream of 100 MB of zeros (ratio 1000:1).
  expectRefused(replay(sceneFile(geometry(4200000, true), 1)));
  // 256 KB of noise claiming 256 MB: refused before anything is allocated.
  std::string noise(256 << 10, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 2654435761u >> 13);
  Record mesh = geometry(1, false);
  mesh.children[0] = Record{"Vertices"}.array('d', 3 * 11184810, noise, true);
  expectRefused(replay(sceneFile(mesh, 1)));
}

}  // namespace
