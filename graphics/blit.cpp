// sprite::Blit and sprite::BlitRect: clipping, then one worker per source
// format and target kind over the visible source rectangle.
#include <algorithm>
#include <cstring>

#include "engine/little_endian.h"
#include "engine/result.h"
#include "graphics/blit_rows.h"
#include "graphics/sprites/run_length.h"
#include "graphics/sprites/sprite.h"

#define ALWAYS_INLINE __attribute__((always_inline))

namespace {

struct blit_job {
  int64_t SX0, SY0, SX1, SY1; // visible source rectangle
  uint8_t *Dst;               // target pixel under (SX0, SY0)
  ptrdiff_t Pitch;
  bool AlphaTarget;
  uint8_t Alpha;
};

// Raw formats 0, 2 and 10; the loop is chosen once per call.
void BlitRaw(const sprite &s, const blit_job &j) {
  const int bpp = s.BytesPerPixel();
  const size_t n = size_t(j.SX1 - j.SX0);
  const size_t srcPitch = size_t(s.Width) * bpp;
  const uint8_t *src = s.Data.get() + size_t(j.SY0) * srcPitch + size_t(j.SX0) * bpp;
  uint8_t *dst = j.Dst;
  const int64_t rows = j.SY1 - j.SY0;
  const uint8_t f = s.Format();
  const bool keyed = f == SPR_FormatKeyed;
  const uint16_t key = keyed ? s.KeyColor() : 0;

  if (f == SPR_FormatAlpha) {
    const blend_layout layout = CurrentBlendLayout();
    for (int64_t row = 0; row < rows; ++row, src += srcPitch, dst += j.Pitch) {
      if (!j.AlphaTarget) {
        BlendRow(dst, src, n, layout);
        continue;
      }
      for (size_t i = 0; i < n; ++i) {
        const uint8_t *p = src + i * 3;
        uint8_t *t = dst + i * 3;
        PutU16(t, BlendPixel(GetU16(t), GetU16(p), p[2], layout));
        unsigned sum = unsigned(t[2]) + p[2];
        t[2] = j.Alpha == 255 ? p[2] : uint8_t(std::min(sum, 255u));
      }
    }
  } else if (j.AlphaTarget) {
    for (int64_t row = 0; row < rows; ++row, src += srcPitch, dst += j.Pitch)
      for (size_t i = 0; i < n; ++i) {
        uint16_t w = GetU16(src + i * 2);
        if (keyed && w == key) continue;
        uint8_t *t = dst + i * 3;
        PutU16(t, w);
        if (j.Alpha == 255) t[2] = 255;
      }
  } else if (keyed) {
    CopyRectKeyed({dst, j.Pitch, src, srcPitch, n, size_t(rows), key});
  } else {
    for (int64_t row = 0; row < rows; ++row, src += srcPitch, dst += j.Pitch)
      CopyPixels(dst, src, n);
  }
}

// Whole rows of a stream whose runs end at the row ends (all that the
// encoder writes and the bits reader accepts): one test per run word. A run
// that crosses a row end is split and the rest handed back to the cursor,
// so the pixels are those of the careful walk. Answers the rows finished;
// `ended` is set when the stream ran out.
template <size_t Bpp, typename Literal>
ALWAYS_INLINE inline int64_t DrawWholeRows(run_length_cursor &c, uint32_t width, int64_t rows, uint8_t *dst,
                                           ptrdiff_t pitch, bool &ended, Literal literal) {
  const uint8_t *p = c.P, *const end = c.End;
  constexpr size_t bpp = Bpp;
  // A row whose runs each advance by at least one pixel and stay inside it
  // takes at most this many bytes.
  const size_t rowBytes = size_t(width) * (2 + bpp);
  for (int64_t row = 0; row < rows; ++row, dst += pitch) {
    uint32_t x = 0;
    if (size_t(end - p) >= rowBytes) {
      // The whole row is inside the block: no end tests. Empty runs and runs
      // past the row end leave this loop for the careful one below.
      while (x < width) {
        const uint32_t w = GetU16(p);
        const uint32_t k = w & RLE_MaxRun;
        if (__builtin_expect(k - 1 >= width - x, 0)) break;
        p += 2;
        if (w & RLE_Literal) {
          literal(dst, x, p, k);
          p += k * bpp;
        }
        x += k;
      }
    }
    while (x < width) {
      if (end - p < 2) {
        ended = true;
        return row;
      }
      const uint32_t w = GetU16(p);
      p += 2;
      const uint32_t k = w & RLE_MaxRun;
      const uint32_t room = width - x;
      if (w & RLE_Literal) {
        if (size_t(end - p) < k * bpp) {
          ended = true;
          return row;
        }
        if (k > room) {
          literal(dst, x, p, room);
          c.P = p + room * bpp;
          c.Left = k - room;
          c.Literal = true;
          return row + 1;
        }
        literal(dst, x, p, k);
        p += k * bpp;
      } else if (k > room) {
        c.P = p;
        c.Left = k - room;
        c.Literal = false;
        return row + 1;
      }
      x += k;
    }
  }
  c.P = p;
  c.Left = 0;
  return rows;
}

// Run-length formats 3 and 11; the stream is one continuous sequence of
// pixels, so runs are split at the clip edges. Whole rows go to
// DrawWholeRows, the rest (clipped columns, runs split at a row end) pixel
// piece by piece.
template <size_t Bpp, typename Literal>
ALWAYS_INLINE inline void DrawRuns(run_length_cursor &c, const sprite &s, const blit_job &j,
                                   Literal literal) {
  const uint64_t width = uint64_t(s.Width);
  const uint32_t n = uint32_t(j.SX1 - j.SX0);
  const uint64_t gap = width - n;
  if (!c.Skip(uint64_t(j.SY0) * width + uint64_t(j.SX0))) return;
  uint8_t *dst = j.Dst;
  int64_t row = j.SY0;
  while (row < j.SY1) {
    if (gap == 0 && c.Left == 0) {
      bool ended = false;
      int64_t done = DrawWholeRows<Bpp>(c, n, j.SY1 - row, dst, j.Pitch, ended, literal);
      if (ended) return;
      row += done;
      dst += done * j.Pitch;
      continue;
    }
    if (!c.Take(n, [&](uint32_t x, bool lit, const uint8_t *p, uint32_t k) {
          if (lit) literal(dst, x, p, k);
        }))
      return;
    ++row;
    dst += j.Pitch;
    if (gap && row < j.SY1 && !c.Skip(gap)) return;
  }
}

// Rows of a stream found sound (sprite::HasSoundRuns): every run stays in
// its row and the rows are all there, so neither the row ends nor the
// block's end need a test. The stream starts at p, at the start of a row.
template <size_t Bpp, typename Literal>
ALWAYS_INLINE inline void DrawSoundRows(const uint8_t *p, uint32_t width, int64_t rows, uint8_t *dst,
                                        ptrdiff_t pitch, Literal literal) {
  for (; rows > 0; --rows, dst += pitch)
    for (uint32_t x = 0; x < width;) {
      const uint32_t w = GetU16(p);
      const uint32_t k = w & RLE_MaxRun;
      p += 2;
      if (w & RLE_Literal) {
        literal(dst, x, p, k);
        p += k * Bpp;
      }
      x += k;
    }
}

// The start of row `rows` of a sound stream.
inline const uint8_t *SkipSoundRows(const uint8_t *p, uint32_t width, int64_t rows, size_t bpp) {
  for (; rows > 0; --rows)
    for (uint32_t x = 0; x < width;) {
      const uint32_t w = GetU16(p);
      const uint32_t k = w & RLE_MaxRun;
      p += (w & RLE_Literal) ? 2 + k * bpp : 2;
      x += k;
    }
  return p;
}

// Draws the rows of j with literal: sound streams drawn across their whole
// width go the short way, everything else the careful one.
template <size_t Bpp, typename Literal>
ALWAYS_INLINE inline void DrawStream(const sprite &s, bool sound, const blit_job &j, Literal literal) {
  if (sound && j.SX0 == 0 && j.SX1 == s.Width) {
    const uint32_t width = uint32_t(s.Width);
    DrawSoundRows<Bpp>(SkipSoundRows(s.Data.get(), width, j.SY0, Bpp), width, j.SY1 - j.SY0, j.Dst, j.Pitch,
                       literal);
    return;
  }
  run_length_cursor c(s.Data.get(), s.DataCapacity, int(Bpp));
  DrawRuns<Bpp>(c, s, j, literal);
}

// Literal runs of 16-bit pixels into a 16-bit target.
struct copy_pixels {
  void operator()(uint8_t *row, uint32_t x, const uint8_t *p, uint32_t k) const {
    CopyPixels(row + size_t(x) * 2, p, k);
  }
};

void CopyRunsPlain(const sprite &s, bool sound, const blit_job &j) {
  DrawStream<2>(s, sound, j, copy_pixels{});
}

using copy_runs_fn = void (*)(const sprite &, bool, const blit_job &);

#ifdef TARMO_BLIT_VECTORS
struct copy_pixels_masked {
  TARGET_MASKED_MOVES void operator()(uint8_t *row, uint32_t x, const uint8_t *p, uint32_t k) const {
    CopyPixelsMasked(row + size_t(x) * 2, p, k);
  }
};

TARGET_MASKED_MOVES void CopyRunsMasked(const sprite &s, bool sound, const blit_job &j) {
  DrawStream<2>(s, sound, j, copy_pixels_masked{});
}

const copy_runs_fn CopyRunsFn = HasMaskedMoves() ? CopyRunsMasked : CopyRunsPlain;
#else
const copy_runs_fn CopyRunsFn = CopyRunsPlain;
#endif

int BlitRle(const sprite &s, const blit_job &j) {
  const uint8_t f = s.Format();
  if (f == SPR_FormatRleAlpha && j.AlphaTarget) return RES_Unsupported;
  const bool sound = s.HasSoundRuns();
  if (f == SPR_FormatRleAlpha) {
    const blend_layout layout = CurrentBlendLayout();
    DrawStream<3>(s, sound, j, [layout](uint8_t *row, uint32_t x, const uint8_t *p, uint32_t k) {
      BlendRow(row + size_t(x) * 2, p, k, layout);
    });
  } else if (!j.AlphaTarget) {
    CopyRunsFn(s, sound, j);
  } else {
    const bool setAlpha = j.Alpha != 255;
    const uint8_t a = j.Alpha;
    DrawStream<2>(s, sound, j, [setAlpha, a](uint8_t *row, uint32_t x, const uint8_t *p, uint32_t k) {
      uint8_t *t = row + size_t(x) * 3;
      for (uint32_t i = 0; i < k; ++i, t += 3, p += 2) {
        t[0] = p[0];
        t[1] = p[1];
        if (setAlpha) t[2] = a;
      }
    });
  }
  return RES_Ok;
}

int RunJob(const sprite &s, const blit_job &j) {
  return s.IsRle() ? BlitRle(s, j) : (BlitRaw(s, j), RES_Ok);
}

blit_job MakeJob(int64_t sx0, int64_t sy0, int64_t sx1, int64_t sy1, int64_t dx, int64_t dy, void *pixels,
                 int pitch, uint8_t targetFlags, uint8_t alpha) {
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
  return RunJob(*this, MakeJob(sx, sy, ex, ey, std::max<int64_t>(X, 0), std::max<int64_t>(Y, 0), pixels,
                               pitch, targetFlags, alpha));
}

int sprite::BlitRect(int x, int y, int left, int top, int right, int bottom, void *pixels, int pitch, int W,
                     int H, uint8_t targetFlags, uint8_t alpha) const {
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
