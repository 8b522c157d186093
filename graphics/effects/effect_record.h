#pragma once
// Fields of the effect, key and track records: little-endian 32-bit words
// read and written one at a time, and the small checks the effect and key
// classes share.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <typeinfo>

#include "engine/files/record_io.h"

inline bool WriteI32(file_stream &f, int32_t v) {
  return WriteI32(&f, v);
}

inline bool ReadI32(file_stream &f, int32_t &v) {
  return ReadI32(&f, v);
}

inline bool WriteF32(file_stream &f, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return WriteU32(&f, u);
}

inline bool ReadF32(file_stream &f, float &v) {
  uint32_t u;
  if (!ReadU32(&f, u)) return false;
  std::memcpy(&v, &u, 4);
  return true;
}

// Writes the words in order; false at the first failure.
inline bool WriteI32s(file_stream &f, std::initializer_list<int32_t> values) {
  for (int32_t v : values)
    if (!WriteI32(f, v)) return false;
  return true;
}

// Reads n words into out; false at the first failure.
inline bool ReadI32s(file_stream &f, int32_t *out, int n) {
  for (int i = 0; i < n; ++i)
    if (!ReadI32(f, out[i])) return false;
  return true;
}

// The other object as this one's exact class, or null.
template <typename T, typename U> const T *SameClass(const T &self, const U &other) {
  return typeid(self) == typeid(other) ? static_cast<const T *>(&other) : nullptr;
}
