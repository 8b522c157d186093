#pragma once
// The row loops of the blitters: n pixels from a source row to a target row.
// Pointers need no alignment. The blend is the channels' mix of
// blit_reference.h, computed with the channels shifted down (the same
// result: the channel's low bits drop out of the masked sum either way).
#include <cstddef>
#include <cstdint>

struct blend_layout {
  int RedShift;      // 11 for 5-6-5, 10 for 5-5-5
  uint32_t GreenMax; // 0x3F or 0x1F
};

blend_layout CurrentBlendLayout();

// Keyed copy of a rectangle of 16-bit pixels: pixels equal to Key keep the
// target's value. Branch-free compare-and-select, 16 pixels at a time on
// processors with AVX2, else 8 with SSE2; the other forms are the same copy
// and are there for the tests.
struct keyed_rect {
  uint8_t *Dst;
  ptrdiff_t DstPitch;
  const uint8_t *Src;
  size_t SrcPitch;
  size_t Width; // pixels per row
  size_t Rows;
  uint16_t Key;
};
void CopyRectKeyed(const keyed_rect &r);
void CopyRectKeyedSse2(const keyed_rect &r);
void CopyRectKeyedScalar(const keyed_rect &r);
// Source pixels of 3 bytes (colour word, alpha byte) blended over 16-bit
// target pixels.
void BlendRow(uint8_t *dst, const uint8_t *src, size_t n, blend_layout layout);
uint16_t BlendPixel(uint16_t dst, uint16_t src, unsigned a, blend_layout layout);
