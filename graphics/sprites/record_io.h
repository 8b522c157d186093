#pragma once
// Little-endian fields of the graphics records, read and written through a
// file_stream one field at a time.
#include <cstdint>

#include "engine/files/file_stream.h"

inline void PutU32(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline uint32_t GetU32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline bool WriteU32(file_stream *f, uint32_t v) {
  uint8_t b[4];
  PutU32(b, v);
  return FileWrite(f, b, 4);
}

inline bool ReadU32(file_stream *f, uint32_t &v) {
  uint8_t b[4];
  if (!FileRead(f, b, 4)) return false;
  v = GetU32(b);
  return true;
}
