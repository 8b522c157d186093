#pragma once
// Sprites with made-up pixels for the graphics tests.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/little_endian.h"
#include "graphics/sprites/sprite.h"

namespace sprite_fixtures {

// A pixel block's colour word.
inline uint16_t Word(const uint8_t *p) {
  return GetU16(p);
}
inline void PutWord(uint8_t *p, uint16_t w) {
  PutU16(p, w);
}

// A raw sprite of the given format (0, 2 or 10) filled from the colour
// words (and alpha bytes for format 10).
inline void MakeRaw(sprite &s, int w, int h, uint8_t format, const std::vector<uint16_t> &colors,
                    const std::vector<uint8_t> &alphas = {}) {
  s.Init("", w, h, 0, 0, format, 1, true); // key RGB(1,0,0): colour 0, alpha threshold 1
  int bpp = s.BytesPerPixel();
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    PutWord(s.Data.get() + i * bpp, colors[i]);
    if (bpp == 3) s.Data[i * bpp + 2] = alphas[i];
  }
}

// Seeded pixels: stretches of key colour (0) and of random colours, so
// run-length forms get runs of every length; alpha bytes mix 0, 255 and
// values between.
inline void MakeRandom(sprite &s, int w, int h, uint8_t format, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint16_t> colors(size_t(w) * h);
  std::vector<uint8_t> alphas(colors.size());
  bool hole = false;
  int left = 0;
  for (size_t i = 0; i < colors.size(); ++i) {
    if (left-- <= 0) {
      hole = rng() % 3 == 0;
      left = int(rng() % 7);
    }
    colors[i] = hole ? 0 : uint16_t(rng() | 1);
    uint32_t r = rng() % 4;
    alphas[i] = hole ? 0 : r == 0 ? 255 : r == 1 ? 0 : uint8_t(rng());
  }
  uint8_t raw = format;
  if (format == SPR_FormatRle) raw = SPR_FormatKeyed;
  if (format == SPR_FormatRleAlpha) raw = SPR_FormatAlpha;
  MakeRaw(s, w, h, raw, colors, alphas);
  if (raw != format) s.Convert(format);
}

} // namespace sprite_fixtures
