// The memory streams of track cooking, and cooked meshes read back from them whole,
// cut short or damaged.
#include <cstring>
#include <vector>

#include "physics/memory_stream.h"
#include "tests/physics/engine_support.h"

namespace {

// The expected growth rule: when a write would pass the capacity, the new capacity is the needed
// length plus 4096, so the writes that follow a growth can reuse the same block.
TEST(MemoryWriteBuffer, GrowsToTheNeededLengthPlus4096) {
  MemoryWriteBuffer buffer;
  EXPECT_EQ(buffer.length, 0u);
  EXPECT_EQ(buffer.capacity, 0u);
  EXPECT_EQ(buffer.data, nullptr);
  std::vector<uint8_t> bytes(10000);
  // Each byte is i * 7 cut to eight bits (byte 40 holds 280 - 256 = 24), so bytes copied to the
  // wrong place show up in the memcmp below.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);

  buffer.putBytes(bytes.data(), 100);
  // From empty, 100 bytes need a capacity of 100 + 4096 = 4196.
  EXPECT_EQ(buffer.capacity, 100u + 4096u);
  const uint8_t* block = buffer.data;
  // After this write, 100 + 4096 = 4196 bytes exactly equal the capacity, so the buffer must not
  // grow and the data pointer must stay the same.
  buffer.putBytes(bytes.data() + 100, 4096);  // exactly fills the block
  EXPECT_EQ(buffer.capacity, 4196u);
  EXPECT_EQ(buffer.data, block);
  // The new length 4197 passes 4196, so the capacity becomes 4197 + 4096 = 8293, and the memcmp
  // checks that the earlier bytes were carried into the new block.
  buffer.putByte(bytes[4196]);  // one past: a new block of the new length + 4096
  EXPECT_EQ(buffer.length, 4197u);
  EXPECT_EQ(buffer.capacity, 4197u + 4096u);
  EXPECT_EQ(std::memcmp(buffer.data, bytes.data(), 4197), 0);

  const uint8_t one = 1;
  // The length is checked, not the capacity: the refused write must leave the 4197 bytes already
  // stored as they are.
  buffer.putBytes(&one, 0xFFFFFFFFu);  // would pass 4 GB: dropped, nothing read or stored
  EXPECT_EQ(buffer.length, 4197u);

  // Reads on a write buffer are expected to give zero and to leave its length alone.
  EXPECT_EQ(buffer.getByte(), 0);
  EXPECT_EQ(buffer.getDword(), 0u);
  EXPECT_EQ(buffer.getDouble(), 0.0);
  EXPECT_EQ(buffer.length, 4197u);
}

// Each put returns the buffer so the calls chain; reading back in the same order checks that every
// width lines up, 1 + 2 + 4 + 4 + 8 + 5 = 24 bytes in all.
TEST(MemoryStreams, EveryValueRoundTrips) {
  MemoryWriteBuffer out;
  const uint8_t raw[5] = {1, 2, 3, 4, 5};
  out.putByte(0xAB).putWord(0xBEEF).putDword(0xDEADBEEFu).putFloat(-1.25e-3f)
      .putDouble(3.141592653589793).putBytes(raw, 5);
  MemoryReadBuffer in(out.data, out.length);
  EXPECT_EQ(in.getByte(), 0xAB);
  EXPECT_EQ(in.getWord(), 0xBEEF);
  EXPECT_EQ(in.getDword(), 0xDEADBEEFu);
  EXPECT_EQ(in.getFloat(), -1.25e-3f);
  EXPECT_EQ(in.getDouble(), 3.141592653589793);
  uint8_t back[5] = {};
  in.getBytes(back, 5);
  EXPECT_EQ(std::memcmp(back, raw, 5), 0);
  EXPECT_FALSE(in.bad);
  in.putDword(7);  // changes nothing
  // Only the reads move the cursor, so after exactly 24 bytes have been read it sits at the end.
  EXPECT_EQ(in.cursor, in.end);
}

TEST(MemoryReadBuffer, ReadingPastTheEndYieldsZerosAndMarksItBad) {
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  MemoryReadBuffer in(bytes, 6);
  EXPECT_EQ(in.getDword(), 0x04030201u);
  // A four-byte read needs all four bytes; with two left it yields 0, moves the cursor to the end
  // and sets bad instead of using a partial value.
  EXPECT_EQ(in.getDword(), 0u);  // only two bytes left: none of them is used
  EXPECT_TRUE(in.bad);
  EXPECT_EQ(in.cursor, in.end);
  // Once the stream is at its end every read gives zero, and getBytes overwrites the 9s with zeros
  // rather than leaving them.
  EXPECT_EQ(in.getByte(), 0);
  uint8_t tail[3] = {9, 9, 9};
  in.getBytes(tail, 3);
  EXPECT_EQ(tail[0] | tail[1] | tail[2], 0);

  MemoryReadBuffer empty(nullptr, 0);  // what a failed cooking leaves
  EXPECT_EQ(empty.getFloat(), 0.0f);
  EXPECT_TRUE(empty.bad);
}

// Every test starts from a freshly cooked 3 x 3 grid: 4 x 4 = 16 points and 3 * 3 * 2 = 18
// triangles, the counts ReadsBackWhole checks.
class CookedMesh : public enginetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    enginetest::FlatGrid grid(0, 0, 0, 3, 1.0f);
    ASSERT_TRUE(NxCookTriangleMesh(grid.desc(), cooked_));
  }
  // The SDK parses the bytes through a read buffer; a null result means it refused them.
  NxTriangleMesh* readBack(const uint8_t* bytes, uint32_t length) {
    MemoryReadBuffer in(bytes, length);
    return sdk->createTriangleMesh(in);
  }
  MemoryWriteBuffer cooked_;
};

TEST_F(CookedMesh, ReadsBackWhole) {
  NxTriangleMesh* mesh = readBack(cooked_.data, cooked_.length);
  ASSERT_NE(mesh, nullptr);
  NxTriangleMeshDesc desc;
  mesh->saveToDesc(desc);
  EXPECT_EQ(desc.numVertices, 16u);
  EXPECT_EQ(desc.numTriangles, 18u);
  EXPECT_EQ(desc.pointStrideBytes, 12u);
  EXPECT_EQ(desc.heightFieldVerticalAxis, NX_NOT_HEIGHTFIELD);
  EXPECT_FLOAT_EQ(desc.convexEdgeThreshold, 0.001f);
}

// Every prefix shorter than the whole stream, and every one-bit change (0x10 flips bit 4) at each
// byte, must be refused.
TEST_F(CookedMesh, EveryCutOrDamagedStreamYieldsNoMesh) {
  const std::vector<uint8_t> whole(cooked_.data, cooked_.data + cooked_.length);
  for (uint32_t length = 0; length < whole.size(); ++length)
    EXPECT_EQ(readBack(whole.data(), length), nullptr) << "cut at " << length;
  for (size_t at = 0; at < whole.size(); ++at) {
    std::vector<uint8_t> damaged = whole;
    damaged[at] ^= 0x10;
    EXPECT_EQ(readBack(damaged.data(), uint32_t(damaged.size())), nullptr) << "byte " << at;
  }
}

// With one cell the grid has 4 points and 2 triangles, so the indices run from 0 to 3.
TEST_F(CookedMesh, InvalidDescriptionsCookNothing) {
  enginetest::FlatGrid grid(0, 0, 0, 1, 1.0f);
  struct Case {
    const char* what;
    void (*spoil)(NxTriangleMeshDesc&, enginetest::FlatGrid&);
  };
  const Case cases[] = {
      {"no triangles", [](NxTriangleMeshDesc& d, enginetest::FlatGrid&) { d.numTriangles = 0; }},
      {"no points", [](NxTriangleMeshDesc& d, enginetest::FlatGrid&) { d.points = nullptr; }},
      {"more triangles than the tree can index",
       [](NxTriangleMeshDesc& d, enginetest::FlatGrid&) { d.numTriangles = (1u << 21) + 1; }},
      {"index out of range",
       [](NxTriangleMeshDesc&, enginetest::FlatGrid& g) { g.triangles[4] = 4; }},
      {"point stride too small",
       [](NxTriangleMeshDesc& d, enginetest::FlatGrid&) { d.pointStrideBytes = 8; }},
      {"point not finite",
       [](NxTriangleMeshDesc&, enginetest::FlatGrid& g) { g.points[1] = std::nanf(""); }},
      {"point beyond the tree's reach",
       [](NxTriangleMeshDesc&, enginetest::FlatGrid& g) { g.points[1] = 3.0e7f; }},
  };
  for (const Case& c : cases) {
    // Each case spoils its own copy, so the spoils never add up, and desc is taken from that copy
    // so its array changes reach what is cooked.
    enginetest::FlatGrid spoilt = grid;
    NxTriangleMeshDesc desc = spoilt.desc();
    c.spoil(desc, spoilt);
    MemoryWriteBuffer out;
    EXPECT_FALSE(NxCookTriangleMesh(desc, out)) << c.what;
    // A refused cook must also write nothing to the stream.
    EXPECT_EQ(out.length, 0u) << c.what;
  }
}

// Indices of 16 bits take a triangle stride of 3 * 2 = 6 bytes; flipping the normals turns {0, 2,
// 1} back into {0, 1, 2}, and the saved mesh is expected to hold 32-bit indices without either
// flag.
TEST_F(CookedMesh, SixteenBitAndFlippedTrianglesCookTheSameSurface) {
  const float points[] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
  const uint16_t shortIndices[] = {0, 2, 1};  // wound the other way round
  NxTriangleMeshDesc desc;
  desc.numVertices = 3;
  desc.numTriangles = 1;
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 6;
  desc.points = points;
  desc.triangles = shortIndices;
  desc.flags = NX_MF_16_BIT_INDICES | NX_MF_FLIPNORMALS;
  MemoryWriteBuffer out;
  ASSERT_TRUE(NxCookTriangleMesh(desc, out));
  NxTriangleMesh* mesh = readBack(out.data, out.length);
  ASSERT_NE(mesh, nullptr);
  NxTriangleMeshDesc saved;
  mesh->saveToDesc(saved);
  const auto* t = static_cast<const uint32_t*>(saved.triangles);
  EXPECT_EQ(t[0], 0u);
  EXPECT_EQ(t[1], 1u);
  EXPECT_EQ(t[2], 2u);
  EXPECT_EQ(saved.flags & (NX_MF_16_BIT_INDICES | NX_MF_FLIPNORMALS), 0u);
}

}  // namespace
