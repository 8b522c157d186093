/*
 * Punches transparent holes in a checkerboard pattern, after turning a run-length picture raw so
 * that a pixel can be addressed by row and column.
 */
#include "graphics/effects/checker_effect.h"

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/effect_pixels.h"
#include "graphics/effects/effect_record.h"

using namespace effect_pixels;

int checker_effect::Apply(sprite &image) {
  if (Value / 256 == 0) return RES_Ok;
  if (!MakePlain(image)) return RES_Fail;
  const int64_t W = image.Width, H = image.Height;
  if (W <= 0 || H <= 0) return RES_Ok;
  const int bpp = image.BytesPerPixel();
  const bool alpha = (image.Flags & SPR_Alpha) != 0;
  const uint16_t key = image.KeyColor();
  for (int64_t r = 0; r < H; ++r) {
    // W / 2 pixels two apart, starting at 0 or 1 by row.
    for (int64_t i = 0, c = r % 2; i < W / 2; ++i, c += 2) {
      // With W = 4, row 0 clears columns 0 and 2, row 1 columns 1 and 3. An alpha picture keeps
      // its colour word and loses just its alpha byte.
      uint8_t *p = image.Data.get() + (r * W + c) * bpp;
      if (alpha)
        p[2] = 0;
      else
        PutU16(p, key);
    }
  }
  image.RaiseVersion();
  return RES_Ok;
}
