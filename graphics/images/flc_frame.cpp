/*
 * Turns the sub-chunks of one animation frame into palette indices and palette entries. Resize
 * must come first, since the decoders take their line bounds from Width and Height. ApplySubChunks
 * walks the chunk and hands each piece on by type; the decoders change Index and Palette in place,
 * so a delta needs the preceding frame still there. In these loops pos never passes size, which
 * keeps the unsigned size - pos from wrapping.
 */
#include "graphics/images/flc_frame.h"
#include "engine/little_endian.h"

#include "graphics/images/decoded_image.h"

#include <cstring>

namespace {

// The packets of one delta line: each a column skip, then a signed count of
// units (1 byte for FLI, 2 for FLC): positive, that many units copied;
// negative, the following unit repeated. Everything is checked against the
// data and the line; false for a damaged line.
bool DeltaPackets(uint8_t *row, std::size_t width, const uint8_t *data, std::size_t size, std::size_t &pos,
                  unsigned packets, std::size_t unit) {
  std::size_t x = 0;
  for (unsigned p = 0; p < packets; ++p) {
    if (size - pos < 2) return false;
    x += data[pos];
    // With a unit of 2, a count byte of 3 copies 6 bytes, and 0xFE is -2, which writes the next
    // two bytes twice. A count of 0 only skips columns.
    int8_t count = static_cast<int8_t>(data[pos + 1]);
    pos += 2;
    if (count > 0) {
      std::size_t bytes = std::size_t(count) * unit;
      // The skip may carry x past the line, so x > width has to be tested before width - x, which
      // would wrap.
      if (size - pos < bytes || x > width || bytes > width - x) return false;
      std::memcpy(row + x, data + pos, bytes);
      pos += bytes;
      x += bytes;
    } else if (count < 0) {
      std::size_t units = std::size_t(-count);
      if (size - pos < unit || x > width || units * unit > width - x) return false;
      for (std::size_t k = 0; k < units; ++k)
        std::memcpy(row + x + k * unit, data + pos, unit);
      pos += unit;
      x += units * unit;
    }
  }
  return true;
}

} // namespace

bool flc_frame::Resize(int width, int height) {
  if (!ImageSizeAllowed(width, height)) return false;
  Width = width;
  Height = height;
  Index.assign(std::size_t(width) * height, 0);
  return true;
}

bool flc_frame::ApplySubChunks(const uint8_t *data, std::size_t size, unsigned count) {
  std::size_t pos = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (size - pos < 6) return false;
    uint32_t chunkSize = GetU32(data + pos);
    uint16_t type = GetU16(data + pos + 4);
    // A sub-chunk must at least hold its own header and stay in its chunk.
    if (chunkSize < 6 || chunkSize > size - pos) return false;
    if (!ApplySubChunk(type, data + pos + 6, chunkSize - 6)) return false;
    // Steps by the stated size, not by what the decoder used, so spare bytes at the end are passed
    // over.
    pos += chunkSize;
  }
  return true;
}

bool flc_frame::ApplySubChunk(uint16_t type, const uint8_t *data, std::size_t size) {
  switch (type) {
  case FLC_Color256:
    return Colors(data, size, 1);
  case FLC_Color64:
    return Colors(data, size, 4);
  case FLC_DeltaFlc:
    return DeltaFlc(data, size);
  case FLC_DeltaFli:
    return DeltaFli(data, size);
  case FLC_Black:
    std::fill(Index.begin(), Index.end(), 0);
    return true;
  case FLC_ByteRun:
    return ByteRun(data, size);
  case FLC_Copy:
    if (size < Index.size()) return false;
    std::memcpy(Index.data(), data, Index.size());
    return true;
  default:
    return true; // other kinds carry nothing for the picture
  }
}

// A scale of 4 spreads 6-bit levels, so 63 becomes 252. entry runs on between packets: skip 2 and
// count 3 set entries 2 to 4, and a following skip of 1 starts at 6.
bool flc_frame::Colors(const uint8_t *data, std::size_t size, int scale) {
  if (size < 2) return false;
  unsigned packets = GetU16(data);
  std::size_t pos = 2;
  unsigned entry = 0;
  for (unsigned p = 0; p < packets; ++p) {
    if (size - pos < 2) return false;
    entry += data[pos];
    unsigned count = data[pos + 1] ? data[pos + 1] : 256;
    pos += 2;
    if (size - pos < std::size_t(count) * 3) return false;
    for (unsigned c = 0; c < count; ++c, ++entry) {
      if (entry < 256) // entries past the palette are dropped
        for (int k = 0; k < 3; ++k)
          Palette[entry * 3 + k] = static_cast<uint8_t>(data[pos + c * 3 + k] * scale);
    }
    pos += std::size_t(count) * 3;
  }
  return true;
}

bool flc_frame::DeltaFlc(const uint8_t *data, std::size_t size) {
  if (size < 2) return false;
  unsigned lines = GetU16(data);
  std::size_t pos = 2;
  // Signed, because a word with top bits 01 moves y up and may take it below 0.
  long y = 0;
  for (unsigned l = 0; l < lines; ++l) {
    unsigned packets = 0;
    for (;;) {
      if (size - pos < 2) return false;
      uint16_t word = GetU16(data + pos);
      pos += 2;
      unsigned top = word >> 14;
      // Top bits 11 make the word negative: 0xFFFD is -3 and moves y down 3 lines. Top bits 10 set
      // the line's last pixel, which two-byte units from column 0 cannot reach when the width is
      // odd, and 00 is the packet count that ends the loop.
      if (top == 3 || top == 1) {
        // A line skip of -word lines (01 is read the same way).
        y -= static_cast<int16_t>(word);
      } else if (top == 2) {
        if (y >= 0 && y < Height)
          Index[std::size_t(y) * Width + Width - 1] = static_cast<uint8_t>(word & 0xFF);
      } else {
        packets = word;
        break;
      }
    }
    if (y < 0 || y >= Height) return false;
    if (!DeltaPackets(Index.data() + std::size_t(y) * Width, Width, data, size, pos, packets, 2))
      return false;
    ++y;
  }
  return true;
}

bool flc_frame::DeltaFli(const uint8_t *data, std::size_t size) {
  if (size < 4) return false;
  std::size_t y = GetU16(data);
  unsigned lines = GetU16(data + 2);
  std::size_t pos = 4;
  for (unsigned l = 0; l < lines; ++l, ++y) {
    if (y >= std::size_t(Height) || size - pos < 1) return false;
    unsigned packets = data[pos++];
    if (!DeltaPackets(Index.data() + y * Width, Width, data, size, pos, packets, 1)) return false;
  }
  return true;
}

// The sign works the other way round from DeltaPackets: positive repeats one byte, negative copies
// bytes.
bool flc_frame::ByteRun(const uint8_t *data, std::size_t size) {
  std::size_t pos = 0;
  for (int y = 0; y < Height; ++y) {
    if (size - pos < 1) return false;
    unsigned packets = data[pos++];
    if (packets == 0) continue; // the line stays as it was
    uint8_t *row = Index.data() + std::size_t(y) * Width;
    std::size_t x = 0;
    for (unsigned p = 0; p < packets; ++p) {
      if (size - pos < 1) return false;
      int8_t count = static_cast<int8_t>(data[pos++]);
      if (count > 0) {
        std::size_t n = std::size_t(count);
        if (size - pos < 1) return false;
        if (n > Width - x) n = Width - x;
        std::memset(row + x, data[pos], n);
        pos += 1;
        x += n;
      } else if (count < 0) {
        std::size_t n = std::size_t(-count);
        if (size - pos < n) return false;
        // A run past the right edge is cut, but pos still passes all its bytes so that the next
        // packet is found: at x 8 of 10, a count of -5 keeps 2 bytes and moves pos by 5.
        std::size_t keep = n > Width - x ? Width - x : n;
        std::memcpy(row + x, data + pos, keep);
        pos += n;
        x += keep;
      }
    }
  }
  return true;
}
