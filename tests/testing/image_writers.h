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
// The game's own layout: GIF87a, a global table of 256 colours, no
// extensions, the image on the whole screen, minimum code size 8.
std::string WriteGif(const indexed_image &img, int clearEvery = 0);
// Other GIF layouts. The picture's indices must fit the table.
struct gif_layout {
  int ClearEvery = 0;
  int TableBits = 8;            // a table of 2^TableBits colours (1 to 8), the palette's first ones
  bool LocalTable = false;      // the table follows the image descriptor; no global table
  bool Interlaced = false;      // rows stored in the four passes
  int ScreenW = 0, ScreenH = 0; // the logical screen; 0: the image's size
  int Left = 0, Top = 0;        // the image's place on the screen
  uint8_t Background = 0;       // background index of the screen
  bool Gif89 = false;
  std::string Extensions = {};  // blocks written between the global table and the image
  std::string GlobalTable = {}; // with LocalTable: a global table as well (3 x 2^n bytes)
};
std::string WriteGif(const indexed_image &img, const gif_layout &layout);
// An extension block: introducer, label, data as sub-blocks, terminator.
std::string GifExtension(uint8_t label, const std::string &data);

void Put16LE(std::string &s, uint32_t v);
void Put32LE(std::string &s, uint32_t v);
void Put16BE(std::string &s, uint32_t v);
void Put32BE(std::string &s, uint32_t v);

} // namespace image_fixtures
