// Truncated, corrupted and hostile files: initialize or import fails, nothing crashes,
// nothing is read out of bounds (this suite also runs under AddressSanitizer and
// UndefinedBehaviorSanitizer), and a scene that does import is safe to walk.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/fbx/fbx_test_support.h"

namespace {

// Every importBytes call overwrites this one file, so the cases run one after another.
const char kScratch[] = "robustness_scratch.fbx";

// Writes the bytes to the scratch path and imports them from there, since importFile takes a path.
Imported importBytes(const std::vector<char>& bytes) {
  writeBytes(kScratch, bytes);
  return importFile(kScratch);
}

// What the model loader does with a scene: every index it hands out must hold.
void walkScene(Imported& file) {
  // For each mesh child, every corner must name a control point before it is used to read one, and
  // the ASSERTs end the walk at the first bad index. Normal lookups use j / 3 and j % 3 for every
  // point, which may name polygons or corners that do not exist, and those calls must return
  // false.
  for (int i = 0; i < file.root()->getChildCount(); ++i) {
    KFbxMesh* mesh = file.root()->getChild(i)->getMesh();
    if (!mesh) continue;
    const int points = mesh->getControlPointsCount();
    double sum = 0;
    for (int j = 0; j < mesh->getPolygonVertexCount(); ++j) {
      int point = mesh->getPolygonVertices()[j];
      ASSERT_GE(point, 0);
      ASSERT_LT(point, points);
      sum += mesh->getControlPoints()[3 * point + 2];
    }
    for (int j = 0; j < points; ++j) {
      KFbxVector4 normal;
      if (mesh->getPolygonVertexNormal(j / 3, j % 3, normal)) sum += normal[0];
    }
    const int uvs = mesh->getTextureUVCount(KFbxLayer::eDIFFUSE_TEXTURES);
    for (int j = 0; j < uvs; ++j) sum += mesh->getTextureUV(KFbxLayer::eDIFFUSE_TEXTURES)[2 * j + 1];
    (void)sum;
  }
}

struct Sample {
  std::string name;
  std::vector<char> bytes;
};

// The fixtures of other tools and the writer's own encodings.
const std::vector<Sample>& samples() {
  // Built once on first use: every fixture of other tools plus two files from the writer, a
  // compressed binary 7500 one and an ASCII one, each holding the quad-and-triangle mesh.
  static const std::vector<Sample> all = [] {
    std::vector<Sample> list;
    for (const std::string& name : fixtureNames()) list.push_back({name, readBytes(fixturePath(name))});
    FbxMeshData mesh = quadAndTriangle("Shape");
    writeFbxBinary("robustness_7500.fbx", {mesh}, 7500, true);
    writeFbxAscii("robustness_ascii.fbx", {mesh});
    list.push_back({"writer 7500", readBytes("robustness_7500.fbx")});
    list.push_back({"writer ascii", readBytes("robustness_ascii.fbx")});
    return list;
  }();
  return all;
}

// Binary files start with 18 bytes of magic; anything else is treated as ASCII.
bool isBinary(const std::vector<char>& bytes) {
  return bytes.size() > 18 && std::memcmp(bytes.data(), "Kaydara FBX Binary", 18) == 0;
}

TEST(FbxRobustness, EveryTruncationFails) {
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    ASSERT_FALSE(sample.bytes.empty());
    // The untouched sample must import, so each failure below comes from the cut.
    ASSERT_TRUE(importBytes(sample.bytes).imported);
    // An ASCII file's content ends at its last closing brace; only blanks follow it.
    size_t complete = sample.bytes.size();
    if (!isBinary(sample.bytes)) {
      complete = std::string(sample.bytes.begin(), sample.bytes.end()).rfind('}') + 1;
    }
    // Tries every length below 600, then every 13th (0 to 599, then 600, 613, 626 and so on); a
    // cut at complete itself is never tried.
    for (size_t length = 0; length < complete; length += length < 600 ? 1 : 13) {
      std::vector<char> cut(sample.bytes.begin(), sample.bytes.begin() + length);
      Imported file = importBytes(cut);
      ASSERT_FALSE(file.imported) << "cut at " << length;
    }
    // The 13-byte stride can skip the tail, so each of the last 40 lengths before complete is cut
    // too.
    for (size_t back = 1; back <= 40 && back <= complete; ++back) {
      std::vector<char> cut(sample.bytes.begin(), sample.bytes.begin() + (complete - back));
      ASSERT_FALSE(importBytes(cut).imported) << "cut " << back << " before the end";
    }
  }
}

// Inverts each of the first 1024 bytes and every 7th byte after them, then runs 300 rounds of one
// to four random single-bit flips. The fixed seed gives the same rounds on every run, and any file
// that still imports must pass walkScene.
TEST(FbxRobustness, FlippedBytesNeverYieldAnUnsafeScene) {
  std::mt19937 random(20240607);
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    const size_t size = sample.bytes.size();
    for (size_t at = 0; at < size; at += at < 1024 ? 1 : 7) {
      std::vector<char> bytes = sample.bytes;
      bytes[at] = static_cast<char>(~bytes[at]);
      Imported file = importBytes(bytes);
      if (file.imported) walkScene(file);
      // walkScene's ASSERTs return only from walkScene, so the fatal failure is checked here to
      // stop at the first bad byte.
      ASSERT_FALSE(testing::Test::HasFatalFailure()) << "flipped byte " << at;
    }
    for (int round = 0; round < 300; ++round) {
      std::vector<char> bytes = sample.bytes;
      for (int flips = 1 + round % 4; flips > 0; --flips) {
        bytes[random() % size] ^= static_cast<char>(1 << (random() % 8));
      }
      Imported file = importBytes(bytes);
      if (file.imported) walkScene(file);
      ASSERT_FALSE(testing::Test::HasFatalFailure()) << "round " << round;
    }
  }
}

// ---- hand-made hostile binary files, made by patching a writer file ----

void put32(std::vector<char>& bytes, size_t at, uint32_t value) {
  // memcpy writes the value at any offset, aligned or not.
  std::memcpy(&bytes[at], &value, 4);
}

// Offsets into a writer file. record is where the 12-byte header of end offset, property count and
// property bytes begins. array is the type byte, followed by the count at +1, the encoding at +5,
// the payload length at +9 and the payload at +13.
struct Patched {
  std::vector<char> bytes;
  size_t record;  // the Vertices record's header
  size_t array;   // its array property's type byte
};

// The name follows a length byte of 8, so the record header starts 12 bytes before that byte and
// the array's type byte comes 9 bytes after it.
Patched verticesFile(bool compress) {
  writeFbxBinary("robustness_base.fbx", {quadAndTriangle("Shape")}, 7400, compress);
  Patched file{readBytes("robustness_base.fbx"), 0, 0};
  std::string text(file.bytes.begin(), file.bytes.end());
  size_t name = text.find("\x08Vertices");
  file.record = name - 12;
  file.array = name + 9;
  return file;
}

// A file whose records nest `depth` deep, each named "A", closed properly.
std::vector<char> nestedFile(int depth) {
  // Each opening header is 14 bytes (12 of fields, a length byte and 'A'), and every record but
  // the innermost closes with a 13-byte null record. For depth 2, end = 27 + 28 + 13 = 68: the
  // outer record ends at 68 and the inner one at 55. The outer record's null record fills 55 to
  // 67, and the top-level one fills 68 to 80, before the footer.
  std::vector<char> bytes(27, 0);
  std::memcpy(bytes.data(), "Kaydara FBX Binary  \0\x1a\0", 23);
  put32(bytes, 23, 7400);
  const size_t start = 27;
  const size_t end = start + 14 * depth + 13 * (depth - 1);
  for (int i = 0; i < depth; ++i) {
    size_t at = bytes.size();
    bytes.resize(at + 14, 0);
    put32(bytes, at, static_cast<uint32_t>(end - 13 * i));
    bytes[at + 12] = 1;
    bytes[at + 13] = 'A';
  }
  bytes.resize(end + 13, 0);  // the inner null records and the top-level one
  const unsigned char magic[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                   0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};
  bytes.insert(bytes.end(), magic, magic + 16);
  return bytes;
}

// Each case starts from a fresh writer file that must import, patches the file header or the
// Vertices record, and must then fail import. The version 7500 claims record headers with wider
// fields than this 7400 file holds. Counts of 18 and 12 bracket the 15 doubles of the five control
// points.
TEST(FbxRobustness, HostileBinaryFilesFailCleanly) {
  struct Case {
    const char* name;
    bool compress;
    void (*patch)(Patched&);
  };
  const Case cases[] = {
      {"wrong magic", true, [](Patched& f) { f.bytes[0] = 'X'; }},
      {"unknown version", true, [](Patched& f) { put32(f.bytes, 23, 9000); }},
      {"wide headers claimed", true, [](Patched& f) { put32(f.bytes, 23, 7500); }},
      {"record end past the file", true, [](Patched& f) { put32(f.bytes, f.record, uint32_t(f.bytes.size() + 100)); }},
      {"record end before its start", true, [](Patched& f) { put32(f.bytes, f.record, 5); }},
      {"absurd property count", true, [](Patched& f) { put32(f.bytes, f.record + 4, 0xffffffffu); }},
      {"property bytes past the end", true, [](Patched& f) { put32(f.bytes, f.record + 8, 0xffffff00u); }},
      {"unknown property type", true, [](Patched& f) { f.bytes[f.array] = 'Z'; }},
      {"absurd array count", true, [](Patched& f) { put32(f.bytes, f.array + 1, 0x7fffffffu); }},
      {"array longer than its stream", true, [](Patched& f) { put32(f.bytes, f.array + 1, 18); }},
      {"array shorter than its stream", true, [](Patched& f) { put32(f.bytes, f.array + 1, 12); }},
      {"corrupt deflate stream", true, [](Patched& f) { std::memset(&f.bytes[f.array + 13], 0xaa, 6); }},
      {"unknown encoding", true, [](Patched& f) { put32(f.bytes, f.array + 5, 7); }},
      {"raw array with a wrong count", false, [](Patched& f) { put32(f.bytes, f.array + 1, 16); }},
      {"raw array claiming compression", false, [](Patched& f) { put32(f.bytes, f.array + 5, 1); }},
      {"array data past the record", false, [](Patched& f) { put32(f.bytes, f.array + 9, 0x7fffffffu); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Patched file = verticesFile(c.compress);
    ASSERT_TRUE(importBytes(file.bytes).imported);
    c.patch(file);
    EXPECT_FALSE(importBytes(file.bytes).imported);
  }
  // Nesting 8 deep initializes, but 5000 levels must be refused already at initialize.
  EXPECT_TRUE(importBytes(nestedFile(8)).initialized);
  EXPECT_FALSE(importBytes(nestedFile(5000)).initialized);
}

TEST(FbxRobustness, HostileAsciiFilesFailCleanly) {
  const std::string header = "FBXHeaderExtension: {\n FBXVersion: 7400\n}\n";
  const std::string body = "Objects: {\n}\nConnections: {\n}\n";
  std::string deep = header;
  // 100000 nested elements that all close, which must still be refused.
  for (int i = 0; i < 100000; ++i) deep += "A: {";
  for (int i = 0; i < 100000; ++i) deep += "}";

  writeFbxAscii("robustness_base.fbx", {quadAndTriangle("Shape")});
  std::vector<char> good = readBytes("robustness_base.fbx");
  std::string fraction(good.begin(), good.end());
  // Both edits replace the 11 characters of the writer's first 0,1,2,-4 corner list, giving a
  // non-integer index and an index beyond 32 bits.
  fraction.replace(fraction.find("a: 0,1,2,-4"), 11, "a: 0,1.5,2,-4");
  std::string huge(good.begin(), good.end());
  huge.replace(huge.find("a: 0,1,2,-4"), 11, "a: 0,99999999999,2,-4");

  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"no header", body},
      {"unknown version", "FBXHeaderExtension: {\n FBXVersion: 9000\n}\n" + body},
      {"string never closes", header + "Objects: {\n A: \"open\n}\n"},
      {"unmatched closing brace", header + body + "}\n"},
      {"unclosed element", header + "Objects: {\n"},
      {"nesting too deep", deep},
      {"no connections", header + "Objects: {\n}\n"},
      {"fractional index", fraction},
      {"index beyond 32 bits", huge},
      {"binary noise", std::string("\x01\xff:{\"\0\x7f", 7)},
  };
  // The unedited file imports and a header-only file initializes, so each failure below comes from
  // what that case changes or leaves out.
  ASSERT_TRUE(importBytes(good).imported);
  ASSERT_TRUE(importBytes(std::vector<char>(header.begin(), header.end())).initialized);
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(importBytes(std::vector<char>(text.begin(), text.end())).imported);
  }
}

}  // namespace
