/*
 * Turns a sprite into target pixels by the simplest route, so its output can be compared byte for
 * byte with a faster blitter. The block is first unpacked, whatever its format, into one array of
 * colours, alphas and holes. Each source pixel is then placed, clipped on its own and stored under
 * the target's alpha byte rules. Both entry points take this path and differ only in the source
 * rectangle. Blending and key matching depend on the display format in effect during the call.
 */
#include "tests/graphics/blit_reference.h"

#include <cstring>
#include <vector>

#include "graphics/display_format.h"
#include "graphics/sprites/sprite.h"

uint16_t BlendReference(uint16_t dst, uint16_t src, unsigned a) {
  if (a == 0) return dst;
  const display_format &f = DisplayFormat();
  uint32_t out = 0;
  for (uint32_t mask : {f.RMask, f.GMask, f.BMask}) {
    int32_t d = int32_t(dst & mask), s = int32_t(src & mask);
    // The product leaves fraction bits below the channel, and the mask drops them: red from 0 to
    // 0xF800 at 255 gives 0xF708, stored as 0xF000.
    int32_t v = d + ((s - d) * int32_t(a) >> 8); // >> of a negative value floors
    out |= uint32_t(v) & mask;
  }
  return uint16_t(out);
}

namespace {

struct source_pixel {
  bool Hole = false;
  uint16_t Color = 0;
  uint8_t Alpha = 255;
};

uint16_t Word(const uint8_t *p) {
  return uint16_t(p[0] | p[1] << 8);
}

// The whole picture, pixel by pixel; pixels the block does not hold are holes.
std::vector<source_pixel> Decode(const sprite &s) {
  uint64_t count = s.PixelCount();
  std::vector<source_pixel> px(static_cast<size_t>(count));
  // Starting with holes means a stream that stops early leaves the rest of the picture undrawn.
  for (auto &p : px)
    p.Hole = true;
  if (!s.Data) return px;
  int bpp = s.BytesPerPixel();
  bool alpha = (s.Flags & SPR_Alpha) != 0;
  if (s.IsRle()) {
    size_t at = 0, i = 0;
    while (i < count && at + 2 <= s.DataCapacity) {
      uint16_t w = Word(s.Data.get() + at);
      at += 2;
      // The low 15 bits are the run length, the top bit marks literals: 0x8002 has two pixels
      // after it, while 4 skips four.
      size_t n = w & 0x7FFF;
      if (w & 0x8000) {
        // A literal run that would read past the block is dropped whole, and decoding ends there.
        if (at + n * bpp > s.DataCapacity) break;
        for (size_t k = 0; k < n && i < count; ++k, ++i) {
          px[i].Hole = false;
          px[i].Color = Word(s.Data.get() + at + k * bpp);
          px[i].Alpha = alpha ? s.Data[at + k * bpp + 2] : 255;
        }
        at += n * bpp;
      } else {
        i += n;
      }
    }
    return px;
  }
  uint16_t key = s.KeyColor();
  for (size_t i = 0; i < count && (i + 1) * bpp <= s.DataCapacity; ++i) {
    const uint8_t *p = s.Data.get() + i * bpp;
    px[i].Color = Word(p);
    px[i].Alpha = alpha ? p[2] : 255;
    px[i].Hole = !alpha && (s.Flags & SPR_ColorKey) && px[i].Color == key;
  }
  return px;
}

void Put(const sprite &s, const source_pixel &p, uint8_t *t, bool alphaTarget, uint8_t alpha) {
  uint8_t f = s.Format();
  if (p.Hole) return;
  uint16_t d = Word(t);
  uint16_t out;
  if (f == SPR_FormatAlpha || f == SPR_FormatRleAlpha) {
    if (f == SPR_FormatRleAlpha && alphaTarget) return; // not drawn
    out = BlendReference(d, p.Color, p.Alpha);
    if (alphaTarget) {
      unsigned sum = unsigned(t[2]) + p.Alpha;
      // At 255 the source alpha replaces the target's; otherwise they add up and stop at 255, so
      // 200 and 100 give 255.
      t[2] = alpha == 255 ? p.Alpha : uint8_t(sum > 255 ? 255 : sum);
    }
  } else {
    out = p.Color;
    if (alphaTarget) {
      // Run-length pixels write the alpha byte only when alpha is not 255, plain and keyed ones
      // only when it is.
      if (f == SPR_FormatRle) {
        if (alpha != 255) t[2] = alpha;
      } else if (alpha == 255) {
        t[2] = 255;
      }
    }
  }
  t[0] = uint8_t(out);
  t[1] = uint8_t(out >> 8);
}

// Source pixel (i, j) of [left,right) x [top,bottom) lands at
// (x + i - left, y + j - top) when that is inside the clip area.
void Draw(const sprite &s, int64_t x, int64_t y, int64_t left, int64_t top, int64_t right, int64_t bottom,
          void *pixels, int pitch, int W, int H, uint8_t targetFlags, uint8_t alpha) {
  if (!s.HasDrawablePixels() || s.PixelCount() == 0) return;
  std::vector<source_pixel> px = Decode(s);
  bool alphaTarget = (targetFlags & SPR_Alpha) != 0;
  int tbpp = alphaTarget ? 3 : 2;
  for (int64_t j = top < 0 ? 0 : top; j < bottom && j < s.Height; ++j)
    for (int64_t i = left < 0 ? 0 : left; i < right && i < s.Width; ++i) {
      // A negative left shifts the picture right: with x 0 and left -5, source column 0 lands at
      // 5. The 64-bit sums cannot overflow for int arguments.
      int64_t tx = x + i - left, ty = y + j - top;
      if (tx < 0 || ty < 0 || tx >= W || ty >= H) continue;
      uint8_t *t = static_cast<uint8_t *>(pixels) + ty * pitch + tx * tbpp;
      Put(s, px[size_t(j * s.Width + i)], t, alphaTarget, alpha);
    }
}

} // namespace

void BlitReference(const sprite &s, int x, int y, void *pixels, int pitch, int W, int H, uint8_t targetFlags,
                   uint8_t alpha) {
  Draw(s, x, y, 0, 0, s.Width, s.Height, pixels, pitch, W, H, targetFlags, alpha);
}

void BlitRectReference(const sprite &s, int x, int y, int left, int top, int right, int bottom, void *pixels,
                       int pitch, int W, int H, uint8_t targetFlags, uint8_t alpha) {
  Draw(s, x, y, left, top, right, bottom, pixels, pitch, W, H, targetFlags, alpha);
}
