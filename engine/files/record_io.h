#pragma once
// Little-endian 32-bit fields of the program's records, read and written
// through a file_stream one field at a time.
#include <cstdint>

#include "engine/files/file_stream.h"
#include "engine/little_endian.h"

inline bool WriteU32(file_stream *f, std::uint32_t v) {
  unsigned char b[4];
  PutU32(b, v);
  return FileWrite(f, b, 4);
}

inline bool ReadU32(file_stream *f, std::uint32_t &v) {
  unsigned char b[4];
  if (!FileRead(f, b, 4)) return false;
  v = GetU32(b);
  return true;
}

inline bool WriteI32(file_stream *f, std::int32_t v) {
  return WriteU32(f, static_cast<std::uint32_t>(v));
}

inline bool ReadI32(file_stream *f, std::int32_t &v) {
  std::uint32_t u;
  if (!ReadU32(f, u)) return false;
  v = static_cast<std::int32_t>(u);
  return true;
}
