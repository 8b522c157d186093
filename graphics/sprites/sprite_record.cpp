// The sprite's two file records: the descriptor (where the pixels come
// from) and the bits record (the pixels themselves), and the rebuild of the
// pixels from the source image.
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/images/image_loader.h"
#include "graphics/sprites/run_length.h"
#include "graphics/sprites/sprite.h"
#include "graphics/sprites/sprite_name.h"

namespace {

// The parts are 4 bytes of version, 16 of position and size, the name, 4 of key and flags and 4 of
// frame index: 4 + 16 + 128 + 4 + 4 = 156. A name of 64 bytes gives 92.
constexpr int SPR_DescSize3 = 156; // with the version word
constexpr int SPR_DescSize2 = 92;
// Three 32-bit words, the flags byte at 12 and the data size at 13: 12 + 1 + 4 = 17.
constexpr int SPR_BitsHeader = 17;

// Offsets of the fields after the file name, which is 128 bytes in versions
// 1 and 3 and 64 in version 2.
struct desc_layout {
  int NameSize;
  // Counts the version word, which ReadDesc has already consumed when it reads the other Size - 4
  // bytes.
  int Size;
};

} // namespace

// Writes version 3 whatever version the sprite was read from. The fixed offsets from 148 on are 20
// + 128, so they depend on the name field being 128 bytes long.
int sprite::WriteDesc(file_stream *f) const {
  uint8_t b[SPR_DescSize3];
  PutU32(b, 3);
  PutU32(b + 4, uint32_t(SrcX));
  PutU32(b + 8, uint32_t(SrcY));
  PutU32(b + 12, uint32_t(Width));
  PutU32(b + 16, uint32_t(Height));
  std::memcpy(b + 20, FileName, SPR_FileNameSize);
  b[148] = KeyR;
  b[149] = KeyG;
  b[150] = KeyB;
  b[151] = Flags;
  PutU32(b + 152, uint32_t(FrameIndex));
  return FileWrite(f, b, sizeof b) ? RES_Ok : RES_Fail;
}

// The version word is read first because it decides how long the rest is. The fields change only
// once the whole record is in the buffer, so a failed read leaves the sprite as it was.
int sprite::ReadDesc(file_stream *f) {
  uint8_t b[SPR_DescSize3];
  if (!FileRead(f, b, 4)) return RES_Fail;
  uint32_t version = GetU32(b);
  desc_layout l;
  if (version == 1 || version == 3)
    l = {128, SPR_DescSize3};
  else if (version == 2)
    l = {64, SPR_DescSize2};
  else {
    LogPrint(LOG_Error, "sprite::ReadDesc : unknown version %u", version);
    return RES_Fail;
  }
  if (!FileRead(f, b + 4, unsigned(l.Size - 4))) {
    LogPrint(LOG_Error, "sprite::ReadDesc : record cut short");
    return RES_Fail;
  }
  SrcX = int32_t(GetU32(b + 4));
  SrcY = int32_t(GetU32(b + 8));
  Width = int32_t(GetU32(b + 12));
  Height = int32_t(GetU32(b + 16));
  // The rest of a longer field keeps what it held; the name always ends
  // inside the field.
  std::memcpy(FileName, b + 20, size_t(l.NameSize));
  // A version 2 name may fill all 64 bytes; its terminator then goes to index 64, where text of an
  // earlier, longer name could otherwise continue it.
  if (l.NameSize < SPR_FileNameSize && !memchr(FileName, 0, size_t(l.NameSize))) FileName[l.NameSize] = 0;
  FileName[SPR_FileNameSize - 1] = 0;
  // The tail starts at 148 in versions 1 and 3 and at 84 in version 2; the key, flags and frame
  // index follow in the same order in each.
  const uint8_t *tail = b + 20 + l.NameSize;
  KeyR = tail[0];
  KeyG = tail[1];
  KeyB = tail[2];
  Flags = tail[3];
  FrameIndex = int32_t(GetU32(tail + 4));
  if (version == 1) {
    // With an error code current_path does not throw; on failure it gives an empty path, for which
    // MakeNameRelative leaves the name alone.
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    MakeNameRelative(FileName, sizeof FileName, cwd.c_str());
  }
  return RES_Ok;
}

int sprite::WriteBits(file_stream *f) const {
  uint64_t pixels = PixelCount();
  if (pixels && !HasDrawablePixels()) {
    LogPrint(LOG_Error, "sprite::WriteBits : no pixels to write (FileName = %s)", FileName);
    return RES_Fail;
  }
  size_t n = GetDataSize();
  uint8_t h[SPR_BitsHeader];
  // The pixels are stored in the display's own format, so its bit count goes with them and lets
  // ReadBits convert on a different display.
  PutU32(h, uint32_t(DisplayFormat().Bits));
  PutU32(h + 4, uint32_t(Width));
  PutU32(h + 8, uint32_t(Height));
  h[12] = Flags;
  PutU32(h + 13, uint32_t(n));
  if (!FileWrite(f, h, sizeof h)) return RES_Fail;
  if (n && !FileWrite(f, Data.get(), unsigned(n))) return RES_Fail;
  return RES_Ok;
}

int sprite::ReadBits(file_stream *f) {
  uint8_t h[SPR_BitsHeader];
  if (!FileRead(f, h, sizeof h)) {
    LogPrint(LOG_Error, "sprite::ReadBits : record cut short");
    return RES_Fail;
  }
  const uint32_t bits = GetU32(h);
  const int32_t w = int32_t(GetU32(h + 4)), hgt = int32_t(GetU32(h + 8));
  const uint8_t flags = h[12];
  const uint64_t size = GetU32(h + 13);
  if (bits != 15 && bits != 16) {
    LogPrint(LOG_Error, "sprite::ReadBits : %u bits per pixel", bits);
    return RES_Fail;
  }
  if (w < 0 || hgt < 0 || !IsSpriteFormat(flags)) {
    LogPrint(LOG_Error, "sprite::ReadBits : bad record (%d x %d, flags %u)", w, hgt, flags);
    return RES_Fail;
  }
  if (Width != 0 && Height != 0 && (w != Width || hgt != Height || flags != Flags)) {
    LogPrint(LOG_Error, "sprite::ReadBits : record %d x %d flags %u does not match %s (%d x %d flags %u)", w,
             hgt, flags, FileName, Width, Height, Flags);
    return RES_Fail;
  }
  const bool rle = (flags & SPR_Rle) != 0;
  const int bpp = (flags & SPR_Alpha) ? 3 : 2;
  const uint64_t raw = uint64_t(w) * uint64_t(hgt) * uint64_t(bpp);
  // Raw pixels fill their block exactly; a stream cannot be longer than
  // what the file holds, nor cover more pixels than its run words can.
  bool sizeOk =
      rle ? size <= FileSize(f) && uint64_t(w) * uint64_t(hgt) <= size / 2 * RLE_MaxRun : size == raw;
  if (!sizeOk || size > SPR_MaxDataSize) {
    LogPrint(LOG_Error, "sprite::ReadBits : data size %llu does not fit %d x %d flags %u",
             static_cast<unsigned long long>(size), w, hgt, flags);
    return RES_Fail;
  }
  FreeBitData();
  // The stream fills the block but for its two closing bytes: only those
  // are cleared.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(size) + 2]);
  if (!block) return RES_NoMemory;
  block[size_t(size)] = block[size_t(size) + 1] = 0;
  if (size && !FileRead(f, block.get(), unsigned(size))) {
    LogPrint(LOG_Error, "sprite::ReadBits : pixels cut short (%d x %d)", w, hgt);
    return RES_Fail;
  }
  if (rle && !IsValidRunLengthStream(block.get(), size_t(size), w, hgt, bpp)) {
    LogPrint(LOG_Error, "sprite::ReadBits : damaged run-length data (%d x %d)", w, hgt);
    return RES_Fail;
  }
  AdoptBitData(std::move(block), rle ? size_t(size) : size_t(size) + 2);
  Width = w;
  Height = hgt;
  Flags = flags;
  const int display = DisplayFormat().Bits;
  if (bits == 15 && display == 16) To565();
  if (bits == 16 && display == 15) To555();
  return RES_Ok;
}

int sprite::CreateBitData(const char *archive, image_loader *images) {
  if (FileName[0] == 0) return RES_Ok;
  const uint8_t wanted = Flags;
  FreeBitData();
  RaiseVersion();
  std::unique_ptr<sprite> image = LoadSourceImage(images, FileName, FrameIndex, archive, nullptr);
  if (!image) return RES_Fail;
  if (Width != 0 || Height != 0) {
    int r = image->Crop(unsigned(SrcX), unsigned(SrcY), unsigned(Width), unsigned(Height));
    if (r != RES_Ok) return r;
  }
  Width = image->Width;
  Height = image->Height;
  Flags = image->Flags;
  size_t n = image->DataCapacity;
  AdoptBitData(image->ReleaseBitData(), n);
  image.reset();
  if (!(Flags & SPR_Alpha) && (wanted & SPR_KeyFromPixel) && Data && DataCapacity >= 2)
    DisplayFormat().Components(GetU16(Data.get()), KeyR, KeyG, KeyB);
  int r = Convert(wanted);
  if (r != RES_Ok) return r;
  Flags = uint8_t((Flags & ~SPR_KeyFromPixel) | (wanted & SPR_KeyFromPixel));
  return RES_Ok;
}
