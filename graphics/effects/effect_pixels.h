#pragma once
// Pixel work shared by the sprite effects: colour words, channel offsets in
// the display format, walking the colour words of any format, making a
// sprite plain and installing new pixels, and float-to-int conversions that
// stay defined for any value.
#include <cstddef>
#include <cstdint>

#include "engine/little_endian.h"
#include "graphics/display_format.h"
#include "graphics/sprites/run_length.h"
#include "graphics/sprites/sprite.h"

namespace effect_pixels {

int32_t ClampInt(int64_t v);
// Truncation toward zero, clamped to the range of int; NaN gives nan.
int32_t TruncInt(double v, int32_t nan = 0);

// Adds channel steps to a colour word, each channel clamped to 0..mask:
// red + (dr << red shift), green + (dg << green step), blue + db, where the
// green step is 6 in 5-6-5 (two green units per red unit) and 5 in 5-5-5.
uint16_t AddChannels(uint16_t pixel, int64_t dr, int64_t dg, int64_t db, const display_format &f);

// The brightness step of a percent x 256 value on a 5-bit channel:
// ((79 x value) >> 8) / 256.
int32_t ChannelStep(int32_t value);

// fn(pointer to the pixel) for every pixel of a raw sprite (as far as its
// block holds pixels), or every literal pixel of a run-length stream.
template <typename Fn> void ForEachPixel(sprite &s, Fn fn) {
  if (!s.Data) return;
  const int bpp = s.BytesPerPixel();
  const uint64_t pixels = s.PixelCount();
  if (s.IsRle()) {
    run_length_cursor c(s.Data.get(), s.DataCapacity, bpp);
    uint64_t covered = 0;
    while (covered < pixels && c.Next()) {
      if (c.Literal) {
        for (uint32_t i = 0; i < c.Left; ++i)
          fn(const_cast<uint8_t *>(c.P) + std::size_t(i) * bpp);
        c.P += std::size_t(c.Left) * bpp;
      }
      covered += c.Left;
    }
    return;
  }
  uint64_t n = pixels;
  if (s.DataCapacity < n * bpp) n = s.DataCapacity / bpp;
  for (uint64_t i = 0; i < n; ++i)
    fn(s.Data.get() + std::size_t(i) * bpp);
}

// Adds the channel steps to every processed pixel (ForEachPixel); alpha
// bytes stay. Raises the version stamp when a step is not 0.
void AddToPixels(sprite &s, int32_t dr, int32_t dg, int32_t db);

// Converts a run-length sprite to the same format without SPR_Rle; true
// when the sprite is then raw with its whole picture in the block.
bool MakePlain(sprite &s);

// A zeroed block for w x h pixels of bpp bytes plus the 2 spare bytes; null
// when the size is negative, beyond SPR_MaxDataSize or not to be had.
std::unique_ptr<uint8_t[]> NewPixels(int64_t w, int64_t h, int bpp, std::size_t *size);

// Installs a block made by NewPixels as the sprite's pixels with the new
// size and flags, and raises the version stamp.
void InstallPixels(sprite &s, std::unique_ptr<uint8_t[]> block, std::size_t size, int w, int h,
                   uint8_t flags);

// Makes the sprite an empty picture (0 x 0, no pixels besides the spare
// bytes): what an effect draws when its parameters leave no picture.
void MakeEmpty(sprite &s);

} // namespace effect_pixels
