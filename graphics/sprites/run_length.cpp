/*
 * Measures, checks and writes run-length streams. The measuring and checking functions share
 * run_length_cursor: Next reads a run word and proves that literal pixels fit, after which the
 * caller moves P past them itself. The encoder works the other way, growing runs inside one row
 * into an oversized work buffer and then copying the used part into an exact block.
 */
#include "graphics/sprites/run_length.h"

#include <cstring>
#include <new>

size_t RunLengthStreamSize(const uint8_t *data, size_t size, uint64_t pixels, int bpp) {
  if (!data) return 0;
  run_length_cursor c(data, size, bpp);
  uint64_t covered = 0;
  // A run of zero pixels adds nothing to covered, yet Next still consumes its word, so the loop
  // ends. At 2 bytes per pixel, words 0x0001 and 0x8002 cover three pixels in 2 + 2 + 4 = 8 bytes.
  while (covered < pixels && c.Next()) {
    if (c.Literal) c.P += size_t(c.Left) * size_t(bpp);
    covered += c.Left;
  }
  return size_t(c.P - data);
}

bool IsValidRunLengthStream(const uint8_t *data, size_t size, int width, int height, int bpp) {
  if (width < 0 || height < 0) return false;
  if (width == 0 || height == 0) return size == 0;
  if (!data) return false;
  run_length_cursor c(data, size, bpp);
  for (int row = 0; row < height; ++row) {
    uint32_t x = 0;
    while (x < uint32_t(width)) {
      if (!c.Next()) return false;
      if (c.Left > uint32_t(width) - x) return false; // crosses the row end
      if (c.Literal) c.P += size_t(c.Left) * size_t(bpp);
      x += c.Left;
    }
  }
  // Bytes left over after the last row make the stream invalid.
  return c.P == c.End;
}

namespace {

void PutRunWord(uint8_t *&o, uint32_t w) {
  PutU16(o, uint16_t(w));
  o += 2;
}

} // namespace

std::unique_ptr<uint8_t[]> EncodeRunLength(const uint8_t *src, int srcBpp, int width, int height, int outBpp,
                                           bool (*transparent)(const uint8_t *pixel, uint32_t param),
                                           uint32_t param, size_t *outSize) {
  *outSize = 0;
  if (width < 0 || height < 0) return nullptr;
  // Worst case: one run word per pixel.
  uint64_t worst = uint64_t(width) * uint64_t(height) * uint64_t(2 + outBpp);
  if (worst > (uint64_t(1) << 32)) return nullptr;
  std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[size_t(worst) + 1]);
  if (!work) return nullptr;
  uint8_t *o = work.get();
  for (int row = 0; row < height; ++row) {
    const uint8_t *line = src + size_t(row) * size_t(width) * size_t(srcBpp);
    int x = 0;
    while (x < width) {
      bool hole = transparent(line + size_t(x) * srcBpp, param);
      int n = 1;
      // A run ends at the row end, at a change of kind or at RLE_MaxRun; 40000 clear pixels become
      // runs of 32767 and 7233.
      while (x + n < width && n < int(RLE_MaxRun) &&
             transparent(line + size_t(x + n) * srcBpp, param) == hole)
        ++n;
      if (hole) {
        PutRunWord(o, uint32_t(n));
      } else {
        PutRunWord(o, uint32_t(n) | RLE_Literal);
        for (int i = 0; i < n; ++i) {
          std::memcpy(o, line + size_t(x + i) * srcBpp, size_t(outBpp));
          o += outBpp;
        }
      }
      x += n;
    }
  }
  size_t n = size_t(o - work.get());
  // An empty picture still gets a one-byte block, because null means failure to the caller.
  std::unique_ptr<uint8_t[]> exact(new (std::nothrow) uint8_t[n ? n : 1]);
  if (!exact) return nullptr;
  std::memcpy(exact.get(), work.get(), n);
  *outSize = n;
  return exact;
}
