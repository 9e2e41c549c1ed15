// The two in-memory streams of track cooking.
#include "physics/memory_stream.h"

#include <cstring>

MemoryWriteBuffer::~MemoryWriteBuffer() {
  delete[] data;
  data = nullptr;
}

NxStream& MemoryWriteBuffer::putBytes(const void* source, uint32_t size) {
  if (size == 0 || source == nullptr) return *this;
  // Checking against UINT32_MAX - 4096 - length keeps both length + size and the new capacity from
  // wrapping.
  if (size > UINT32_MAX - 4096u - length) return *this;  // the length would wrap
  const uint32_t need = length + size;
  // The first store of 4 bytes allocates 4100; later stores that fit copy nothing old.
  if (need > capacity) {
    capacity = need + 4096u;
    auto* block = new uint8_t[capacity];
    if (data != nullptr) {
      std::memcpy(block, data, length);
      delete[] data;
    }
    data = block;
  }
  std::memcpy(data + length, source, size);
  length = need;
  return *this;
}

void MemoryReadBuffer::getBytes(void* destination, uint32_t size) {
  if (size == 0) return;
  // A null cursor means no data, so any non-empty read fails; the cast keeps the size comparison
  // unsigned.
  if (cursor == nullptr || uint64_t(end - cursor) < size) {
    if (destination != nullptr) std::memset(destination, 0, size);
    cursor = end;
    bad = true;
    return;
  }
  if (destination != nullptr) std::memcpy(destination, cursor, size);
  cursor += size;
}

namespace {
// On a short read getBytes zero-fills `value`, so the result is always defined; values are read in
// host byte order.
template <typename T>
T readValue(MemoryReadBuffer& stream) {
  T value;
  stream.getBytes(&value, sizeof value);
  return value;
}
}  // namespace

uint8_t MemoryReadBuffer::getByte() { return readValue<uint8_t>(*this); }
uint16_t MemoryReadBuffer::getWord() { return readValue<uint16_t>(*this); }
uint32_t MemoryReadBuffer::getDword() { return readValue<uint32_t>(*this); }
float MemoryReadBuffer::getFloat() { return readValue<float>(*this); }
double MemoryReadBuffer::getDouble() { return readValue<double>(*this); }
