// GIF pictures of the one layout the artwork uses: a single picture with
// a 256-colour global table and no extension blocks, so the image
// descriptor sits right after the table and the LZW data right after it.
#include "graphics/images/byte_reader.h"
#include "graphics/images/image_decoders.h"

#include <new>
#include <vector>

namespace {

constexpr std::size_t KTablePos = 13;
constexpr std::size_t KDescriptorPos = 781; // 13 + 768
constexpr std::size_t KCodeSizePos = 791;
constexpr std::size_t KDataPos = 792;
constexpr int KClearCode = 256;
constexpr int KEndCode = 257;
constexpr int KFirstFree = 258;
constexpr int KMaxCodes = 4096;

struct lzw_dictionary {
  uint16_t Prefix[KMaxCodes];
  uint8_t Suffix[KMaxCodes];
  uint8_t First[KMaxCodes];
  uint16_t Length[KMaxCodes];

  lzw_dictionary() {
    for (int i = 0; i < 256; ++i) {
      Prefix[i] = 0;
      Suffix[i] = First[i] = static_cast<uint8_t>(i);
      Length[i] = 1;
    }
  }
};

} // namespace

bool DecodeGif(const uint8_t *file, std::size_t size, int bits, decoded_image &out) {
  byte_reader in(file, size);
  if (size < KDataPos + 1 || file[0] != 'G' || file[1] != 'I' || file[2] != 'F') return false;
  uint16_t width = in.U16LE(6), height = in.U16LE(8);
  // Any other layout (extension blocks, another table size) would be read
  // from the wrong places: refuse it.
  if (file[KDescriptorPos] != 0x2C) return false;
  int minCodeSize = file[KCodeSizePos];
  if (minCodeSize < 1 || minCodeSize > 11) return false;
  if (!PrepareImage(out, width, height, IMG_KeyFirstPixel)) return false;

  std::vector<uint8_t> indices(std::size_t(width) * height, 0);
  std::size_t written = 0, total = indices.size();
  auto *dict = new (std::nothrow) lzw_dictionary;
  if (!dict) return false;
  std::vector<uint8_t> stack(KMaxCodes);

  auto emit = [&](int code) {
    int len = dict->Length[code];
    for (int c = code, i = len - 1; i >= 0; --i) {
      stack[i] = dict->Suffix[c];
      c = dict->Prefix[c];
    }
    for (int i = 0; i < len && written < total; ++i)
      indices[written++] = stack[i];
  };

  int codeWidth = minCodeSize + 1;
  int next = KFirstFree;
  int prev = -1;
  uint32_t bitBuffer = 0;
  int bitCount = 0;
  std::size_t pos = KDataPos;
  bool ok = false;
  for (;;) {
    uint8_t blockLength = in.U8(pos++);
    if (!in.Ok()) break; // the chain ran off the end of the file
    if (blockLength == 0) {
      ok = true;
      break;
    }
    if (!in.Has(pos, blockLength)) break;
    for (std::size_t k = 0; k < blockLength; ++k) {
      bitBuffer |= uint32_t(file[pos + k]) << bitCount;
      bitCount += 8;
      while (bitCount >= codeWidth) {
        int code = static_cast<int>(bitBuffer & ((1u << codeWidth) - 1));
        bitBuffer >>= codeWidth;
        bitCount -= codeWidth;
        if (code == KClearCode) {
          codeWidth = 9;
          next = KFirstFree;
          prev = -1;
          continue;
        }
        if (code == KEndCode) continue;
        if (prev < 0) {
          // Right after a clear (or at the start) the code is output as it
          // is; a code that is no string yet has nothing to output.
          if (code < 256 || code < next) {
            emit(code);
            prev = code;
          }
          continue;
        }
        int added = -1;
        uint8_t first;
        if (code < next) {
          emit(code);
          first = dict->First[code];
        } else {
          // Not in the dictionary yet: the previous string plus its own
          // first byte.
          first = dict->First[prev];
        }
        if (next < KMaxCodes && dict->Length[prev] < KMaxCodes - 1) {
          added = next++;
          dict->Prefix[added] = static_cast<uint16_t>(prev);
          dict->Suffix[added] = first;
          dict->First[added] = dict->First[prev];
          dict->Length[added] = static_cast<uint16_t>(dict->Length[prev] + 1);
          if (next == (1 << codeWidth) && codeWidth < 12) ++codeWidth;
        }
        if (code < next && !(added >= 0 && code == added)) {
          prev = code;
        } else if (added >= 0) {
          emit(added);
          prev = added;
        }
      }
    }
    pos += blockLength;
  }
  delete dict;
  if (!ok) return false;

  const uint8_t *table = file + KTablePos;
  for (std::size_t i = 0; i < total; ++i) {
    const uint8_t *c = table + indices[i] * 3;
    out.Color[i] = PackColor(c[0], c[1], c[2], bits);
  }
  return true;
}
