// PC Paintbrush pictures: 8 bits per plane, one plane with a 256-colour
// palette at the end of the file (after its marker byte), or three planes of
// red, green and blue.
#include "graphics/images/byte_reader.h"
#include "graphics/images/image_decoders.h"

#include <vector>

namespace {
constexpr std::size_t PCX_DataPos = 128;
constexpr std::size_t PCX_PaletteBytes = 768;
constexpr uint8_t PCX_PaletteMarker = 0x0C;
} // namespace

bool DecodePcx(const uint8_t *file, std::size_t size, int bits, decoded_image &out) {
  byte_reader in(file, size);
  uint8_t manufacturer = in.U8(0);
  uint8_t bitsPerPlane = in.U8(3);
  uint16_t xmin = in.U16LE(4), ymin = in.U16LE(6), xmax = in.U16LE(8), ymax = in.U16LE(10);
  uint8_t planes = in.U8(65);
  uint16_t bytesPerLine = in.U16LE(66);
  if (!in.Ok() || size < PCX_DataPos || manufacturer != 10 || bitsPerPlane != 8) return false;
  if (xmax < xmin || ymax < ymin || (planes != 1 && planes != 3)) return false;
  std::size_t width = std::size_t(xmax) - xmin + 1, height = std::size_t(ymax) - ymin + 1;
  // Lines are padded (to an even length, usually): each plane of a line
  // holds bytesPerLine bytes, of which the first width are the picture.
  if (bytesPerLine < width) return false;
  // The palette of a one-plane picture is the file's last 768 bytes, after a
  // marker byte that the picture data must end before.
  std::size_t dataEnd = size;
  if (planes == 1) {
    if (size < PCX_DataPos + PCX_PaletteBytes + 1 || file[size - PCX_PaletteBytes - 1] != PCX_PaletteMarker)
      return false;
    dataEnd = size - PCX_PaletteBytes - 1;
  }
  byte_reader data(file, dataEnd);
  // A run of two bytes gives at most 63 bytes of a line: a file too short
  // for the lines it announces is refused before the picture is allocated.
  if ((uint64_t(planes) * bytesPerLine + 62) / 63 * 2 * height > dataEnd - PCX_DataPos) return false;
  if (!PrepareImage(out, width, height, IMG_KeyBlack)) return false;
  const uint8_t *palette = planes == 1 ? file + size - PCX_PaletteBytes : nullptr;
  std::size_t lineBytes = std::size_t(planes) * bytesPerLine;
  std::vector<uint8_t> line(lineBytes);
  std::size_t pos = PCX_DataPos;
  for (std::size_t y = 0; y < height; ++y) {
    std::size_t filled = 0;
    while (filled < lineBytes) {
      uint8_t b = data.U8(pos++);
      if (!data.Ok()) return false;
      if (b >= 0xC0) {
        std::size_t count = b & 0x3F;
        uint8_t v = data.U8(pos++);
        if (!data.Ok()) return false;
        for (; count && filled < lineBytes; --count) // the rest of a run past the line is dropped
          line[filled++] = v;
      } else {
        line[filled++] = b;
      }
    }
    uint16_t *dst = out.Color.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      if (planes == 1) {
        const uint8_t *c = palette + line[x] * 3;
        dst[x] = PackColor(c[0], c[1], c[2], bits);
      } else {
        dst[x] = PackColor(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x], bits);
      }
    }
  }
  return true;
}
