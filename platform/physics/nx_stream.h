// The engine's byte stream: cooking writes a mesh into one, mesh creation reads it back.
// Multi-byte values travel in the host's byte order, as their bytes lie in memory.
#pragma once

#include <cstdint>

class NxStream {
 public:
  virtual ~NxStream() = default;

  virtual uint8_t getByte() = 0;
  virtual uint16_t getWord() = 0;
  virtual uint32_t getDword() = 0;
  virtual float getFloat() = 0;
  virtual double getDouble() = 0;
  virtual void getBytes(void* destination, uint32_t size) = 0;

  virtual NxStream& putByte(uint8_t value) = 0;
  virtual NxStream& putWord(uint16_t value) = 0;
  virtual NxStream& putDword(uint32_t value) = 0;
  virtual NxStream& putFloat(float value) = 0;
  virtual NxStream& putDouble(double value) = 0;
  virtual NxStream& putBytes(const void* source, uint32_t size) = 0;
};
