// Photoshop files: the merged RGB picture at 8 bits per channel, raw or
// PackBits-compressed row by row, with a fourth channel taken as alpha.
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
  std::vector<uint8_t> planes;
  if (compression == 0) {
    if (!in.Has(pos, plane * used)) return false;
  } else {
    // A table of byte counts, one per row of every channel, then each row
    // packed on its own. The rows of the planes in use must all be there,
    // and each long enough to give a whole row (two bytes give at most
    // 128), before the planes are allocated.
    std::size_t rows = std::size_t(channels) * height, usedRows = used * height;
    if (!in.Has(pos, rows * 2)) return false;
    std::size_t data = pos + rows * 2, need = 0;
    for (std::size_t r = 0; r < usedRows; ++r) {
      std::size_t count = in.U16BE(pos + 2 * r);
      if (uint64_t(count) * 64 < width) return false;
      need += count;
    }
    if (!in.Has(data, need)) return false;
    planes.assign(plane * used, 0);
    std::size_t rowPos = data;
    for (std::size_t r = 0; r < usedRows; ++r) {
      std::size_t end = rowPos + in.U16BE(pos + 2 * r);
      uint8_t *row = planes.data() + r * width;
      std::size_t done = 0;
      // A header byte n below 128 is followed by n + 1 bytes; one above 128
      // by a byte repeated 257 - n times; 128 is nothing. A run longer than
      // the row is cut.
      for (std::size_t p = rowPos; p < end && done < width;) {
        uint8_t n = file[p++];
        if (n < 128) {
          std::size_t count = std::size_t(n) + 1;
          if (count > end - p) return false;
          for (std::size_t k = 0; k < count && done < width; ++k)
            row[done++] = file[p + k];
          p += count;
        } else if (n > 128) {
          if (p == end) return false;
          uint8_t v = file[p++];
          for (std::size_t k = 257 - std::size_t(n); k && done < width; --k)
            row[done++] = v;
        }
      }
      if (done < width) return false; // the row's bytes give less than a row
      rowPos = end;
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
