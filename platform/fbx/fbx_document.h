// The FBX document: the file's element tree, binary or ASCII, before any meaning is
// given to it. Properties do not copy their values; they point into the file's bytes,
// which the document keeps, and are decoded only when the scene asks for them, so
// arrays the game does not use (edges, smoothing, materials) are never inflated.
// Internal to the FBX kit; the game sees only fbx_kit.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fbx {

struct Property {
  // Binary: the record's type code (Y C I F D L S R f d l i b). ASCII: 'S' for a quoted
  // string, 'N' for a bare token (a number or a word such as T).
  char type = 0;
  uint8_t encoding = 0;  // binary arrays: 0 raw, 1 deflated
  uint32_t count = 0;    // binary arrays: number of elements
  uint64_t offset = 0;   // payload: first byte in Document::bytes
  uint64_t size = 0;     // payload: number of bytes
};

struct Element {
  std::string name;
  std::vector<Property> properties;
  std::vector<Element> children;
};

struct Document {
  std::unique_ptr<char[]> bytes;  // the whole file; every property points into it
  uint64_t size = 0;
  bool binary = false;
  uint32_t version = 0;     // 6100, 7400, 7500, ...
  Element root;             // the top-level elements are its children
};

// Reads and parses a file. False when it cannot be read or is not a well-formed FBX
// document; the reason goes to `error`.
bool loadDocument(const std::string& path, Document& document, std::string& error);
// The two parsers, on document.bytes and size already filled.
bool parseBinaryDocument(Document& document, std::string& error);
bool parseAsciiDocument(Document& document, std::string& error);

// First child with this name, or null.
const Element* findChild(const Element& element, const char* name);

// Scalar values; false when the property holds no value of that kind.
bool readInteger(const Document& document, const Property& property, int64_t& value);
bool readReal(const Document& document, const Property& property, double& value);
bool readText(const Document& document, const Property& property, std::string& value);

// The numeric array an element holds: a binary array property, an ASCII 7.x block
// ("*N { a: ... }") or, in ASCII 6.1, the element's own list of numbers. False when the
// element holds anything else or a deflated array does not inflate to its stated size.
bool readReals(const Document& document, const Element& element, std::vector<double>& values);
bool readIntegers(const Document& document, const Element& element,
                  std::vector<int32_t>& values);
// How many numbers those two would read, without decoding anything.
uint64_t arrayLength(const Document& document, const Element& element);

}  // namespace fbx
