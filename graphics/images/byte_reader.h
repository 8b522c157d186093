#pragma once
// Bounds-checked reads from a file held in memory. A read past the end
// answers 0 and marks the reader failed, so a decoder checks Ok() once
// after a group of reads instead of testing every byte.
#include <cstddef>
#include <cstdint>

#include "engine/little_endian.h"

class byte_reader {
public:
  byte_reader(const uint8_t *data, std::size_t size) : Data(data), Size(size) {}

  bool Has(std::size_t pos, std::size_t n) const { return pos <= Size && n <= Size - pos; }
  uint8_t U8(std::size_t pos) {
    if (!Has(pos, 1)) return Fail();
    return Data[pos];
  }
  uint16_t U16LE(std::size_t pos) {
    if (!Has(pos, 2)) return Fail();
    return GetU16(Data + pos);
  }
  uint32_t U32LE(std::size_t pos) {
    if (!Has(pos, 4)) return Fail();
    return GetU32(Data + pos);
  }
  uint16_t U16BE(std::size_t pos) {
    if (!Has(pos, 2)) return Fail();
    return static_cast<uint16_t>(Data[pos] << 8 | Data[pos + 1]);
  }
  uint32_t U32BE(std::size_t pos) {
    if (!Has(pos, 4)) return Fail();
    return uint32_t(Data[pos]) << 24 | uint32_t(Data[pos + 1]) << 16 | uint32_t(Data[pos + 2]) << 8 |
           uint32_t(Data[pos + 3]);
  }
  const uint8_t *At(std::size_t pos) const { return Data + pos; }
  std::size_t Length() const { return Size; }
  bool Ok() const { return !Failed; }

private:
  uint8_t Fail() {
    Failed = true;
    return 0;
  }
  const uint8_t *Data;
  std::size_t Size;
  bool Failed = false;
};
