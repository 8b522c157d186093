/*
 * Pins down the arithmetic of a fixed-point number kept in a 32-bit integer with 8 fraction bits,
 * so raw 256 is 1.0. The arithmetic tests build values from raw numbers with R and mostly compare
 * raw results, which shows rounding and wraparound to the last bit. ToInt and division drop the
 * fraction toward zero, while multiplication and right shift floor.
 */
#include "engine/fixed.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

fixed R(int32_t raw) {
  return fixed::FromRaw(raw);
}

TEST(Fixed, ToIntTruncatesTowardZero) {
  struct {
    int32_t raw;
    int expected;
  } cases[] = {
      {0, 0},
      {255, 0},
      {256, 1},
      {-1, 0},
      {-255, 0},
      {-256, -1},
      {-257, -1},
      {-512, -2},
      {INT_MIN, -8388608},
      {INT_MAX, 8388607},
  };
  for (auto c : cases)
    EXPECT_EQ(R(c.raw).ToInt(), c.expected) << "raw " << c.raw;
}

TEST(Fixed, MultiplyIsTheFloorOfThe32BitProduct) {
  struct {
    int32_t a, b, expected;
  } cases[] = {
      {384, 384, 576},   // 1.5 x 1.5 = 2.25
      {-1, 1, -1},       // -1/256 x 1/256 floors to -1/256
      {1, 1, 0},         // 1/256 x 1/256 floors to 0
      {-256, 256, -256}, // -1 x 1
      {256 * 100, 256 * 2, 51200},
      // 128.0 x 128.0: the raw product 2^30 still fits ...
      {32768, 32768, 4194304},
      // ... 256.0 x 256.0 wraps: 2^32 is 0 in 32 bits.
      {65536, 65536, 0},
      // 181.0 x 181.0: raw product 2147352576 + ... leaves the signed range.
      {46336, 46336, static_cast<int32_t>(static_cast<uint32_t>(46336u * 46336u)) >> 8},
  };
  for (auto c : cases)
    EXPECT_EQ((R(c.a) * R(c.b)).Raw, c.expected) << c.a << " x " << c.b;
}

TEST(Fixed, DivisionTruncatesTowardZero) {
  // The int divides the raw value directly: -255 / 2 is -127.5 and gives -127, where a floor would
  // give -128.
  EXPECT_EQ((R(-255) / 2).Raw, -127);
  EXPECT_EQ((R(255) / 2).Raw, 127);
  EXPECT_EQ((R(-256) / 3).Raw, -85);
  EXPECT_EQ((R(7) / -2).Raw, -3);
}

TEST(Fixed, IntConversionAndShiftsWrap) {
  EXPECT_EQ(fixed(1).Raw, 256);
  EXPECT_EQ(fixed(-1).Raw, -256);
  // The top 8 bits of the int are lost.
  EXPECT_EQ(fixed(0x00800000).Raw, INT_MIN);
  // Shifted left by 8, 0x01000001 keeps only 0x00000100 in 32 bits, which is raw 256.
  EXPECT_EQ(fixed(0x01000001).Raw, 256);
  EXPECT_EQ((R(-257) >> 8).Raw, -2); // arithmetic shift floors
  EXPECT_EQ((R(INT_MAX) + R(1)).Raw, INT_MIN);
  EXPECT_EQ((R(INT_MIN) - R(1)).Raw, INT_MAX);
  // The int operand counts as whole units: 2 is raw 512, so 256 + 512 = 768.
  EXPECT_EQ((R(256) + 2).Raw, 768);
  EXPECT_EQ((R(256) - 2).Raw, -256);
  EXPECT_EQ((3 * R(-100)).Raw, -300);
}

TEST(Geometry, ConstructorsSetFieldsInOrder) {
  box3d b(1, 2, 3, 4, 5, 6);
  // One decimal digit per field, so two swapped fields change the sum.
  EXPECT_EQ(b.x0.ToInt() * 100000 + b.y0.ToInt() * 10000 + b.z0.ToInt() * 1000 + b.x1.ToInt() * 100 +
                b.y1.ToInt() * 10 + b.z1.ToInt(),
            123456);
  rect2d r(1, 2, 3, 4);
  EXPECT_EQ(r.y1, fixed(4));
  point2d p;
  p.Assign(point2d(7, 8));
  EXPECT_EQ(p.y, fixed(8));
}

} // namespace
