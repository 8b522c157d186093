/*
 * Holds the one pixel format shared by the program and converts between channel masks, colour
 * words and 8-bit triples.
 */
#include "graphics/display_format.h"

namespace {
display_format Current;
}

display_format display_format::Rgb565() {
  return display_format{};
}

display_format display_format::Rgb555() {
  display_format f;
  f.Bits = 15;
  f.RMask = 0x7C00;
  f.GMask = 0x03E0;
  f.BMask = 0x001F;
  return f;
}

display_format display_format::FromMasks(uint32_t rMask, uint32_t gMask, uint32_t bMask) {
  display_format f;
  f.Bits = gMask == 0x07E0 ? 16 : 15;
  f.RMask = rMask;
  f.GMask = gMask;
  f.BMask = bMask;
  return f;
}

void display_format::Components(uint16_t pixel, uint8_t &r, uint8_t &g, uint8_t &b) const {
  // Moves each channel's top bit to bit 7. In 5-6-5 the word 0xFFFF gives 248, 252, 248.
  r = static_cast<uint8_t>((pixel & RMask) >> (Bits - 8));
  g = static_cast<uint8_t>((pixel & GMask) >> (Bits - 13));
  b = static_cast<uint8_t>(((pixel & 0xFF) & (BMask & 0xFF)) << 3);
}

const display_format &DisplayFormat() {
  return Current;
}

void SetDisplayFormat(const display_format &format) {
  Current = format;
}

// Saved takes its copy before Current is overwritten. Nested objects must end in reverse order to
// restore correctly.
scoped_display_format::scoped_display_format(const display_format &format) : Saved(Current) {
  Current = format;
}

scoped_display_format::~scoped_display_format() {
  Current = Saved;
}
