// In-memory streams for cooking: the track's mesh is cooked into a MemoryWriteBuffer and
// read back into the engine through a MemoryReadBuffer, without touching a file.
#pragma once

#include <cstdint>

#include "platform/physics/nx_stream.h"

// A growing output stream that owns its bytes. Its get operations yield 0 and change
// nothing.
class MemoryWriteBuffer : public NxStream {
 public:
  MemoryWriteBuffer() = default;
  MemoryWriteBuffer(const MemoryWriteBuffer&) = delete;
  MemoryWriteBuffer& operator=(const MemoryWriteBuffer&) = delete;
  ~MemoryWriteBuffer() override;

  uint8_t getByte() override { return 0; }
  uint16_t getWord() override { return 0; }
  uint32_t getDword() override { return 0; }
  float getFloat() override { return 0.0f; }
  double getDouble() override { return 0.0; }
  void getBytes(void*, uint32_t) override {}

  NxStream& putByte(uint8_t value) override { return putBytes(&value, 1); }
  NxStream& putWord(uint16_t value) override { return putBytes(&value, 2); }
  NxStream& putDword(uint32_t value) override { return putBytes(&value, 4); }
  NxStream& putFloat(float value) override { return putBytes(&value, 4); }
  NxStream& putDouble(double value) override { return putBytes(&value, 8); }
  // Grows the block to the needed length + 4096 when the bytes do not fit; a store that
  // would pass 4 GB is dropped.
  NxStream& putBytes(const void* source, uint32_t size) override;

  uint32_t length = 0;      // bytes stored so far
  uint32_t capacity = 0;    // size of the current block
  uint8_t* data = nullptr;  // owned; null until the first store
};

// An input stream over `length` bytes it does not own. A read that would pass the end
// yields zeros, moves the cursor to the end and marks the stream bad, so that whoever
// reads a short or cut stream sees nonsense values, never bytes beyond it. Its put
// operations change nothing.
class MemoryReadBuffer : public NxStream {
 public:
  MemoryReadBuffer(const uint8_t* data, uint32_t length)
      : cursor(data), end(data == nullptr ? nullptr : data + length) {}

  uint8_t getByte() override;
  uint16_t getWord() override;
  uint32_t getDword() override;
  float getFloat() override;
  double getDouble() override;
  void getBytes(void* destination, uint32_t size) override;

  NxStream& putByte(uint8_t) override { return *this; }
  NxStream& putWord(uint16_t) override { return *this; }
  NxStream& putDword(uint32_t) override { return *this; }
  NxStream& putFloat(float) override { return *this; }
  NxStream& putDouble(double) override { return *this; }
  NxStream& putBytes(const void*, uint32_t) override { return *this; }

  const uint8_t* cursor;  // the next byte to read
  const uint8_t* end;     // one past the last byte
  bool bad = false;       // a read went past the end
};
