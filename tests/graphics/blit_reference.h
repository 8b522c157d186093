#pragma once
// The blitters written plainly, one pixel at a time, with the blend in the
// channels' own bit positions. sprite::Blit and sprite::BlitRect must give
// exactly the same pixels; the tests hold them to it. Nothing outside the
// clip area [0,W) x [0,H) is touched.
#include <cstdint>

class sprite;

// One channel mix of the blend: dst + floor((src - dst) * a / 256) computed
// in each channel's bit position and masked, for the format in effect.
// Alpha 0 leaves the target word exactly as it was (in 5-5-5 its unused top
// bit too).
uint16_t BlendReference(uint16_t dst, uint16_t src, unsigned a);

void BlitReference(const sprite &s, int x, int y, void *pixels, int pitch, int W, int H, uint8_t targetFlags,
                   uint8_t alpha);
void BlitRectReference(const sprite &s, int x, int y, int left, int top, int right, int bottom, void *pixels,
                       int pitch, int W, int H, uint8_t targetFlags, uint8_t alpha);
