#pragma once
// Little-endian 16- and 32-bit fields in memory, at any alignment: the byte
// order of every record the program reads and writes and of the colour words
// in sprite pixel blocks. On a little-endian host each is one load or store.
#include <bit>
#include <cstdint>
#include <cstring>

inline std::uint16_t GetU16(const void *p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
  return v;
}

inline std::uint32_t GetU32(const void *p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

inline void PutU16(void *p, std::uint16_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
  std::memcpy(p, &v, sizeof v);
}

inline void PutU32(void *p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  std::memcpy(p, &v, sizeof v);
}

// Signed fields: the same bytes, two's complement.
inline std::int32_t GetI32(const void *p) {
  return static_cast<std::int32_t>(GetU32(p));
}

inline void PutI32(void *p, std::int32_t v) {
  PutU32(p, static_cast<std::uint32_t>(v));
}
