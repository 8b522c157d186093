// Photoshop files: the merged RGB picture at 8 bits per channel, raw or
// PackBits-compressed, with a fourth channel taken as alpha.
#include "graphics/images/byte_reader.h"
#include "graphics/images/image_decoders.h"

#include <vector>

bool DecodePsd(const uint8_t *file, std::size_t size, int bits, decoded_image &out) {
  byte_reader in(file, size);
  if (size < 26 || file[0] != '8' || file[1] != 'B' || file[2] != 'P' || file[3] != 'S') return false;
  uint16_t version = in.U16BE(4);
  uint16_t channels = in.U16BE(12);
  uint32_t height = in.U32BE(14);
  uint32_t width = in.U32BE(18);
  uint16_t depth = in.U16BE(22);
  uint16_t mode = in.U16BE(24);
  uint32_t modeDataLength = in.U32BE(26);
  if (!in.Ok() || version != 1 || depth != 8 || mode != 3 || (modeDataLength >> 16) != 0) return false;
  // Fewer than three channels has no picture of red, green and blue.
  if (channels < 3) return false;
  if (!ImageSizeAllowed(width, height)) return false;

  // Skip the colour mode data, the image resources and the layer and mask
  // information; each length is checked against the file.
  std::size_t pos = 30;
  if (!in.Has(pos, modeDataLength)) return false;
  pos += modeDataLength;
  for (int section = 0; section < 2; ++section) {
    uint32_t length = in.U32BE(pos);
    if (!in.Ok() || !in.Has(pos + 4, length)) return false;
    pos += 4 + std::size_t(length);
  }
  uint16_t compression = in.U16BE(pos);
  if (!in.Ok() || compression > 1) return false;
  pos += 2;

  std::size_t plane = std::size_t(width) * height;
  std::size_t used = channels > 4 ? 4 : channels; // planes past the fourth are ignored
  std::size_t total = plane * channels;
  std::vector<uint8_t> planes;
  if (compression == 0) {
    if (!in.Has(pos, plane * used)) return false;
  } else {
    std::size_t table = std::size_t(channels) * height * 2;
    if (!in.Has(pos, table)) return false;
    pos += table;
    // Two bytes give at most 129: refuse a file too short for its planes
    // before the planes are allocated.
    if ((uint64_t(plane) * used + 128) / 129 * 2 > size - pos) return false;
    // Only the planes the picture uses are kept.
    std::size_t keep = plane * used;
    planes.assign(keep, 0);
    std::size_t done = 0;
    while (done < total) {
      uint8_t n = in.U8(pos++);
      if (!in.Ok()) return false;
      if (n < 128) {
        std::size_t count = std::size_t(n) + 1;
        if (!in.Has(pos, count)) return false;
        for (std::size_t k = 0; k < count && done < total; ++k, ++done)
          if (done < keep) planes[done] = file[pos + k];
        pos += count;
      } else {
        std::size_t count = 257 - std::size_t(n);
        uint8_t v = in.U8(pos++);
        if (!in.Ok()) return false;
        for (std::size_t k = 0; k < count && done < total; ++k, ++done)
          if (done < keep) planes[done] = v;
      }
      if (done >= keep) break; // the rest is planes nobody reads
    }
  }
  const uint8_t *src = compression == 0 ? file + pos : planes.data();
  bool alpha = used > 3;
  if (!PrepareImage(out, width, height, alpha ? IMG_Alpha : IMG_KeyBlack)) return false;
  for (std::size_t i = 0; i < plane; ++i) {
    out.Color[i] = PackColor(src[i], src[plane + i], src[2 * plane + i], bits);
    if (alpha) out.Alpha[i] = src[3 * plane + i];
  }
  return true;
}
