#pragma once
// Small writers of the image formats the decoders read, so tests build
// their fixtures in code: BMP, TGA, PCX, PSD and GIF (with an LZW encoder).
#include "graphics/images/decoded_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace image_fixtures {

struct rgba_image {
  int W = 0, H = 0;
  std::vector<uint8_t> Px; // R, G, B, A per pixel, rows top to bottom
  const uint8_t *At(int x, int y) const { return &Px[(std::size_t(y) * W + x) * 4]; }
};

// A deterministic picture with varied colours and alpha.
rgba_image Pattern(int w, int h, uint32_t seed = 1);
// A picture of at most 256 colours, as indices into a palette.
struct indexed_image {
  int W = 0, H = 0;
  std::vector<uint8_t> Index;
  uint8_t Palette[768] = {};
};
indexed_image IndexedPattern(int w, int h, uint32_t seed = 1);

// What a decoder must produce from the picture: the colour words.
std::vector<uint16_t> ExpectedColors(const rgba_image &img, int bits);
std::vector<uint16_t> ExpectedColors(const indexed_image &img, int bits);

std::string WriteBmp(const rgba_image &img, int bitCount, bool topDown = false);
std::string WriteTga(const rgba_image &img, int depth, bool rle, bool topFirst, const std::string &id = "");
std::string WritePcx(const indexed_image &img);                   // one plane, palette at the end
std::string WritePcxRgb(const rgba_image &img, int bytesPerLine); // three planes
std::string WritePsd(const rgba_image &img, int channels, bool rle);
// clearEvery: a clear code after this many codes (0: only at the start).
std::string WriteGif(const indexed_image &img, int clearEvery = 0);

void Put16LE(std::string &s, uint32_t v);
void Put32LE(std::string &s, uint32_t v);
void Put16BE(std::string &s, uint32_t v);
void Put32BE(std::string &s, uint32_t v);

} // namespace image_fixtures
