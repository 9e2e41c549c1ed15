// Binary FBX: a 27-byte header, nested records (end offset, property count, property
// bytes, name, properties, nested records closed by a null record), a null record that
// ends the top level, and a footer that ends with a fixed 16-byte magic. Record header
// fields are 32-bit before version 7500 and 64-bit from it. Every length is checked
// against the bytes that are actually there before anything is read or allocated.
#include <cstring>

#include "platform/fbx/fbx_document.h"

namespace fbx {
namespace {

const char kMagic[21] = "Kaydara FBX Binary  ";  // with its terminating zero
const size_t kHeaderSize = 27;
const unsigned char kFooterMagic[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                        0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};
// Real files nest five or six levels; the cap keeps a hostile file from exhausting the stack.
const int kMaxDepth = 64;
// Deflate cannot expand data by more than about 1032:1, so a claimed array size beyond
// that is a lie; the absolute cap keeps the element count inside an int.
const uint64_t kMaxInflateRatio = 1032;
const uint64_t kMaxArrayBytes = 0x7fffffff;

struct Reader {
  const unsigned char* data;
  uint64_t size;
  bool wide;  // 64-bit record header fields
  std::string& error;

  uint64_t u32(uint64_t at) const {
    return uint64_t(data[at]) | uint64_t(data[at + 1]) << 8 | uint64_t(data[at + 2]) << 16 |
           uint64_t(data[at + 3]) << 24;
  }
  uint64_t field(uint64_t at) const { return wide ? u32(at) | u32(at + 4) << 32 : u32(at); }
  int fieldSize() const { return wide ? 8 : 4; }

  bool fail(const char* what, uint64_t at) const {
    error = std::string(what) + " at byte " + std::to_string(at);
    return false;
  }
};

uint64_t scalarSize(char type) {
  switch (type) {
    case 'C': return 1;
    case 'Y': return 2;
    case 'I': case 'F': return 4;
    case 'D': case 'L': return 8;
    default: return 0;
  }
}

uint64_t arrayElementSize(char type) {
  switch (type) {
    case 'b': return 1;
    case 'i': case 'f': return 4;
    case 'd': case 'l': return 8;
    default: return 0;
  }
}

bool readArrayProperty(const Reader& r, uint64_t& at, uint64_t end, Property& p) {
  if (end - at < 12) return r.fail("array header past its record", at);
  p.count = static_cast<uint32_t>(r.u32(at));
  uint64_t encoding = r.u32(at + 4);
  p.size = r.u32(at + 8);
  at += 12;
  if (p.size > end - at) return r.fail("array data past its record", at);
  uint64_t bytes = uint64_t(p.count) * arrayElementSize(p.type);
  if (encoding == 0) {
    if (bytes != p.size) return r.fail("raw array length does not match its count", at);
  } else if (encoding == 1) {
    if (bytes > kMaxArrayBytes || bytes > p.size * kMaxInflateRatio) {
      return r.fail("deflated array claims more data than it can hold", at);
    }
  } else {
    return r.fail("unknown array encoding", at);
  }
  p.encoding = static_cast<uint8_t>(encoding);
  p.offset = at;
  at += p.size;
  return true;
}

bool readProperty(const Reader& r, uint64_t& at, uint64_t end, Property& p) {
  p.type = static_cast<char>(r.data[at++]);
  if (uint64_t size = scalarSize(p.type)) {
    if (end - at < size) return r.fail("value past its record", at);
    p.offset = at;
    p.size = size;
    at += size;
    return true;
  }
  if (p.type == 'S' || p.type == 'R') {
    if (end - at < 4) return r.fail("string length past its record", at);
    p.size = r.u32(at);
    at += 4;
    if (p.size > end - at) return r.fail("string past its record", at);
    p.offset = at;
    at += p.size;
    return true;
  }
  if (arrayElementSize(p.type)) return readArrayProperty(r, at, end, p);
  return r.fail("unknown property type", at - 1);
}

// Reads the record at `at`, which must end by `limit`. A null record sets isNull.
bool readRecord(const Reader& r, uint64_t& at, uint64_t limit, int depth, Element& out,
                bool& isNull) {
  const int w = r.fieldSize();
  const uint64_t headerSize = 3 * w + 1;
  if (limit - at < headerSize) return r.fail("record header past the end", at);
  uint64_t start = at;
  uint64_t endOffset = r.field(at);
  uint64_t propertyCount = r.field(at + w);
  uint64_t propertyBytes = r.field(at + 2 * w);
  uint64_t nameLength = r.data[at + 3 * w];
  at += headerSize;
  isNull = endOffset == 0 && propertyCount == 0 && propertyBytes == 0 && nameLength == 0;
  if (isNull) return true;
  // An end inside the header itself would make `endOffset - at` wrap below and pass
  // every length check that follows.
  if (endOffset < at || endOffset > limit) return r.fail("record end out of range", start);
  if (nameLength > endOffset - at) return r.fail("record name past its end", at);
  out.name.assign(reinterpret_cast<const char*>(r.data + at), nameLength);
  at += nameLength;
  if (propertyBytes > endOffset - at) return r.fail("properties past the record end", at);
  const uint64_t propertiesEnd = at + propertyBytes;
  // The smallest property (a bool) takes two bytes: anything more is a lie.
  if (propertyCount > propertyBytes / 2) return r.fail("property count too large", start);
  out.properties.reserve(propertyCount);
  for (uint64_t i = 0; i < propertyCount; ++i) {
    if (at >= propertiesEnd) return r.fail("property past the property list", at);
    out.properties.emplace_back();
    if (!readProperty(r, at, propertiesEnd, out.properties.back())) return false;
  }
  if (at != propertiesEnd) return r.fail("property list length mismatch", at);
  while (at < endOffset) {
    if (depth >= kMaxDepth) return r.fail("records nested too deeply", at);
    Element child;
    bool childIsNull = false;
    if (!readRecord(r, at, endOffset, depth + 1, child, childIsNull)) return false;
    if (childIsNull) {
      if (at != endOffset) return r.fail("data after a nested list's end", at);
      break;
    }
    out.children.push_back(std::move(child));
  }
  return true;
}

}  // namespace

bool parseBinaryDocument(Document& document, std::string& error) {
  const auto* data = reinterpret_cast<const unsigned char*>(document.bytes.get());
  const uint64_t size = document.size;
  if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0 || data[21] != 0x1a) {
    error = "not a binary FBX file";
    return false;
  }
  Reader r{data, size, false, error};
  document.binary = true;
  document.version = static_cast<uint32_t>(r.u32(23));
  if (document.version < 6000 || document.version >= 8000) {
    error = "unsupported binary FBX version " + std::to_string(document.version);
    return false;
  }
  r.wide = document.version >= 7500;
  uint64_t at = kHeaderSize;
  for (;;) {
    Element element;
    bool isNull = false;
    if (!readRecord(r, at, size, 0, element, isNull)) return false;
    if (isNull) break;
    document.root.children.push_back(std::move(element));
  }
  // The footer closes every complete file: its absence means the file was cut short.
  if (size - at < sizeof kFooterMagic ||
      std::memcmp(data + size - sizeof kFooterMagic, kFooterMagic, sizeof kFooterMagic) != 0) {
    return r.fail("file ends before its footer", size);
  }
  return true;
}

}  // namespace fbx
