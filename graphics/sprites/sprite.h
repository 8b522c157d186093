#pragma once
// The one image type of the program. A sprite holds its pixels in the
// display's 16-bit layout (display_format.h), optionally run-length encoded
// and optionally with an alpha byte per pixel, and remembers where they came
// from (source file, crop rectangle, frame, key, wanted format) so that it
// can rebuild them or store them in compiled form.
//
// Pixel formats (Flags without SPR_KeyFromPixel):
//   0  plain, 2 bytes per pixel
//   2  keyed, 2 bytes per pixel; pixels equal to the key colour are holes
//   3  keyed run-length stream, literal pixels 2 bytes
//  10  keyed with alpha, 3 bytes per pixel (colour word, alpha byte)
//  11  run-length stream, literal pixels 3 bytes (colour word, alpha byte)
// Raw blocks hold rows top to bottom without padding, plus 2 spare bytes.
// A run-length stream is a sequence of 16-bit little-endian run words:
// bit 15 set starts (word & 0x7FFF) literal pixels that follow the word,
// bit 15 clear is a transparent run of that many pixels. Written runs never
// continue past a row end; the block holds exactly the stream.
//
// The pixel block is owned by the sprite and its size is kept in
// DataCapacity: code that makes pixels installs them with AllocBitData or
// AdoptBitData (never by assigning Data), so that every reader and blitter
// knows how far it may read.
//
// Version identifies one state of the pixels for the caches that recognise
// a picture by (sprite, stamp). Code that changes the pixels in place calls
// RaiseVersion.
#include <cstddef>
#include <cstdint>
#include <memory>

class image_loader;
struct file_stream;

enum : uint8_t {
  SPR_Rle = 1,
  SPR_ColorKey = 2,
  SPR_KeyFromPixel = 4, // ignored by every format test
  SPR_Alpha = 8,

  // The formats, as values of Format().
  SPR_FormatPlain = 0,
  SPR_FormatKeyed = SPR_ColorKey,
  SPR_FormatRle = SPR_ColorKey | SPR_Rle,
  SPR_FormatAlpha = SPR_ColorKey | SPR_Alpha,
  SPR_FormatRleAlpha = SPR_ColorKey | SPR_Alpha | SPR_Rle,
};

constexpr int SPR_FileNameSize = 128;
// Largest pixel block a sprite will hold; sizes beyond it come only from
// damaged files and are refused.
constexpr uint64_t SPR_MaxDataSize = uint64_t(1) << 30;

// A stamp that no earlier call in this run has answered (never 0).
uint32_t NewSpriteVersion();

// True for the five formats above.
inline bool IsSpriteFormat(uint8_t flags) {
  constexpr uint32_t formats = 1u << SPR_FormatPlain | 1u << SPR_FormatKeyed | 1u << SPR_FormatRle |
                               1u << SPR_FormatAlpha | 1u << SPR_FormatRleAlpha;
  uint32_t f = flags & ~SPR_KeyFromPixel;
  return f < 32 && (formats >> f & 1u);
}

class sprite {
public:
  std::unique_ptr<uint8_t[]> Data;
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t Version;
  uint8_t KeyR = 0;
  uint8_t KeyG = 0;
  uint8_t KeyB = 0;
  uint8_t Flags = 0;
  int32_t SrcX = 0;
  int32_t SrcY = 0;
  char FileName[SPR_FileNameSize] = {};
  int32_t FrameIndex = 0;
  // Bytes in the pixel block (0 without one).
  size_t DataCapacity = 0;

  sprite();
  ~sprite();
  // Copies are deep (Copy).
  sprite(const sprite &src);
  sprite &operator=(const sprite &src);

  // Fills the description; a block held before is not released (Init is for
  // sprites that hold none). With allocate and a raw format the block is
  // made and zeroed. Names longer than the field are cut.
  sprite &Init(const char *name, int width, int height, int srcX, int srcY, uint8_t flags, uint32_t key,
               bool allocate);
  void Copy(const sprite &src);
  bool FreeBitData();
  // Replaces the pixel block by n zeroed bytes; false (and no block) when the
  // memory cannot be had or n exceeds SPR_MaxDataSize.
  bool AllocBitData(size_t n);
  // Installs a block of n bytes in place of the one held.
  void AdoptBitData(std::unique_ptr<uint8_t[]> block, size_t n);
  // Takes the block out.
  std::unique_ptr<uint8_t[]> ReleaseBitData();

  // Flags without SPR_KeyFromPixel.
  uint8_t Format() const { return Flags & ~SPR_KeyFromPixel; }
  bool IsRle() const { return (Flags & SPR_Rle) != 0; }
  // 3 with an alpha byte, else 2.
  int BytesPerPixel() const { return (Flags & SPR_Alpha) ? 3 : 2; }
  // Width x Height, 0 for a negative size.
  uint64_t PixelCount() const { return Width <= 0 || Height <= 0 ? 0 : uint64_t(Width) * uint64_t(Height); }
  // Bytes of raw pixels for the size and format (without the spare bytes).
  uint64_t RawSize() const { return PixelCount() * uint64_t(BytesPerPixel()); }
  uint32_t PackedKey() const { return KeyR | uint32_t(KeyG) << 8 | uint32_t(KeyB) << 16; }
  void SetKey(uint32_t packed);
  // Display colour of the key.
  uint16_t KeyColor() const;
  // A fresh stamp, larger than every earlier one.
  void RaiseVersion() { Version = NewSpriteVersion(); }
  // The source name with its terminator guaranteed.
  void SetFileName(const char *name);

  int WriteDesc(file_stream *f) const;
  int ReadDesc(file_stream *f);
  int WriteBits(file_stream *f) const;
  int ReadBits(file_stream *f);

  // The pixels from the source image through the loader (none: RES_Fail).
  int CreateBitData(const char *archive, image_loader *images);
  int Crop(unsigned x, unsigned y, unsigned w, unsigned h);
  size_t GetDataSize() const;
  bool IsOpaque(unsigned x, unsigned y) const;

  // Conversions between formats; with out set, *out receives a new sprite
  // and this one is unchanged.
  int Convert(uint8_t targetFlags, std::unique_ptr<sprite> *out = nullptr);
  int To555();
  int To565();

  // Drawing into 16-bit buffers (plain) or 3-byte buffers (targetFlags with
  // SPR_Alpha): RES_Ok drawn, RES_Bounds entirely outside the clip area
  // [0,W) x [0,H).
  int Blit(int x, int y, void *pixels, int pitch, int W, int H, uint8_t targetFlags, uint8_t alpha) const;
  // Draws the source rectangle [left,right) x [top,bottom) at (x, y).
  int BlitRect(int x, int y, int left, int top, int right, int bottom, void *pixels, int pitch, int W, int H,
               uint8_t targetFlags, uint8_t alpha) const;

  // A block that can be drawn: raw formats need the whole image in it; a
  // run-length stream is walked with bounds checks by every reader.
  bool HasDrawablePixels() const { return Data && (IsRle() || DataCapacity >= RawSize()); }

  // True when the pixels are a run-length stream that IsValidRunLengthStream
  // accepts, so that blitters may walk it without end tests. The answer is
  // remembered for this block, size, format and version stamp: a new block,
  // a new size or format, or RaiseVersion has the stream checked again.
  // The answer is kept in the sprite, so one sprite is not drawn from two
  // threads at once.
  bool HasSoundRuns() const {
    const run_check &c = RunCheck;
    if (c.Version == Version && c.Data == Data.get() && c.Size == DataCapacity && c.Width == Width &&
        c.Height == Height && c.Format == Format())
      return c.Sound;
    return CheckRuns();
  }

private:
  struct run_check {
    const uint8_t *Data = nullptr;
    size_t Size = 0;
    int32_t Width = 0, Height = 0;
    uint8_t Format = 0;
    uint32_t Version = 0; // 0: nothing checked (no stamp is 0)
    bool Sound = false;
  };
  mutable run_check RunCheck;
  bool CheckRuns() const;
  void ForgetRuns() { RunCheck = run_check(); }
};
