#pragma once
// A picture decoded from an image file, already in the display's 16-bit
// colour words: what a decoder hands on to become a sprite.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int {
  IMG_KeyBlack = 2,      // colour key, key black
  IMG_KeyFirstPixel = 6, // colour key taken from the first pixel (black here)
  IMG_Alpha = 10,        // colour key and an alpha byte per pixel
};

struct decoded_image {
  int Width = 0;
  int Height = 0;
  int Flags = IMG_KeyBlack;
  std::vector<uint16_t> Color; // Width x Height, rows top to bottom
  std::vector<uint8_t> Alpha;  // same size when Flags is IMG_Alpha, else empty
};

// The largest picture a decoder accepts: 16384 pixels a side and 16 M
// pixels in all, far above any artwork, so a lying header cannot make a
// decoder allocate the impossible.
constexpr int IMG_MaxSide = 16384;
constexpr int64_t IMG_MaxPixels = int64_t(1) << 24;

inline bool ImageSizeAllowed(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= IMG_MaxSide && h <= IMG_MaxSide && w * h <= IMG_MaxPixels;
}

// An 8-bit triple as a colour word: the low bits are cut off. bits is the
// display's bits per pixel (16 for 5-6-5, 15 for 5-5-5).
inline uint16_t PackColor(uint8_t r, uint8_t g, uint8_t b, int bits) {
  if (bits == 16) return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// Sizes the buffers of a picture; false when the size is not allowed.
inline bool PrepareImage(decoded_image &img, int64_t w, int64_t h, int flags) {
  if (!ImageSizeAllowed(w, h)) return false;
  img.Width = static_cast<int>(w);
  img.Height = static_cast<int>(h);
  img.Flags = flags;
  std::size_t n = static_cast<std::size_t>(w * h);
  img.Color.assign(n, 0);
  if (flags == IMG_Alpha)
    img.Alpha.assign(n, 0);
  else
    img.Alpha.clear();
  return true;
}
