// Windows bitmaps: uncompressed 24-bit and 32-bit pictures, bottom row
// first (or top row first when the height is negative).
#include "graphics/images/byte_reader.h"
#include "graphics/images/image_decoders.h"

namespace {

bool DecodeDibPixels(byte_reader &in, std::size_t pixelPos, int bits, decoded_image &out) {
  uint32_t headerSize = in.U32LE(0);
  int32_t width = static_cast<int32_t>(in.U32LE(4));
  int32_t height = static_cast<int32_t>(in.U32LE(8));
  uint16_t bitCount = in.U16LE(14);
  uint32_t compression = in.U32LE(16);
  if (!in.Ok() || headerSize < 40 || headerSize > in.Length()) return false;
  if (compression != 0 || (bitCount != 24 && bitCount != 32)) return false;
  bool topDown = height < 0;
  int64_t h = topDown ? -int64_t(height) : int64_t(height);
  if (!ImageSizeAllowed(width, h)) return false;
  std::size_t w = static_cast<std::size_t>(width);
  std::size_t rowBytes = bitCount == 24 ? w * 3 + (w % 4) : w * 4;
  if (!in.Has(pixelPos, rowBytes * static_cast<std::size_t>(h))) return false;

  // A 32-bit picture whose fourth bytes are all zero carries no alpha: the
  // fourth byte is padding, and the picture is drawn like a 24-bit one.
  bool alpha = false;
  if (bitCount == 32) {
    for (std::size_t i = 0; i < w * static_cast<std::size_t>(h) && !alpha; ++i)
      alpha = *in.At(pixelPos + i * 4 + 3) != 0;
  }
  if (!PrepareImage(out, width, h, alpha ? IMG_Alpha : IMG_KeyBlack)) return false;
  std::size_t step = bitCount / 8;
  for (int64_t row = 0; row < h; ++row) {
    const uint8_t *src = in.At(pixelPos + static_cast<std::size_t>(row) * rowBytes);
    int64_t y = topDown ? row : h - 1 - row;
    uint16_t *dst = out.Color.data() + static_cast<std::size_t>(y) * w;
    for (std::size_t x = 0; x < w; ++x, src += step) {
      dst[x] = PackColor(src[2], src[1], src[0], bits);
      if (alpha) out.Alpha[static_cast<std::size_t>(y) * w + x] = src[3];
    }
  }
  return true;
}

} // namespace

bool DecodeDib(const uint8_t *dib, std::size_t size, int bits, decoded_image &out) {
  byte_reader in(dib, size);
  uint32_t headerSize = in.U32LE(0);
  if (!in.Ok()) return false;
  return DecodeDibPixels(in, headerSize, bits, out);
}

bool DecodeBmp(const uint8_t *file, std::size_t size, int bits, decoded_image &out) {
  if (size < 14 + 40 || file[0] != 'B' || file[1] != 'M') return false;
  byte_reader head(file, size);
  uint32_t pixelOffset = head.U32LE(10);
  byte_reader dib(file + 14, size - 14);
  uint32_t headerSize = dib.U32LE(0);
  if (!dib.Ok() || headerSize < 40 || headerSize > size - 14) return false;
  // The pixels follow the info header; a file whose own pixel offset points
  // further on (tools may leave a gap) is read from there. An offset past
  // the end of the file says the pixels are missing.
  if (pixelOffset >= size) return false;
  std::size_t pixelPos = headerSize;
  if (pixelOffset >= 14 + headerSize) pixelPos = pixelOffset - 14;
  return DecodeDibPixels(dib, pixelPos, bits, out);
}
