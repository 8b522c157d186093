/*
 * Supplies the arithmetic and block handling that effects build on. Colour changes go from
 * ChannelStep through AddToPixels to AddChannels, while effects that replace the picture build a
 * block with NewPixels and hand it to InstallPixels. Pixel and size changes end by raising the
 * version stamp, which effect_cache uses to tell pictures apart.
 */
#include "graphics/effects/effect_pixels.h"

#include <climits>
#include <cmath>
#include <new>

#include "engine/result.h"

namespace effect_pixels {

int32_t ClampInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t TruncInt(double v, int32_t nan) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return nan;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

namespace {

int64_t Clamp(int64_t v, int64_t hi) {
  return v < 0 ? 0 : (v > hi ? hi : v);
}

} // namespace

uint16_t AddChannels(uint16_t pixel, int64_t dr, int64_t dg, int64_t db, const display_format &f) {
  // Steps beyond a channel's whole range act as the whole range.
  auto limit = [](int64_t d) { return d > 64 ? 64 : (d < -64 ? -64 : d); };
  const int greenStep = f.Bits == 16 ? 6 : 5;
  // Channels are changed in place within the word, so clamping at the mask stops a carry into the
  // neighbour: red 30 plus 3 becomes 31.
  int64_t r = Clamp(int64_t(pixel & f.RMask) + limit(dr) * (int64_t(1) << f.RedShift()), f.RMask);
  int64_t g = Clamp(int64_t(pixel & f.GMask) + limit(dg) * (int64_t(1) << greenStep), f.GMask);
  int64_t b = Clamp(int64_t(pixel & f.BMask) + limit(db), f.BMask);
  // The top bit of a 5-5-5 word is not a channel and stays as it was.
  uint16_t other = static_cast<uint16_t>(pixel & ~(f.RMask | f.GMask | f.BMask));
  return static_cast<uint16_t>(other | r | g | b);
}

int32_t ChannelStep(int32_t value) {
  // 50 percent is 12800: 79 x 12800 >> 8 is 3950, and dividing by 256 gives 15. 3 percent still
  // gives 0, and 4 percent gives 1.
  return ClampInt(((int64_t(79) * value) >> 8) / 256);
}

void AddToPixels(sprite &s, int32_t dr, int32_t dg, int32_t db) {
  if (dr == 0 && dg == 0 && db == 0) return;
  const display_format &f = DisplayFormat();
  ForEachPixel(s, [&](uint8_t *p) { PutU16(p, AddChannels(GetU16(p), dr, dg, db, f)); });
  s.RaiseVersion();
}

bool MakePlain(sprite &s) {
  if (s.IsRle() && s.Convert(static_cast<uint8_t>(s.Format() & ~SPR_Rle)) != RES_Ok) return false;
  if (s.IsRle()) return false;
  // An empty picture counts as plain, so callers must handle zero sizes themselves, as
  // checker_effect does.
  if (s.PixelCount() == 0) return true;
  return s.HasDrawablePixels();
}

std::unique_ptr<uint8_t[]> NewPixels(int64_t w, int64_t h, int bpp, std::size_t *size) {
  if (w < 0 || h < 0) return nullptr;
  uint64_t n = uint64_t(w) * uint64_t(h);
  // Dividing back detects a product that wrapped in 64 bits.
  if (w != 0 && n / uint64_t(w) != uint64_t(h)) return nullptr;
  if (n > SPR_MaxDataSize / 3) return nullptr;
  n = n * uint64_t(bpp) + 2;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[std::size_t(n)]());
  if (block) *size = std::size_t(n);
  return block;
}

void InstallPixels(sprite &s, std::unique_ptr<uint8_t[]> block, std::size_t size, int w, int h,
                   uint8_t flags) {
  // The old pixels are released here, so callers must have finished reading them.
  s.FreeBitData();
  s.AdoptBitData(std::move(block), size);
  s.Width = w;
  s.Height = h;
  s.Flags = flags;
  s.RaiseVersion();
}

void MakeEmpty(sprite &s) {
  std::size_t size = 0;
  std::unique_ptr<uint8_t[]> block = NewPixels(0, 0, s.BytesPerPixel(), &size);
  if (block) {
    InstallPixels(s, std::move(block), size, 0, 0, static_cast<uint8_t>(s.Flags & ~SPR_Rle));
  } else {
    // Without memory for even the spare bytes, the sprite still ends with the same size and flags,
    // but has no block.
    s.FreeBitData();
    s.Width = s.Height = 0;
    s.Flags = static_cast<uint8_t>(s.Flags & ~SPR_Rle);
    s.RaiseVersion();
  }
}

} // namespace effect_pixels
