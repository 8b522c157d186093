/*
 * Fades a sprite by a percentage held times 256 in Value. A sprite that has alpha is changed in
 * place; one without gets a new block of 3-byte pixels, built by AddAlphaToStream for run-length
 * data or by a plain loop for raw data, and installed once complete, so a failure leaves the old
 * pixels.
 */
#include "graphics/effects/alpha_effect.h"

#include <cstring>

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"

using namespace effect_pixels;

namespace {

uint8_t ClampByte(int64_t v) {
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// A run-length stream with 2-byte literals rewritten with 3-byte literals
// carrying alpha; the run words stay. Null when the stream is damaged or
// the memory cannot be had.
std::unique_ptr<uint8_t[]> AddAlphaToStream(const sprite &s, uint8_t alpha, std::size_t *size) {
  const uint64_t pixels = s.PixelCount();
  // First pass: the stream's length in the new layout.
  uint64_t bytes = 0, covered = 0;
  {
    run_length_cursor c(s.Data.get(), s.DataCapacity, 2);
    // Next leaves P just behind the run word, and the caller steps over the literals. Running out
    // of stream ends the loop with covered too small.
    while (covered < pixels && c.Next()) {
      bytes += 2;
      if (c.Literal) {
        bytes += uint64_t(c.Left) * 3;
        c.P += std::size_t(c.Left) * 2;
      }
      covered += c.Left;
    }
  }
  if (covered < pixels || bytes > SPR_MaxDataSize) return nullptr;
  // Two zeroed bytes follow the last run and are counted in the size.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[std::size_t(bytes) + 2]());
  if (!block) return nullptr;
  uint8_t *o = block.get();
  run_length_cursor c(s.Data.get(), s.DataCapacity, 2);
  // Must stop on the same run as the first pass, since the block was sized from that.
  for (covered = 0; covered < pixels && c.Next(); covered += c.Left) {
    std::memcpy(o, c.P - 2, 2);
    o += 2;
    if (!c.Literal) continue;
    for (uint32_t i = 0; i < c.Left; ++i, o += 3, c.P += 2) {
      std::memcpy(o, c.P, 2);
      o[2] = alpha;
    }
  }
  *size = std::size_t(bytes) + 2;
  return block;
}

} // namespace

int alpha_effect::Apply(sprite &image) {
  if (Value / 256 == 0) return RES_Ok;
  if (!image.Data) return RES_Ok;
  if (image.Flags & SPR_Alpha) {
    // 50 percent is 12800: 255 * 12800 / 100 = 32640, and / 256 gives 127 to subtract.
    const int64_t a = (int64_t(255) * Value / 100) / 256;
    const uint8_t threshold = image.KeyR;
    ForEachPixel(image, [&](uint8_t *p) {
      // Alphas at or below the threshold stay as they are.
      if (p[2] > threshold) p[2] = ClampByte(p[2] - a);
    });
    image.RaiseVersion();
    return RES_Ok;
  }
  // The opacity left over: 25600 is 100 percent, and a larger Value goes negative and clamps to 0.
  const uint8_t o = ClampByte((int64_t(255) * (25600 - int64_t(Value)) / 100) / 256);
  std::size_t size = 0;
  if (image.IsRle()) {
    std::unique_ptr<uint8_t[]> block = AddAlphaToStream(image, o, &size);
    if (!block) return RES_Fail;
    InstallPixels(image, std::move(block), size, image.Width, image.Height,
                  static_cast<uint8_t>(image.Flags | SPR_Alpha));
    return RES_Ok;
  }
  if (!image.HasDrawablePixels()) return RES_Fail;
  std::unique_ptr<uint8_t[]> block = NewPixels(image.Width, image.Height, 3, &size);
  if (!block) return RES_Fail;
  const uint16_t key = image.KeyColor();
  const uint64_t pixels = image.PixelCount();
  for (uint64_t i = 0; i < pixels; ++i) {
    uint16_t w = GetU16(image.Data.get() + i * 2);
    PutU16(block.get() + i * 3, w);
    // Key pixels keep their colour word but become fully transparent, since the new format marks
    // holes by alpha.
    block[i * 3 + 2] = w == key ? 0 : o;
  }
  InstallPixels(image, std::move(block), size, image.Width, image.Height, SPR_FormatAlpha);
  // KeyR is the threshold of a later Apply; at 0, any pixel not yet fully transparent can fade
  // further.
  image.KeyR = 0;
  return RES_Ok;
}
