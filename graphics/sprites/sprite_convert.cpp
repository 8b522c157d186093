// Conversions between the pixel formats and the 5-5-5 / 5-6-5 repacking.
#include <cstring>
#include <new>

#include "engine/little_endian.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/sprites/line_sprite.h"
#include "graphics/sprites/run_length.h"
#include "graphics/sprites/sprite.h"

namespace {

// This and IsClearPixel are the hole tests handed to EncodeRunLength. The key must be in the
// display's layout, as KeyColor gives it, to match the stored words.
bool IsKeyPixel(const uint8_t *p, uint32_t key) {
  return GetU16(p) == key;
}
bool IsClearPixel(const uint8_t *p, uint32_t threshold) {
  // The comparison is strict: with threshold 128, alpha 127 is a hole and 128 a literal pixel.
  // Threshold 0 makes no holes.
  return p[2] < threshold;
}

// The block is zeroed, which the decoder of alpha streams relies on for its transparent pixels.
// Null stands for both a refused size and failed memory.
std::unique_ptr<uint8_t[]> NewBlock(uint64_t n) {
  if (n > SPR_MaxDataSize) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(n)]());
}

// Walks every colour word of the pixels (literal pixels only in a
// run-length stream) and replaces it by fn(word).
template <typename Fn> void ForEachColorWord(sprite &s, Fn fn) {
  if (!s.Data) return;
  const int bpp = s.BytesPerPixel();
  if (s.IsRle()) {
    run_length_cursor c(s.Data.get(), s.DataCapacity, bpp);
    uint64_t covered = 0, pixels = s.PixelCount();
    while (covered < pixels && c.Next()) {
      if (c.Literal) {
        for (uint32_t i = 0; i < c.Left; ++i) {
          // The cursor hands out const pointers, but they point into the sprite's own writable
          // block.
          uint8_t *p = const_cast<uint8_t *>(c.P) + size_t(i) * bpp;
          PutU16(p, fn(GetU16(p)));
        }
        c.P += size_t(c.Left) * bpp;
      }
      covered += c.Left;
    }
    return;
  }
  uint64_t pixels = s.PixelCount();
  // A block shorter than the picture limits the walk to whole pixels: 10 bytes at 3 per pixel give
  // 3.
  if (s.DataCapacity < pixels * bpp) pixels = s.DataCapacity / bpp;
  for (uint64_t i = 0; i < pixels; ++i) {
    uint8_t *p = s.Data.get() + size_t(i) * bpp;
    PutU16(p, fn(GetU16(p)));
  }
}

} // namespace

// New pixels are built in a separate block and installed at the end, so a failure before that
// leaves this sprite as it was. RES_Ok may come with *out null, when the format is already right
// or there are no pixels to encode; callers must test for it.
int sprite::Convert(uint8_t targetFlags, std::unique_ptr<sprite> *out) {
  if (out) *out = nullptr;
  const uint8_t from = Format(), to = targetFlags & ~SPR_KeyFromPixel;
  if (from == to) return RES_Ok;

  uint8_t newFlags = 0;
  std::unique_ptr<uint8_t[]> block; // the new pixels, when there are new pixels
  size_t size = 0;
  bool shareBlock = false; // 0 <-> 2 keep the pixels as they are
  const uint64_t pixels = PixelCount();

  if (from == SPR_FormatPlain && to == SPR_FormatKeyed) {
    // In place, SPR_KeyFromPixel survives; a new sprite starts without it.
    newFlags = out ? uint8_t(SPR_FormatKeyed) : uint8_t(Flags | SPR_ColorKey);
    shareBlock = true;
  } else if (from == SPR_FormatKeyed && to == SPR_FormatPlain) {
    newFlags = 0;
    shareBlock = true;
  } else if (from == SPR_FormatKeyed && to == SPR_FormatRle) {
    if (!Data) return RES_Ok;
    if (!HasDrawablePixels()) return RES_Fail;
    block = EncodeRunLength(Data.get(), 2, Width, Height, 2, IsKeyPixel, KeyColor(), &size);
    if (!block) return RES_NoMemory;
    newFlags = Flags | SPR_Rle;
  } else if (from == SPR_FormatKeyed && to == SPR_FormatAlpha) {
    if (!HasDrawablePixels()) return RES_Fail;
    size = size_t(pixels * 3 + 2);
    if (!(block = NewBlock(size))) return RES_NoMemory;
    const uint16_t key = KeyColor();
    for (uint64_t i = 0; i < pixels; ++i) {
      uint16_t w = GetU16(Data.get() + i * 2);
      PutU16(block.get() + i * 3, w);
      // Key pixels become fully clear and all others fully opaque. Pixel 1 moves from bytes 2-3 to
      // bytes 3-5, its alpha landing in byte 5.
      block[i * 3 + 2] = w == key ? 0 : 255;
    }
    newFlags = Flags | SPR_Alpha;
  } else if (from == SPR_FormatRle && to == SPR_FormatKeyed) {
    if (!Data) return RES_Fail;
    size = size_t(pixels * 2 + 2);
    if (!(block = NewBlock(size))) return RES_NoMemory;
    const uint16_t key = KeyColor();
    // The block is filled with the key colour first, so pixels that the drawing below leaves
    // untouched read as holes in the keyed format.
    for (uint64_t i = 0; i < pixels; ++i)
      PutU16(block.get() + i * 2, key);
    if (pixels) Blit(0, 0, block.get(), Width * 2, Width, Height, 0, 255);
    newFlags = Flags & ~(SPR_Rle | SPR_Alpha);
  } else if (from == SPR_FormatAlpha && (to == SPR_FormatRle || to == SPR_FormatRleAlpha)) {
    if (!Data) return to == SPR_FormatRle ? RES_Ok : RES_Fail;
    if (!HasDrawablePixels()) return RES_Fail;
    int outBpp = to == SPR_FormatRle ? 2 : 3;
    // In this format KeyR serves as the alpha threshold, not as a colour. With outBpp 2 the
    // encoder copies just the colour word and the alpha byte is lost.
    block = EncodeRunLength(Data.get(), 3, Width, Height, outBpp, IsClearPixel, KeyR, &size);
    if (!block) return RES_NoMemory;
    newFlags = to == SPR_FormatRle ? uint8_t((Flags & ~SPR_Alpha) | SPR_Rle) : uint8_t(Flags | SPR_Rle);
  } else if (from == SPR_FormatRleAlpha && to == SPR_FormatAlpha) {
    if (!Data) return RES_Fail;
    size = size_t(pixels * 3 + 2);
    if (!(block = NewBlock(size))) return RES_NoMemory;
    run_length_cursor c(Data.get(), DataCapacity, 3);
    uint8_t *o = block.get();
    for (uint64_t covered = 0; covered < pixels && c.Next();) {
      uint64_t k = c.Left;
      // A run reaching past the picture is cut for the output: with 10 pixels, 8 covered and a run
      // of 5, only 2 are copied. The source pointer still moves by the full run.
      if (k > pixels - covered) k = pixels - covered;
      if (c.Literal) {
        std::memcpy(o, c.P, size_t(k) * 3);
        c.P += size_t(c.Left) * 3;
      } // transparent pixels stay colour 0, alpha 0
      o += k * 3;
      covered += k;
    }
    newFlags = SPR_FormatAlpha;
  } else {
    return RES_Unsupported;
  }

  if (out) {
    std::unique_ptr<sprite> o(new (std::nothrow) sprite);
    if (!o) return RES_NoMemory;
    o->Init(FileName, Width, Height, SrcX, SrcY, newFlags, PackedKey(), false);
    // Must follow Init, which sets KeyR from the packed key. With KeyR at 0, encoding the result
    // again finds no holes and keeps clear pixels as literals.
    if (from == SPR_FormatRleAlpha) o->KeyR = 0;
    if (shareBlock) {
      if (Data) {
        // The new sprite gets its own copy of the bytes, since a block has one owner.
        if (!o->AllocBitData(DataCapacity)) return RES_NoMemory;
        std::memcpy(o->Data.get(), Data.get(), DataCapacity);
      }
    } else {
      o->AdoptBitData(std::move(block), size);
    }
    *out = std::move(o);
    return RES_Ok;
  }
  if (!shareBlock) AdoptBitData(std::move(block), size);
  Flags = newFlags;
  if (from == SPR_FormatRleAlpha) KeyR = 0;
  // Needed even when the block stayed the same, because the format now gives its pixels another
  // meaning.
  RaiseVersion();
  return RES_Ok;
}

// 5-6-5 to 5-5-5: red and green move down one bit and green's lowest bit
// drops. Bit 15 of a 5-6-5 word is red's top bit; kept, it would set the
// unused bit of the 5-5-5 word and a red key (magenta, say) would no longer
// equal the key colour, so it is cleared.
int sprite::To555() {
  // Magenta 0xF81F keeps blue 0x001F, and its upper part shifts to 0x7C00, giving 0x7C1F.
  ForEachColorWord(*this, [](uint16_t w) { return uint16_t((w & 0x001F) | ((w >> 1) & 0x7FE0)); });
  return RES_Ok;
}

int sprite::To565() {
  // Bit 15 is ignored and green's new lowest bit is 0, so 0x7C1F returns to 0xF81F but white
  // 0x7FFF becomes 0xFFDF.
  ForEachColorWord(*this, [](uint16_t w) { return uint16_t((w & 0x001F) | ((w & 0x7FE0) << 1)); });
  return RES_Ok;
}

namespace {

std::unique_ptr<sprite> SolidSprite(int width, int height, const uint8_t rgb[3]) {
  std::unique_ptr<sprite> s(new (std::nothrow) sprite);
  if (!s) return nullptr;
  // Negative sizes become 0. The two spare bytes still give such a sprite a block, so the null
  // test below catches only a failed allocation or a size over the limit.
  s->Init("", width < 0 ? 0 : width, height < 0 ? 0 : height, 0, 0, 0, 0, true);
  if (!s->Data) return nullptr;
  const uint16_t c = DisplayFormat().Color(rgb[0], rgb[1], rgb[2]);
  for (uint64_t i = 0; i < s->PixelCount(); ++i)
    PutU16(s->Data.get() + i * 2, c);
  return s;
}

} // namespace

std::unique_ptr<sprite> CreateHLineSprite(int length, const uint8_t rgb[3]) {
  return SolidSprite(length, 1, rgb);
}
std::unique_ptr<sprite> CreateVLineSprite(int length, const uint8_t rgb[3]) {
  return SolidSprite(1, length, rgb);
}
