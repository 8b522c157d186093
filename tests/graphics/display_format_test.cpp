/*
 * Checks how colours are packed into 16-bit words and unpacked again in the 5-6-5 and 5-5-5
 * layouts, how a layout is recognised from its channel masks, and how a sprite's key colour
 * depends on the layout in effect.
 */
#include <gtest/gtest.h>

#include "graphics/display_format.h"
#include "graphics/sprites/sprite.h"

TEST(DisplayFormat, ColorAndItsReverse) {
  struct row {
    int bits;
    uint8_t r, g, b;
    uint16_t color;
    uint8_t rr, rg, rb; // the reverse: low bits cut off
  } rows[] = {
      {16, 0, 0, 0, 0x0000, 0, 0, 0},
      {16, 255, 255, 255, 0xFFFF, 0xF8, 0xFC, 0xF8},
      {16, 255, 0, 0, 0xF800, 0xF8, 0, 0},
      {16, 0, 255, 0, 0x07E0, 0, 0xFC, 0},
      {16, 0, 0, 255, 0x001F, 0, 0, 0xF8},
      {16, 32, 0, 0, 0x2000, 32, 0, 0},
      {16, 7, 3, 7, 0x0000, 0, 0, 0},
      {16, 0x12, 0x34, 0x56, 0x11AA, 0x10, 0x34, 0x50},
      {15, 255, 255, 255, 0x7FFF, 0xF8, 0xF8, 0xF8},
      {15, 255, 0, 0, 0x7C00, 0xF8, 0, 0},
      {15, 0, 255, 0, 0x03E0, 0, 0xF8, 0},
      {15, 0, 0, 255, 0x001F, 0, 0, 0xF8},
      {15, 0x12, 0x34, 0x56, 0x08CA, 0x10, 0x30, 0x50},
  };
  // Packing cuts low bits: in 5-6-5, 0x12, 0x34, 0x56 become 2, 13 and 10, which join as 0x11AA.
  for (const row &r : rows) {
    display_format f = r.bits == 16 ? display_format::Rgb565() : display_format::Rgb555();
    EXPECT_EQ(f.Color(r.r, r.g, r.b), r.color)
        << r.bits << " " << int(r.r) << "," << int(r.g) << "," << int(r.b);
    uint8_t R, G, B;
    f.Components(r.color, R, G, B);
    EXPECT_EQ(R, r.rr);
    EXPECT_EQ(G, r.rg);
    EXPECT_EQ(B, r.rb);
    EXPECT_EQ(f.Color(R, G, B), r.color); // the reverse names the same colour
  }
}

// Red and blue masks come along, but green is six bits wide in one layout and five in the other.
TEST(DisplayFormat, BitsFromTheGreenMask) {
  EXPECT_EQ(display_format::FromMasks(0xF800, 0x07E0, 0x001F), display_format::Rgb565());
  EXPECT_EQ(display_format::FromMasks(0x7C00, 0x03E0, 0x001F), display_format::Rgb555());
}

TEST(DisplayFormat, KeyColourFollowsTheFormatInEffect) {
  sprite s;
  s.Init("", 1, 1, 0, 0, SPR_FormatKeyed, 0x00FF00, true); // pure green
  EXPECT_EQ(s.KeyColor(), 0x07E0);
  // The sprite is not initialised again, so its key must be worked out from the stored colour
  // under the new layout.
  scoped_display_format f(display_format::Rgb555());
  EXPECT_EQ(s.KeyColor(), 0x03E0);
}
