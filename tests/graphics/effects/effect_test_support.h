#pragma once
// Small pictures and pixel access for the effect, track and text tests.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/sprites/sprite.h"

namespace effect_support {

inline uint16_t WordAt(const sprite &s, int x, int y) {
  const int bpp = s.BytesPerPixel();
  uint16_t v;
  std::memcpy(&v, s.Data.get() + (static_cast<std::size_t>(y) * s.Width + x) * bpp, 2);
  return v;
}

inline uint8_t AlphaAt(const sprite &s, int x, int y) {
  return s.Data[(static_cast<std::size_t>(y) * s.Width + x) * 3 + 2];
}

// All colour words of a raw picture, row by row.
inline std::vector<uint16_t> Words(const sprite &s) {
  std::vector<uint16_t> out;
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x)
      out.push_back(WordAt(s, x, y));
  return out;
}

// The picture drawn as 16-bit words on a background of fill.
inline std::vector<uint16_t> Drawn(const sprite &s, int w, int h, uint16_t fill = 0x1234) {
  std::vector<uint16_t> out(static_cast<std::size_t>(w) * h, fill);
  s.Blit(0, 0, out.data(), w * 2, w, h, 0, 255);
  return out;
}

} // namespace effect_support
