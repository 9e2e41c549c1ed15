// Reading the file and decoding property values, for both encodings. Deflated arrays
// inflate straight into the caller's vector when the element types agree; libdeflate
// inflates a whole buffer at once about twice as fast as zlib's streaming inflate.
#include <libdeflate.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <type_traits>

#include "platform/fbx/fbx_document.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "binary FBX values are little-endian and are copied as they lie");

namespace fbx {
namespace {

const char kBinaryMagic[] = "Kaydara FBX Binary";

// Copies with memcpy because property offsets carry no alignment; the binary parser has already
// checked that the value's bytes lie inside its record.
template <typename T>
T load(const Document& document, uint64_t offset) {
  T value;
  std::memcpy(&value, document.bytes.get() + offset, sizeof value);
  return value;
}

const char* text(const Document& document, const Property& property) {
  return document.bytes.get() + property.offset;
}

bool parseAsciiNumber(const Document& document, const Property& property, int64_t& value) {
  const char* first = text(document, property);
  const char* last = first + property.size;
  // The whole token must parse, because from_chars stops at the first character that does not
  // belong: "12.5" stops at '.' and fails as an integer, and an out-of-range value fails through
  // ec.
  auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last;
}

bool parseAsciiNumber(const Document& document, const Property& property, double& value) {
  const char* first = text(document, property);
  const char* last = first + property.size;
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last;
}

uint64_t elementSize(char type) {
  switch (type) {
    case 'b': return 1;
    case 'i': case 'f': return 4;
    case 'd': case 'l': return 8;
    default: return 0;
  }
}

// The array's raw bytes into `out`, which holds exactly count * element size bytes.
bool decodeArray(const Document& document, const Property& property, void* out) {
  // Only binary properties get here, as ASCII tokens have the types S and N. For raw arrays the
  // binary parser made property.size equal to this byte count, so the copy stays inside the file
  // buffer; the caller sizes out to exactly `bytes`.
  uint64_t bytes = uint64_t(property.count) * elementSize(property.type);
  if (property.encoding == 0) {
    if (bytes) std::memcpy(out, text(document, property), bytes);
    return true;
  }
  if (bytes == 0) return true;
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) return false;
  // Without an out-size pointer, success means exactly `bytes` bytes and a valid checksum.
  libdeflate_result result = libdeflate_zlib_decompress(
      inflater, text(document, property), static_cast<size_t>(property.size), out,
      static_cast<size_t>(bytes), nullptr);
  libdeflate_free_decompressor(inflater);
  return result == LIBDEFLATE_SUCCESS;
}

// Converts one stored element to T; false when it does not fit (a fraction or an
// out-of-range value for an integer).
template <typename T>
bool convert(char type, const char* from, T& value) {
  double real;
  int64_t integer;
  if (type == 'f' || type == 'd') {
    // Floating-point sources never convert to an integer T, even when the value is whole: 2.0 in
    // an 'f' array makes an int32_t read fail.
    if (std::is_integral<T>::value) return false;
    if (type == 'f') {
      float single;
      std::memcpy(&single, from, 4);
      real = single;
    } else {
      std::memcpy(&real, from, 8);
    }
    value = static_cast<T>(real);
    return true;
  }
  if (type == 'i') {
    int32_t narrow;
    std::memcpy(&narrow, from, 4);
    integer = narrow;
  } else if (type == 'l') {
    std::memcpy(&integer, from, 8);
  } else {
    return false;
  }
  // Only integer targets are range-checked: an 'l' value of 3000000000 fails for int32_t, while a
  // double target takes every int64 value, rounding above 2^53.
  if constexpr (std::is_integral<T>::value) {
    if (integer < std::numeric_limits<T>::min() || integer > std::numeric_limits<T>::max()) {
      return false;
    }
  }
  value = static_cast<T>(integer);
  return true;
}

template <typename T>
bool readArray(const Document& document, const Property& property, std::vector<T>& values) {
  // Arrays stored in T's own type ('i' for int32_t, 'd' for double) decode straight into values;
  // others, such as an 'f' array read as doubles, go through a temporary buffer and convert
  // element by element.
  const char nativeType = std::is_integral<T>::value ? 'i' : 'd';
  if (property.type == nativeType) {
    values.resize(property.count);
    return decodeArray(document, property, values.data());
  }
  uint64_t size = elementSize(property.type);
  std::vector<char> stored(property.count * size);
  if (size == 0 || !decodeArray(document, property, stored.data())) return false;
  values.resize(property.count);
  for (uint32_t i = 0; i < property.count; ++i) {
    if (!convert(property.type, stored.data() + i * size, values[i])) return false;
  }
  return true;
}

bool readScalar(const Document& document, const Property& property, int32_t& value) {
  int64_t wide;
  // Integers wider than int32_t are rejected rather than truncated, so 2147483648 fails.
  if (!readInteger(document, property, wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  value = static_cast<int32_t>(wide);
  return true;
}

bool readScalar(const Document& document, const Property& property, double& value) {
  return readReal(document, property, value);
}

// The properties that hold an element's numbers: an ASCII 7.x array keeps them in its
// "a" child.
const std::vector<Property>& numberProperties(const Document& document, const Element& element) {
  // ASCII 7.x writes "Vertices: *3 { a: 1,2,3 }", so the element's own property is the "*3" count
  // and the numbers sit in the a child; binary documents never look for it.
  if (!document.binary) {
    if (const Element* block = findChild(element, "a")) return block->properties;
  }
  return element.properties;
}

// True for a lone property with a lowercase array type; ASCII elements only hold S and N
// properties, so they always take the scalar path.
bool isArray(const std::vector<Property>& properties) {
  return properties.size() == 1 && elementSize(properties[0].type) != 0;
}

template <typename T>
bool readNumbers(const Document& document, const Element& element, std::vector<T>& values) {
  values.clear();
  const std::vector<Property>& properties = numberProperties(document, element);
  if (isArray(properties)) {
    return readArray(document, properties[0], values);
  }
  values.resize(properties.size());
  for (size_t i = 0; i < properties.size(); ++i) {
    if (!readScalar(document, properties[i], values[i])) return false;
  }
  return true;
}

}  // namespace

bool loadDocument(const std::string& path, Document& document, std::string& error) {
  // Opening at the end (ate) makes tellg report the file size.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::streamoff size = file.tellg();
  if (size < 0) {
    error = "cannot read " + path;
    return false;
  }
  // Not a vector: zero-filling a large file's buffer only to overwrite it costs as much
  // as the parse of its raw arrays.
  document.size = static_cast<uint64_t>(size);
  // An empty file allocates zero bytes, reads nothing and goes to the ASCII parser, which finds no
  // header and reports no FBX version.
  document.bytes.reset(new char[document.size]);
  file.seekg(0);
  if (!file.read(document.bytes.get(), size)) {
    error = "cannot read " + path;
    return false;
  }
  // Only the 18 text bytes are compared here; parseBinaryDocument then checks the full magic and
  // the 0x1a byte, so a file that matches only this prefix fails as binary instead of being parsed
  // as ASCII.
  bool binary = document.size >= sizeof kBinaryMagic - 1 &&
                std::memcmp(document.bytes.get(), kBinaryMagic, sizeof kBinaryMagic - 1) == 0;
  return binary ? parseBinaryDocument(document, error) : parseAsciiDocument(document, error);
}

// A linear search that returns the first child with that name; later children with the same name
// are never found.
const Element* findChild(const Element& element, const char* name) {
  for (const Element& child : element.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

bool readInteger(const Document& document, const Property& property, int64_t& value) {
  // Binary integers are sign-extended to int64_t, so a 'C' byte of 0xff reads as -1.
  switch (property.type) {
    case 'C': value = load<int8_t>(document, property.offset); return true;
    case 'Y': value = load<int16_t>(document, property.offset); return true;
    case 'I': value = load<int32_t>(document, property.offset); return true;
    case 'L': value = load<int64_t>(document, property.offset); return true;
    case 'N': return parseAsciiNumber(document, property, value);
    default: return false;
  }
}

bool readReal(const Document& document, const Property& property, double& value) {
  switch (property.type) {
    case 'F': value = load<float>(document, property.offset); return true;
    case 'D': value = load<double>(document, property.offset); return true;
    case 'N': return parseAsciiNumber(document, property, value);
    // Integer types also read as reals, so an 'I' property of 3 gives 3.0; strings and arrays fail
    // through readInteger.
    default: {
      int64_t integer;
      if (!readInteger(document, property, integer)) return false;
      value = static_cast<double>(integer);
      return true;
    }
  }
}

bool readText(const Document& document, const Property& property, std::string& value) {
  // Only 'S' counts: binary raw 'R' data is refused, and the tokenizer has already left the quotes
  // out of ASCII quoted text.
  if (property.type != 'S') return false;
  value.assign(text(document, property), property.size);
  return true;
}

bool readReals(const Document& document, const Element& element, std::vector<double>& values) {
  return readNumbers(document, element, values);
}

bool readIntegers(const Document& document, const Element& element,
                  std::vector<int32_t>& values) {
  return readNumbers(document, element, values);
}

uint64_t arrayLength(const Document& document, const Element& element) {
  const std::vector<Property>& properties = numberProperties(document, element);
  // For an array, the count comes from its header without inflating anything; otherwise it is the
  // number of scalar properties, e.g. 3 for "a: 1,2,3".
  return isArray(properties) ? properties[0].count : properties.size();
}

}  // namespace fbx
