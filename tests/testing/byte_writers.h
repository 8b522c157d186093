#pragma once
// Little-endian fields appended to the bytes tests build their records and
// files from.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/little_endian.h"

namespace testing_support {

inline void AppendU16(std::string &out, std::uint32_t v) {
  char b[2];
  PutU16(b, static_cast<std::uint16_t>(v));
  out.append(b, 2);
}

inline void AppendU32(std::string &out, std::uint32_t v) {
  char b[4];
  PutU32(b, v);
  out.append(b, 4);
}

inline void AppendU32(std::vector<std::uint8_t> &out, std::uint32_t v) {
  std::uint8_t b[4];
  PutU32(b, v);
  out.insert(out.end(), b, b + 4);
}

} // namespace testing_support
