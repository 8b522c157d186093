// Targa pictures: uncompressed or run-length true colour at 24 or 32 bits.
#include "graphics/images/byte_reader.h"
#include "graphics/images/image_decoders.h"

bool DecodeTga(const uint8_t *file, std::size_t size, int bits, decoded_image &out) {
  byte_reader in(file, size);
  uint8_t idLength = in.U8(0);
  uint8_t mapType = in.U8(1);
  uint8_t type = in.U8(2);
  uint16_t width = in.U16LE(12);
  uint16_t height = in.U16LE(14);
  uint8_t depth = in.U8(16);
  uint8_t descriptor = in.U8(17);
  if (!in.Ok() || mapType != 0 || (type != 2 && type != 10) || (depth != 24 && depth != 32)) return false;
  bool alpha = depth == 32;
  // The least the pixel data can take: raw, every pixel; run-length, one
  // packet of 128 pixels after another. A shorter file is refused before
  // the picture is allocated.
  {
    uint64_t pixels = uint64_t(width) * height, pb = depth / 8;
    uint64_t least = type == 2 ? pixels * pb : (pixels + 127) / 128 * (1 + pb);
    if (!in.Has(18 + std::size_t(idLength), 0) || least > size - 18 - idLength) return false;
  }
  if (!PrepareImage(out, width, height, alpha ? IMG_Alpha : IMG_KeyBlack)) return false;
  bool topFirst = (descriptor & 0x20) != 0;
  std::size_t pixelBytes = depth / 8;
  // The image ID field sits between the header and the pixels.
  std::size_t pos = 18 + std::size_t(idLength);
  std::size_t total = std::size_t(width) * height;

  // Pixels arrive in file order; the cursor walks the rows of the picture
  // (upwards unless the file stores the top row first).
  std::size_t x = 0, row = 0;
  uint16_t *color = out.Color.data() + (topFirst ? 0 : (std::size_t(height) - 1) * width);
  uint8_t *alphaRow = alpha ? out.Alpha.data() + (color - out.Color.data()) : nullptr;
  auto put = [&](std::size_t, const uint8_t *px) {
    color[x] = PackColor(px[2], px[1], px[0], bits);
    if (alpha) alphaRow[x] = px[3];
    if (++x == width) {
      x = 0;
      if (++row < height) {
        std::ptrdiff_t step = topFirst ? std::ptrdiff_t(width) : -std::ptrdiff_t(width);
        color += step;
        if (alpha) alphaRow += step;
      }
    }
  };

  if (type == 2) {
    if (!in.Has(pos, total * pixelBytes)) return false;
    for (std::size_t i = 0; i < total; ++i)
      put(i, in.At(pos + i * pixelBytes));
    return true;
  }
  // Run-length packets carry on across row ends; a packet reaching past
  // the last pixel is cut there.
  std::size_t i = 0;
  while (i < total) {
    uint8_t h = in.U8(pos++);
    if (!in.Ok()) return false;
    std::size_t count = (h & 0x7F) + 1u;
    if (count > total - i) count = total - i;
    if (h & 0x80) {
      if (!in.Has(pos, pixelBytes)) return false;
      const uint8_t *px = in.At(pos);
      pos += pixelBytes;
      for (std::size_t k = 0; k < count; ++k)
        put(i++, px);
    } else {
      if (!in.Has(pos, count * pixelBytes)) return false;
      for (std::size_t k = 0; k < count; ++k, pos += pixelBytes)
        put(i++, in.At(pos));
    }
  }
  return true;
}
