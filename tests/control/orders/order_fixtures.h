#pragma once
// Record checks of the order tests: bytes written by a writer, read back
// by a reader, and every shortened copy of a record refused.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/graphics/memory_stream.h"

namespace order_fixtures {

using sprite_fixtures::BytesWritten;
using sprite_fixtures::Put32;
using sprite_fixtures::StreamOf;

template <typename Reader> int ReadBytes(const std::vector<uint8_t> &bytes, Reader read) {
  file_stream *f = StreamOf(bytes);
  int r = read(*f);
  FileClose(f);
  return r;
}

template <typename Reader> void ExpectEveryTruncationFails(const std::vector<uint8_t> &bytes, Reader read) {
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_NE(ReadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), read), RES_Ok)
        << n << " of " << bytes.size() << " bytes";
}

// A copy with the little-endian word at offset replaced.
inline std::vector<uint8_t> WithWord(std::vector<uint8_t> bytes, std::size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + std::size_t(i)) = uint8_t(value >> (8 * i));
  return bytes;
}

} // namespace order_fixtures
