/*
 * Keeps a sprite's pixel block, its byte count and its description in step. Blocks come in through
 * AllocBitData or AdoptBitData and leave through FreeBitData or ReleaseBitData, and each of these
 * drops the remembered run check. Copy and Crop are built on them. Readers such as IsOpaque bound
 * themselves by DataCapacity, and version stamps tell caches when a picture is a different one.
 */
#include "graphics/sprites/sprite.h"
#include "engine/little_endian.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/sprites/run_length.h"

// fetch_add answers the value before the addition, so the first stamp is 1. When the counter wraps
// to 0, a second step is taken, since 0 marks an empty run check.
uint32_t NewSpriteVersion() {
  static std::atomic<uint32_t> next{1};
  uint32_t v = next.fetch_add(1, std::memory_order_relaxed);
  return v ? v : next.fetch_add(1, std::memory_order_relaxed);
}

sprite::sprite() : Version(NewSpriteVersion()) {}

sprite::~sprite() {
  FreeBitData();
}

sprite::sprite(const sprite &src) : Version(src.Version) {
  Copy(src);
}

sprite &sprite::operator=(const sprite &src) {
  if (this != &src) Copy(src);
  return *this;
}

void sprite::SetFileName(const char *name) {
  std::memset(FileName, 0, sizeof FileName);
  if (!name) return;
  size_t n = strnlen(name, sizeof FileName);
  if (n == sizeof FileName) {
    // The field was zeroed above, so stopping at 127 characters leaves the last byte as
    // terminator.
    n = sizeof FileName - 1;
    LogPrint(LOG_Error, "sprite : file name longer than %d characters cut: %.*s", int(n), int(n), name);
  }
  std::memcpy(FileName, name, n);
}

// Red sits in the lowest byte, the reverse of PackedKey: 0x00FF8001 gives red 1, green 128, blue
// 255.
void sprite::SetKey(uint32_t packed) {
  KeyR = uint8_t(packed);
  KeyG = uint8_t(packed >> 8);
  KeyB = uint8_t(packed >> 16);
}

uint16_t sprite::KeyColor() const {
  return DisplayFormat().Color(KeyR, KeyG, KeyB);
}

sprite &sprite::Init(const char *name, int width, int height, int srcX, int srcY, uint8_t flags, uint32_t key,
                     bool allocate) {
  Width = width;
  Height = height;
  SrcX = srcX;
  SrcY = srcY;
  Flags = flags;
  SetKey(key);
  FrameIndex = 0;
  ForgetRuns();
  // Releases a block still held; DataCapacity must fall to 0 with it, because readers take it as
  // their limit.
  Data.reset();
  DataCapacity = 0;
  Version = NewSpriteVersion();
  SetFileName(name);
  // A run-length block is not made here, as its size is known only once the pixels are encoded.
  if (allocate && !(flags & SPR_Rle)) AllocBitData(size_t(RawSize() + 2));
  return *this;
}

// The copy takes over the source's stamp, since its pixels are the same. If memory fails, the
// description is copied but Data stays null.
void sprite::Copy(const sprite &src) {
  if (this == &src) return;
  FreeBitData();
  Width = src.Width;
  Height = src.Height;
  Version = src.Version;
  KeyR = src.KeyR;
  KeyG = src.KeyG;
  KeyB = src.KeyB;
  Flags = src.Flags;
  SrcX = src.SrcX;
  SrcY = src.SrcY;
  std::memcpy(FileName, src.FileName, sizeof FileName);
  FrameIndex = src.FrameIndex;
  if (src.Data && AllocBitData(src.DataCapacity)) std::memcpy(Data.get(), src.Data.get(), src.DataCapacity);
}

bool sprite::FreeBitData() {
  ForgetRuns();
  Data.reset();
  DataCapacity = 0;
  return true;
}

bool sprite::AllocBitData(size_t n) {
  // The old block goes first, so a refused or failed request leaves the sprite without pixels.
  FreeBitData();
  if (n > SPR_MaxDataSize) return false;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[n ? n : 1]());
  if (!block) return false;
  Data = std::move(block);
  DataCapacity = n;
  return true;
}

void sprite::AdoptBitData(std::unique_ptr<uint8_t[]> block, size_t n) {
  FreeBitData();
  // The test must come before the move, which leaves block null.
  DataCapacity = block ? n : 0;
  Data = std::move(block);
}

std::unique_ptr<uint8_t[]> sprite::ReleaseBitData() {
  ForgetRuns();
  DataCapacity = 0;
  return std::move(Data);
}

bool sprite::CheckRuns() const {
  // The inputs of the check are stored beside its answer so that HasSoundRuns can compare them on
  // the next call.
  RunCheck.Data = Data.get();
  RunCheck.Size = DataCapacity;
  RunCheck.Width = Width;
  RunCheck.Height = Height;
  RunCheck.Format = Format();
  RunCheck.Version = Version;
  RunCheck.Sound =
      IsRle() && Data && IsValidRunLengthStream(Data.get(), DataCapacity, Width, Height, BytesPerPixel());
  return RunCheck.Sound;
}

size_t sprite::GetDataSize() const {
  if (!Data) return 0;
  if (IsRle()) return RunLengthStreamSize(Data.get(), DataCapacity, PixelCount(), BytesPerPixel());
  return size_t(RawSize());
}

int sprite::Crop(unsigned x, unsigned y, unsigned w, unsigned h) {
  if (IsRle()) return RES_Unsupported;
  // Compared without forming x + w, which could wrap.
  uint64_t width = Width > 0 ? unsigned(Width) : 0, height = Height > 0 ? unsigned(Height) : 0;
  // Once x <= width holds, width - x cannot wrap. For width 10 and x 8, w may be at most 2.
  if (x > width || w > width - x || y > height || h > height - y) return RES_Bounds;
  if (w == width && h == height) return RES_Ok;
  if (!HasDrawablePixels()) return RES_Fail;
  int bpp = BytesPerPixel();
  size_t n = size_t(uint64_t(bpp) * w * h + 2);
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[n]());
  if (!block) return RES_NoMemory;
  size_t rowBytes = size_t(w) * bpp;
  for (unsigned row = 0; row < h; ++row)
    std::memcpy(block.get() + row * rowBytes, Data.get() + ((size_t(y) + row) * size_t(width) + x) * bpp,
                rowBytes);
  AdoptBitData(std::move(block), n);
  Width = int32_t(w);
  Height = int32_t(h);
  SrcX = int32_t(x);
  SrcY = int32_t(y);
  return RES_Ok;
}

bool sprite::IsOpaque(unsigned x, unsigned y) const {
  if (Width <= 0 || Height <= 0 || x >= unsigned(Width) || y >= unsigned(Height)) return false;
  if (!(Flags & SPR_ColorKey)) return true;
  if (!Data) return false;
  uint64_t index = uint64_t(y) * unsigned(Width) + x;
  if (IsRle()) {
    run_length_cursor c(Data.get(), DataCapacity, BytesPerPixel());
    if (!c.Skip(index)) return false;
    // Skip may stop exactly at a run's end with Left at 0, so the run holding the pixel is still
    // to be read. With 3 clear and then 2 literal pixels, index 3 uses up the clear run and Next
    // finds the literal one. The loop also passes over runs of length zero.
    while (c.Left == 0)
      if (!c.Next()) return false;
    return c.Literal;
  }
  size_t at = size_t(index) * BytesPerPixel();
  if (at + 2 > DataCapacity) return false;
  uint16_t p = GetU16(Data.get() + at);
  return p != KeyColor();
}
