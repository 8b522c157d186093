// sprite::Blit and sprite::BlitRect: clipping, then one worker per source
// format and target kind over the visible source rectangle.
#include <algorithm>
#include <cstring>

#include "engine/result.h"
#include "graphics/blit_rows.h"
#include "graphics/run_length.h"
#include "graphics/sprite.h"

namespace {

struct blit_job {
  int64_t SX0, SY0, SX1, SY1; // visible source rectangle
  uint8_t *Dst;               // target pixel under (SX0, SY0)
  ptrdiff_t Pitch;
  bool AlphaTarget;
  uint8_t Alpha;
};

inline uint16_t Word(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
inline void PutWord(uint8_t *p, uint16_t w) {
  p[0] = uint8_t(w);
  p[1] = uint8_t(w >> 8);
}

// Raw formats 0, 2 and 10.
void BlitRaw(const sprite &s, const blit_job &j) {
  const int bpp = s.BytesPerPixel();
  const size_t n = size_t(j.SX1 - j.SX0);
  const size_t srcPitch = size_t(s.Width) * bpp;
  const uint8_t *src = s.Data + size_t(j.SY0) * srcPitch + size_t(j.SX0) * bpp;
  uint8_t *dst = j.Dst;
  const uint8_t f = s.Format();
  const uint16_t key = s.KeyColor();
  const bool keyed = f == SPR_FormatKeyed;
  const blend_layout layout = CurrentBlendLayout();
  for (int64_t row = j.SY0; row < j.SY1; ++row, src += srcPitch, dst += j.Pitch) {
    if (f == SPR_FormatAlpha) {
      if (!j.AlphaTarget) {
        BlendRow(dst, src, n, layout);
        continue;
      }
      for (size_t i = 0; i < n; ++i) {
        const uint8_t *p = src + i * 3;
        uint8_t *t = dst + i * 3;
        PutWord(t, BlendPixel(Word(t), Word(p), p[2], layout));
        unsigned sum = unsigned(t[2]) + p[2];
        t[2] = j.Alpha == 255 ? p[2] : uint8_t(std::min(sum, 255u));
      }
    } else if (!j.AlphaTarget) {
      if (keyed)
        CopyRowKeyed(reinterpret_cast<uint16_t *>(dst), reinterpret_cast<const uint16_t *>(src), n, key);
      else
        std::memcpy(dst, src, n * 2);
    } else {
      for (size_t i = 0; i < n; ++i) {
        uint16_t w = Word(src + i * 2);
        if (keyed && w == key) continue;
        uint8_t *t = dst + i * 3;
        PutWord(t, w);
        if (j.Alpha == 255) t[2] = 255;
      }
    }
  }
}

// Short literal runs are copied in line; memcpy's call costs more than it
// saves below a few pixels.
inline void CopyWords(uint8_t *dst, const uint8_t *src, uint32_t k) {
  if (k <= 4) {
    for (uint32_t i = 0; i < k * 2; ++i) dst[i] = src[i];
  } else {
    std::memcpy(dst, src, size_t(k) * 2);
  }
}

// Run-length formats 3 and 11; the stream is one continuous sequence of
// pixels, so runs are split at the clip edges.
int BlitRle(const sprite &s, const blit_job &j) {
  const uint8_t f = s.Format();
  if (f == SPR_FormatRleAlpha && j.AlphaTarget) return RES_Unsupported;
  const int bpp = s.BytesPerPixel();
  run_length_cursor c(s.Data, s.DataCapacity, bpp);
  const uint64_t width = uint64_t(s.Width);
  const uint32_t n = uint32_t(j.SX1 - j.SX0);
  const uint64_t gap = width - n;
  if (!c.Skip(uint64_t(j.SY0) * width + uint64_t(j.SX0))) return RES_Ok;
  const blend_layout layout = CurrentBlendLayout();
  uint8_t *dst = j.Dst;
  for (int64_t row = j.SY0; row < j.SY1; ++row, dst += j.Pitch) {
    bool ok;
    if (f == SPR_FormatRleAlpha) {
      ok = c.Take(n, [&](uint32_t x, bool literal, const uint8_t *p, uint32_t k) {
        if (literal) BlendRow(dst + size_t(x) * 2, p, k, layout);
      });
    } else if (!j.AlphaTarget) {
      ok = c.Take(n, [&](uint32_t x, bool literal, const uint8_t *p, uint32_t k) {
        if (literal) CopyWords(dst + size_t(x) * 2, p, k);
      });
    } else {
      const bool setAlpha = j.Alpha != 255;
      const uint8_t a = j.Alpha;
      ok = c.Take(n, [&](uint32_t x, bool literal, const uint8_t *p, uint32_t k) {
        if (!literal) return;
        uint8_t *t = dst + size_t(x) * 3;
        for (uint32_t i = 0; i < k; ++i, t += 3, p += 2) {
          t[0] = p[0];
          t[1] = p[1];
          if (setAlpha) t[2] = a;
        }
      });
    }
    if (!ok) break;
    if (gap && row + 1 < j.SY1 && !c.Skip(gap)) break;
  }
  return RES_Ok;
}

int RunJob(const sprite &s, const blit_job &j) {
  return s.IsRle() ? BlitRle(s, j) : (BlitRaw(s, j), RES_Ok);
}

blit_job MakeJob(int64_t sx0, int64_t sy0, int64_t sx1, int64_t sy1, int64_t dx, int64_t dy,
                 void *pixels, int pitch, uint8_t targetFlags, uint8_t alpha) {
  blit_job j;
  j.SX0 = sx0;
  j.SY0 = sy0;
  j.SX1 = sx1;
  j.SY1 = sy1;
  j.AlphaTarget = (targetFlags & SPR_Alpha) != 0;
  j.Dst = static_cast<uint8_t *>(pixels) + dy * pitch + dx * (j.AlphaTarget ? 3 : 2);
  j.Pitch = pitch;
  j.Alpha = alpha;
  return j;
}

} // namespace

int sprite::Blit(int x, int y, void *pixels, int pitch, int W, int H, uint8_t targetFlags,
                 uint8_t alpha) const {
  if (!HasDrawablePixels()) return RES_Ok;
  if (!IsSpriteFormat(Flags)) return RES_Unsupported;
  const int64_t X = x, Y = y, w = Width, h = Height;
  if (X >= W || Y >= H) return RES_Bounds;
  if (X + w < 0 || Y + h < 0) return RES_Bounds;
  const int64_t sx = std::max<int64_t>(0, -X), sy = std::max<int64_t>(0, -Y);
  const int64_t ex = X + w <= W ? w : W - X, ey = Y + h <= H ? h : H - Y;
  if (ex <= sx || ey <= sy) return RES_Ok; // nothing visible
  return RunJob(*this, MakeJob(sx, sy, ex, ey, std::max<int64_t>(X, 0), std::max<int64_t>(Y, 0),
                               pixels, pitch, targetFlags, alpha));
}

int sprite::BlitRect(int x, int y, int left, int top, int right, int bottom, void *pixels,
                     int pitch, int W, int H, uint8_t targetFlags, uint8_t alpha) const {
  if (!HasDrawablePixels()) return RES_Ok;
  if (!IsSpriteFormat(Flags)) return RES_Unsupported;
  int64_t X = x, Y = y, l = left, t = top, r = right, b = bottom;
  if (l < 0) X -= l, l = 0;
  if (t < 0) Y -= t, t = 0;
  r = std::min<int64_t>(r, Width);
  b = std::min<int64_t>(b, Height);
  if (X >= W || Y >= H) return RES_Bounds;
  if (X + (r - l) < 0 || Y + (b - t) < 0) return RES_Bounds;
  if (X + (r - l) > W) r = l - X + W;
  if (Y + (b - t) > H) b = t - Y + H;
  if (X < 0) l -= X, X = 0;
  if (Y < 0) t -= Y, Y = 0;
  // An empty or inverted rectangle draws nothing.
  if (l >= r || t >= b) return RES_Ok;
  if (l == 0 && t == 0 && r == Width && b == Height)
    return Blit(int(X), int(Y), pixels, pitch, W, H, targetFlags, alpha);
  return RunJob(*this, MakeJob(l, t, r, b, X, Y, pixels, pitch, targetFlags, alpha));
}
