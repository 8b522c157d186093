// Cutting a font's glyphs out of its grid image.
#include <cstring>
#include <memory>
#include <vector>

#include "engine/little_endian.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/images/image_loader.h"
#include "graphics/text/font.h"

namespace {

// The colour words of a raw image, read with the image's pixel size.
struct grid_image {
  const sprite &Image;
  int Bpp;
  // Reads the first two bytes of a pixel, so with 3 bytes per pixel the third plays no part. At
  // width 10 and Bpp 3, At(4, 2) reads at (2 * 10 + 4) * 3 = 72.
  uint16_t At(int64_t x, int64_t y) const { return GetU16(Image.Data.get() + (y * Image.Width + x) * Bpp); }
};

// No height is kept, since glyphs are trimmed in width only and all are one cell high.
struct glyph_cell {
  int X, Y, Width;
};

} // namespace

int font::BuildGlyphs(const sprite &image) {
  if (image.IsRle()) {
    LogPrint(LOG_Error, "font::BuildGlyphs : run-length image");
    return RES_Fail;
  }
  const int64_t W = image.Width, H = image.Height;
  if (W < 2 || H < 2 || !image.HasDrawablePixels()) {
    LogPrint(LOG_Error, "font::BuildGlyphs : image of %d x %d holds no grid", image.Width, image.Height);
    return RES_Fail;
  }
  const grid_image g{image, image.BytesPerPixel()};
  const uint16_t sep = g.At(0, 0), bg = g.At(1, 1);
  // The cell size: the runs along row 1 and down column 1 before the first
  // separator pixels.
  int64_t cw = 0, ch = 0;
  // With equal colours both sizes stay 0 and the image is refused below. Otherwise (1, 1) is no
  // separator, and each measured size is at least 1.
  if (bg != sep) {
    int64_t x = 1, y = 1;
    while (x < W && g.At(x, 1) != sep)
      ++x;
    while (y < H && g.At(1, y) != sep)
      ++y;
    if (x == W || y == H) {
      LogPrint(LOG_Error, "font::BuildGlyphs : no separator along row 1 or column 1");
      return RES_Fail;
    }
    // The scan started at 1 and stopped on the separator: one found at column 9 means cells of 8
    // pixels, columns 1 to 8.
    cw = x - 1;
    ch = y - 1;
  }
  if (cw == 0 || ch == 0) {
    LogPrint(LOG_Error, "font::BuildGlyphs : cells of no size");
    return RES_Fail;
  }

  // Every whole cell, row by row; cells cut off by the image's right or
  // bottom edge are passed over.
  std::vector<glyph_cell> cells;
  // The step of one more than the cell passes over the separator line. With cw = 8 and W = 27
  // cells start at 1, 10 and 19; the last ends exactly at the edge and needs no closing separator.
  for (int64_t y0 = 1; y0 + ch <= H; y0 += ch + 1)
    for (int64_t x0 = 1; x0 + cw <= W; x0 += cw + 1) {
      int64_t left = -1, right = -1;
      // One pixel unlike the background is enough to count a column, hence the break. The first
      // such column becomes left and the last right: columns 12 to 15 give a glyph 4 wide.
      for (int64_t x = x0; x < x0 + cw; ++x)
        for (int64_t y = y0; y < y0 + ch; ++y)
          if (g.At(x, y) != bg) {
            if (left < 0) left = x;
            right = x;
            break;
          }
      if (left < 0)
        cells.push_back({int(x0), int(y0), int(cw / 3)});
      else
        cells.push_back({int(left), int(y0), int(right - left + 1)});
    }

  uint8_t r, gr, b;
  DisplayFormat().Components(bg, r, gr, b);
  // Red goes into the lowest byte: 255, 0, 128 becomes 0x8000FF.
  const uint32_t key = r | uint32_t(gr) << 8 | uint32_t(b) << 16;
  // The background must become transparent runs: glyphs are keyed.
  const uint8_t flags = static_cast<uint8_t>(image.Format() | SPR_ColorKey);
  std::vector<sprite> glyphs(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const glyph_cell &c = cells[i];
    sprite &glyph = glyphs[i];
    glyph.Init("", c.Width, int(ch), c.X, c.Y, flags, key, true);
    if (c.Width > 0 && !glyph.Data.get()) return RES_NoMemory;
    const std::size_t rowBytes = std::size_t(c.Width) * g.Bpp;
    // Rows are copied singly because they lie W pixels apart in the image but only c.Width apart
    // in the glyph.
    for (int64_t y = 0; y < ch; ++y)
      std::memcpy(glyph.Data.get() + y * rowBytes, image.Data.get() + ((c.Y + y) * W + c.X) * g.Bpp,
                  rowBytes);
    if (c.Width > 0 && glyph.Convert(static_cast<uint8_t>(flags | SPR_Rle)) != RES_Ok) {
      LogPrint(LOG_Error, "font::BuildGlyphs : glyph %u cannot be made run-length", unsigned(i));
      return RES_Fail;
    }
    // A glyph of width 0 skips Convert, so its run-length flag is set here.
    glyph.Flags = static_cast<uint8_t>(flags | SPR_Rle);
  }
  // Glyphs are appended only after all cells have been converted, so an error before this loop
  // adds none to the font.
  for (const sprite &glyph : glyphs)
    if (!Glyphs.Sprites.PushBack(glyph)) return RES_NoMemory;
  return RES_Ok;
}

int font::LoadGlyphImage(const char *imageName, const char *archive, image_loader *images) {
  std::unique_ptr<sprite> image = LoadSourceImage(images, imageName, 0, archive, nullptr);
  if (!image) {
    LogPrint(LOG_Error, "font::LoadGlyphImage : cannot load %s", imageName ? imageName : "(null)");
    return RES_Fail;
  }
  int r = BuildGlyphs(*image);
  UpdateMetrics();
  return r == RES_Ok ? RES_Ok : RES_Fail;
}
