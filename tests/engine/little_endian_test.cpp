/*
 * Checks the 16-bit and 32-bit little-endian getters and putters against hand-written byte rows,
 * at offsets 0 to 3 of an 8-byte buffer.
 */
#include "engine/little_endian.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Every field at every offset of a buffer, so unaligned places are read and
// written too; the bytes around a field stay as they were.
TEST(LittleEndian, FieldsAtAnyOffsetInFileByteOrder) {
  // The rows hold no 0xAA byte, so a row byte written in the wrong place always differs from the
  // filler.
  struct row {
    std::uint32_t value;
    unsigned char bytes[4];
  } rows[] = {
      {0x00000000u, {0x00, 0x00, 0x00, 0x00}},
      {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
      {0x80FF0001u, {0x01, 0x00, 0xFF, 0x80}},
      {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const row &r : rows) {
    for (int at = 0; at < 4; ++at) {
      SCOPED_TRACE(testing::Message() << std::hex << r.value << " at " << at);
      unsigned char in[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
      for (int i = 0; i < 4; ++i)
        in[at + i] = r.bytes[i];
      EXPECT_EQ(GetU32(in + at), r.value);
      // Rows with the top bit set come out negative, 0xFFFFFFFF as -1.
      EXPECT_EQ(GetI32(in + at), static_cast<std::int32_t>(r.value));
      // The low half is stored first: the bytes 78 56 give 0x5678.
      EXPECT_EQ(GetU16(in + at), r.value & 0xFFFF);

      unsigned char out32[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
      PutU32(out32 + at, r.value);
      // The input buffer already holds the field between filler bytes, so it doubles as the
      // expected result of the 32-bit writes.
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out32[i], in[i]) << "byte " << i;
      unsigned char outI32[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
      PutI32(outI32 + at, static_cast<std::int32_t>(r.value));
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(outI32[i], in[i]) << "byte " << i;

      unsigned char out16[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
      PutU16(out16 + at, static_cast<std::uint16_t>(r.value));
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out16[i], i == at || i == at + 1 ? r.bytes[i - at] : 0xAA) << "byte " << i;
    }
  }
}

} // namespace
