#pragma once
// Records in memory for the world's reader tests: what a writer puts into a
// stream, a stream over given bytes, and little-endian fields to spoil.
#include <cstdint>
#include <string>

#include "engine/files/file_stream.h"

namespace world_testing {

using bytes = std::string;

// Everything fn writes into a fresh memory stream.
template <typename Fn> bytes Written(Fn fn) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  fn(f);
  bytes out(FileSize(f), '\0');
  FileSeek(f, 0);
  if (!out.empty()) FileRead(f, out.data(), static_cast<unsigned>(out.size()));
  FileClose(f);
  return out;
}

// What fn answers when reading from a stream holding the bytes.
template <typename Fn> int ReadFrom(const bytes &data, Fn fn) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!data.empty()) FileWrite(f, data.data(), static_cast<unsigned>(data.size()));
  FileSeek(f, 0);
  const int res = fn(f);
  FileClose(f);
  return res;
}

inline void Put32(bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
inline void Append32(bytes &b, uint32_t v) {
  b.append(4, '\0');
  Put32(b, b.size() - 4, v);
}
inline uint32_t Get32(const bytes &b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}

} // namespace world_testing
