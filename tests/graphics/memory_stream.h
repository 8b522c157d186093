#pragma once
// Memory streams holding given bytes, for record tests.
#include <string>
#include <vector>

#include "engine/files/file_stream.h"
#include "tests/testing/byte_writers.h"

namespace sprite_fixtures {

// A memory stream positioned at the start of the bytes; close it with
// FileClose.
inline file_stream *StreamOf(const std::vector<uint8_t> &bytes) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!bytes.empty()) FileWrite(f, bytes.data(), unsigned(bytes.size()));
  FileSeek(f, 0);
  return f;
}

// Everything written to a stream by fn.
template <typename Fn> std::vector<uint8_t> BytesWritten(Fn fn) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  fn(f);
  std::vector<uint8_t> out(FileSize(f));
  FileSeek(f, 0);
  if (!out.empty()) FileRead(f, out.data(), unsigned(out.size()));
  FileClose(f);
  return out;
}

inline void Put32(std::vector<uint8_t> &v, uint32_t x) {
  testing_support::AppendU32(v, x);
}

} // namespace sprite_fixtures
