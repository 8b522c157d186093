#pragma once
// The picture state of a FLIC animation: palette indices of the current
// frame and the palette, and the decoding of one frame chunk's sub-chunks
// into them. Every count, skip and size of the chunk is checked against the
// chunk and the frame, so a damaged file can neither read past its chunk
// nor write past the frame.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : uint16_t {
  FLC_Color256 = 4,
  FLC_DeltaFlc = 7,
  FLC_Color64 = 11,
  FLC_DeltaFli = 12,
  FLC_Black = 13,
  FLC_ByteRun = 15,
  FLC_Copy = 16,
  FLC_FrameChunk = 0xF1FA,
  FLC_PrefixChunk = 0x00A1,
};

class flc_frame {
public:
  bool Resize(int width, int height);
  // The sub-chunks of one frame chunk (the bytes after its 16-byte header).
  // False when a sub-chunk is damaged; what was decoded before it stays.
  bool ApplySubChunks(const uint8_t *data, std::size_t size, unsigned count);
  bool ApplySubChunk(uint16_t type, const uint8_t *data, std::size_t size);

  int Width = 0, Height = 0;
  std::vector<uint8_t> Index; // Width x Height, rows top to bottom
  uint8_t Palette[256 * 3] = {};

private:
  bool Colors(const uint8_t *data, std::size_t size, int scale);
  bool DeltaFlc(const uint8_t *data, std::size_t size);
  bool DeltaFli(const uint8_t *data, std::size_t size);
  bool ByteRun(const uint8_t *data, std::size_t size);
};
