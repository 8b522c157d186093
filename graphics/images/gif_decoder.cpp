// GIF pictures (GIF87a and GIF89a): the first image of the file. Extension
// blocks are skipped wherever they stand (graphic control, comment,
// application and any other); the image takes its local colour table or else
// the global one, of any size, and is placed on the logical screen at its own
// position, its rows put in order when it is stored interlaced.
//
// The transparent index that a graphic control extension may name is not
// used: its pixels keep their table colour. A sprite's holes come from its
// colour key (the key the sprite asks for, or its first pixel's colour),
// which a decoded picture does not carry; a picture whose transparent colour
// is that key, or fills its first pixel, has its holes there.
#include "graphics/images/byte_reader.h"
#include "graphics/images/image_decoders.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::size_t GIF_ScreenDescriptorEnd = 13;
constexpr uint8_t GIF_ExtensionIntroducer = 0x21;
constexpr uint8_t GIF_ImageSeparator = 0x2C;
constexpr uint8_t GIF_TableFlag = 0x80;
constexpr uint8_t GIF_InterlaceFlag = 0x40;
constexpr int GIF_MinCodeSize = 2;
constexpr int GIF_MaxCodeSize = 8;
constexpr int GIF_MaxCodeWidth = 12;
constexpr int GIF_MaxCodes = 1 << GIF_MaxCodeWidth;

// Bytes of the colour table that a packed field announces (0 without one).
std::size_t TableBytes(uint8_t packed) {
  return (packed & GIF_TableFlag) ? std::size_t(3) << ((packed & 7) + 1) : 0;
}

// The 256 colour words of a table; indices past its end are black.
void TableColors(const uint8_t *table, std::size_t bytes, int bits, uint16_t out[256]) {
  for (std::size_t i = 0; i < 256; ++i)
    out[i] = 3 * i + 2 < bytes ? PackColor(table[3 * i], table[3 * i + 1], table[3 * i + 2], bits) : 0;
}

// Passes over a chain of sub-blocks (a length byte, then that many bytes; a
// length of 0 ends the chain); false when the chain runs off the file.
bool SkipSubBlocks(byte_reader &in, std::size_t &pos) {
  for (;;) {
    uint8_t length = in.U8(pos++);
    if (!in.Ok()) return false;
    if (length == 0) return true;
    if (!in.Has(pos, length)) return false;
    pos += length;
  }
}

// The LZW string table: every code's prefix code, last byte, first byte and
// length; codes below the clear code are the single bytes.
struct lzw_table {
  uint16_t Prefix[GIF_MaxCodes];
  uint8_t Suffix[GIF_MaxCodes];
  uint8_t First[GIF_MaxCodes];
  uint16_t Length[GIF_MaxCodes];
};

// Decodes the picture's code stream into indices (stored order), at most
// out.size() of them. Codes are read least significant bit first across the
// sub-blocks; the stream ends at its end code or with the chain. Answers
// false when the chain runs off the file; *written receives the number of
// indices that came out.
bool DecodeCodes(byte_reader &in, std::size_t pos, int minCodeSize, std::vector<uint8_t> &out,
                 std::size_t *written) {
  auto table = std::unique_ptr<lzw_table>(new (std::nothrow) lzw_table);
  if (!table) return false;
  const int clearCode = 1 << minCodeSize, endCode = clearCode + 1, firstFree = clearCode + 2;
  for (int i = 0; i < clearCode; ++i) {
    table->Prefix[i] = 0;
    table->Suffix[i] = table->First[i] = static_cast<uint8_t>(i);
    table->Length[i] = 1;
  }
  std::vector<uint8_t> stack(GIF_MaxCodes);
  std::size_t done = 0;
  const std::size_t total = out.size();
  auto emit = [&](int code) {
    int len = table->Length[code];
    for (int c = code, i = len - 1; i >= 0; --i) {
      stack[i] = table->Suffix[c];
      c = table->Prefix[c];
    }
    for (int i = 0; i < len && done < total; ++i)
      out[done++] = stack[i];
  };

  int codeWidth = minCodeSize + 1;
  int next = firstFree;
  int prev = -1;
  uint32_t bitBuffer = 0;
  int bitCount = 0;
  bool ended = false;
  for (;;) {
    uint8_t blockLength = in.U8(pos++);
    if (!in.Ok()) return false;
    if (blockLength == 0) break;
    if (!in.Has(pos, blockLength)) return false;
    for (std::size_t k = 0; k < blockLength && !ended; ++k) {
      bitBuffer |= uint32_t(*in.At(pos + k)) << bitCount;
      bitCount += 8;
      while (bitCount >= codeWidth && !ended) {
        int code = static_cast<int>(bitBuffer & ((1u << codeWidth) - 1));
        bitBuffer >>= codeWidth;
        bitCount -= codeWidth;
        if (code == clearCode) {
          codeWidth = minCodeSize + 1;
          next = firstFree;
          prev = -1;
          continue;
        }
        if (code == endCode || done == total) {
          ended = true;
          break;
        }
        if (prev < 0) {
          // Right after a clear (or at the start) the code is a single byte;
          // a code that is no string yet has nothing to give and is passed.
          if (code < clearCode) {
            emit(code);
            prev = code;
          }
          continue;
        }
        int added = -1;
        uint8_t first;
        if (code < next) {
          emit(code);
          first = table->First[code];
        } else {
          // Not in the table yet: the previous string plus its own first
          // byte.
          first = table->First[prev];
        }
        if (next < GIF_MaxCodes) {
          added = next++;
          table->Prefix[added] = static_cast<uint16_t>(prev);
          table->Suffix[added] = first;
          table->First[added] = table->First[prev];
          table->Length[added] = static_cast<uint16_t>(table->Length[prev] + 1);
          if (next == (1 << codeWidth) && codeWidth < GIF_MaxCodeWidth) ++codeWidth;
        }
        if (code < next && code != added) {
          prev = code;
        } else if (added >= 0) {
          emit(added);
          prev = added;
        }
      }
    }
    pos += blockLength;
  }
  *written = done;
  return true;
}

// The row of the picture that the r-th stored row of an interlaced image of
// h rows belongs to: rows 0, 8, 16 ... first, then 4, 12 ..., then 2, 6 ...,
// then the odd rows.
std::vector<std::size_t> InterlacedRows(std::size_t h) {
  std::vector<std::size_t> rows;
  rows.reserve(h);
  const std::size_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (std::size_t y = start[pass]; y < h; y += step[pass])
      rows.push_back(y);
  return rows;
}

} // namespace

bool DecodeGif(const uint8_t *file, std::size_t size, int bits, decoded_image &out) {
  byte_reader in(file, size);
  if (size < GIF_ScreenDescriptorEnd || file[0] != 'G' || file[1] != 'I' || file[2] != 'F') return false;
  const uint16_t screenW = in.U16LE(6), screenH = in.U16LE(8);
  const uint8_t screenFlags = file[10], background = file[11];
  const std::size_t globalPos = GIF_ScreenDescriptorEnd, globalBytes = TableBytes(screenFlags);
  if (!in.Has(globalPos, globalBytes)) return false;

  // Extension blocks up to the first image; the trailer or any other byte
  // before one means there is no picture.
  std::size_t pos = globalPos + globalBytes;
  for (;;) {
    uint8_t introducer = in.U8(pos++);
    if (!in.Ok()) return false;
    if (introducer == GIF_ImageSeparator) break;
    if (introducer != GIF_ExtensionIntroducer) return false;
    ++pos; // the extension's label
    if (!SkipSubBlocks(in, pos)) return false;
  }
  const uint16_t left = in.U16LE(pos), top = in.U16LE(pos + 2);
  const uint16_t imageW = in.U16LE(pos + 4), imageH = in.U16LE(pos + 6);
  const uint8_t imageFlags = in.U8(pos + 8);
  if (!in.Ok()) return false;
  pos += 9;
  const std::size_t localBytes = TableBytes(imageFlags);
  if (!in.Has(pos, localBytes)) return false;
  const std::size_t tablePos = localBytes ? pos : globalPos,
                    tableBytes = localBytes ? localBytes : globalBytes;
  if (tableBytes == 0) return false; // no colours to give the indices
  pos += localBytes;
  const int minCodeSize = in.U8(pos++);
  if (!in.Ok() || minCodeSize < GIF_MinCodeSize || minCodeSize > GIF_MaxCodeSize) return false;

  // The picture is the logical screen, grown where the image reaches past it.
  const int64_t canvasW = std::max<int64_t>(screenW, int64_t(left) + imageW);
  const int64_t canvasH = std::max<int64_t>(screenH, int64_t(top) + imageH);
  if (!ImageSizeAllowed(imageW, imageH) || !ImageSizeAllowed(canvasW, canvasH)) return false;

  // Indices the stream does not reach stay 0.
  std::vector<uint8_t> indices(std::size_t(imageW) * imageH, 0);
  std::size_t written = 0;
  if (!DecodeCodes(in, pos, minCodeSize, indices, &written) || written == 0) return false;
  if (!PrepareImage(out, canvasW, canvasH, IMG_KeyFirstPixel)) return false;

  uint16_t colors[256];
  // Where no image covers the screen it shows the background colour.
  if (globalBytes) {
    TableColors(file + globalPos, globalBytes, bits, colors);
    std::fill(out.Color.begin(), out.Color.end(), colors[background]);
  }
  TableColors(file + tablePos, tableBytes, bits, colors);
  std::vector<std::size_t> rows;
  if (imageFlags & GIF_InterlaceFlag) rows = InterlacedRows(imageH);
  for (std::size_t r = 0; r < imageH; ++r) {
    std::size_t y = top + (rows.empty() ? r : rows[r]);
    const uint8_t *src = indices.data() + r * imageW;
    uint16_t *dst = out.Color.data() + y * std::size_t(canvasW) + left;
    for (std::size_t x = 0; x < imageW; ++x)
      dst[x] = colors[src[x]];
  }
  return true;
}
