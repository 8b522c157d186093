/*
 * Steps through an animation file and hands out its frames as colour pixels. Open finds the first
 * frame chunk and decodes it; DecodeFrame reads the chunk at ReadPos and moves on; GetFrame calls
 * it until Current is the frame asked for, then looks the indices up in the palette. LoadFrame is
 * the whole round: open or reopen, get, copy, close the file. Current, ReadPos and Picture must
 * agree, as a delta frame builds on the one before.
 */
#include "graphics/images/flc_player.h"

#include "engine/files/file_stream.h"
#include "engine/little_endian.h"
#include "engine/log/log.h"

#include <cctype>
#include <cstring>

namespace {

constexpr uint32_t FLC_HeaderSize = 128;
constexpr uint32_t FLC_FrameHeaderSize = 16;

} // namespace

bool NameEndsWith(const char *name, const char *ext) {
  if (!name || !ext) return false;
  std::size_t n = std::strlen(name), e = std::strlen(ext);
  if (n < e) return false;
  // The cast keeps tolower defined for bytes above 127, which may be negative as char.
  for (std::size_t i = 0; i < e; ++i)
    if (std::tolower(static_cast<unsigned char>(name[n - e + i])) !=
        std::tolower(static_cast<unsigned char>(ext[i])))
      return false;
  return true;
}

flc_player &TheFlcPlayer() {
  static flc_player player;
  return player;
}

bool flc_player::Open(const char *name) {
  Close();
  File = FileOpen(name, nullptr, FILE_Anywhere);
  if (!File) return false;
  uint8_t header[FLC_HeaderSize];
  uint32_t fileSize = FileSize(File);
  bool ok = FileRead(File, header, FLC_HeaderSize);
  uint16_t type = ok ? GetU16(header + 4) : 0;
  ok = ok && (type == FLC_TypeFli || type == FLC_TypeFlc) &&
       Picture.Resize(GetU16(header + 8), GetU16(header + 10));
  if (ok) {
    FrameCount = GetU16(header + 6);
    Output.assign(std::size_t(Picture.Width) * Picture.Height * 3, 0);
    // The first frame chunk: the first place from the end of the header on
    // where the frame chunk type stands; the chunk begins 4 bytes before.
    ok = false;
    std::vector<uint8_t> block(65536 + 1);
    // The condition leaves at least 2 bytes to read, so stepping by n - 1 makes progress.
    for (uint32_t at = FLC_HeaderSize; at + 1 < fileSize && !ok;) {
      uint32_t n = fileSize - at < block.size() ? fileSize - at : uint32_t(block.size());
      if (!FileSeek(File, at) || !FileRead(File, block.data(), n)) break;
      for (uint32_t i = 0; i + 1 < n; ++i)
        if (GetU16(block.data() + i) == FLC_FrameChunk) {
          // A type found at 132 puts the chunk at 128; at + i is never below 128, so this cannot
          // wrap.
          FirstFramePos = at + i - 4;
          ok = true;
          break;
        }
      at += n - 1; // the last byte may start a match with the next block
    }
  }
  if (ok) {
    Name = name;
    ReadPos = FirstFramePos;
    Current = 0;
    ok = DecodeFrame();
  }
  if (!ok) {
    LogPrint(LOG_Error, "flc_player::Open : \"%s\" is no FLIC animation it can read", name);
    Close();
  }
  return ok;
}

// Clearing Name makes the next LoadFrame go through Open again.
void flc_player::Close() {
  CloseFile();
  Name.clear();
  FrameCount = 0;
  Current = -1;
  ReadPos = FirstFramePos = 0;
  Decoded = 0;
  Picture = flc_frame();
  Output.clear();
  Chunk.clear();
}

bool flc_player::DecodeFrame() {
  if (!File) return false;
  uint8_t head[FLC_FrameHeaderSize];
  if (!FileSeek(File, ReadPos) || !FileRead(File, head, FLC_FrameHeaderSize)) return false;
  uint32_t size = GetU32(head);
  uint16_t type = GetU16(head + 4);
  uint16_t subChunks = GetU16(head + 6);
  // A chunk shorter than its own header would never move the read position.
  if (size < FLC_FrameHeaderSize || size > FileSize(File) - ReadPos) return false;
  ++Decoded;
  // A chunk without sub-chunks still counts as one step and leaves the picture as it was.
  if (type == FLC_PrefixChunk || subChunks == 0) {
    ReadPos += size;
    return true;
  }
  Chunk.resize(size - FLC_FrameHeaderSize);
  if (!Chunk.empty() && !FileRead(File, Chunk.data(), static_cast<unsigned>(Chunk.size()))) return false;
  ReadPos += size;
  return Picture.ApplySubChunks(Chunk.data(), Chunk.size(), subChunks);
}

// h stands before w in the parameters. The rows lie packed in Output, which has 3 bytes for each
// pixel of the picture and so fits all three depths; the next successful call overwrites them.
const uint8_t *flc_player::GetFrame(int frame, int x, int y, int h, int w, int bits) {
  int width = Picture.Width, height = Picture.Height;
  if (frame < 0 || frame >= FrameCount || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  if (w <= 0 || h <= 0 || w > width - x || h > height - y) return nullptr;
  if (bits != 15 && bits != 16 && bits != 24) return nullptr;
  if (frame != Current) {
    // Going back replays from the start: from frame 5 to 3 decodes four chunks, from 5 to 7 only
    // two.
    if (frame < Current) {
      Current = -1;
      ReadPos = FirstFramePos;
    }
    while (Current < frame) {
      ++Current;
      if (!DecodeFrame()) {
        // Start over from the first frame at the next request.
        Current = -1;
        ReadPos = FirstFramePos;
        return nullptr;
      }
    }
  }
  uint8_t *out = Output.data();
  for (int row = 0; row < h; ++row) {
    const uint8_t *src = Picture.Index.data() + std::size_t(y + row) * width + x;
    for (int col = 0; col < w; ++col) {
      const uint8_t *c = Picture.Palette + src[col] * 3;
      if (bits == 24) {
        *out++ = c[2];
        *out++ = c[1];
        *out++ = c[0];
      } else {
        // Red 255, green 128, blue 0 becomes 0x7E00 for 15 bits and 0xFC00 for 16.
        uint16_t v = bits == 15
                         ? static_cast<uint16_t>(((c[0] & 0xF8) << 7) | ((c[1] & 0xF8) << 2) | (c[2] >> 3))
                         : static_cast<uint16_t>(((c[0] & 0xF8) << 8) | ((c[1] & 0xFC) << 3) | (c[2] >> 3));
        std::memcpy(out, &v, 2);
        out += 2;
      }
    }
  }
  return Output.data();
}

bool flc_player::Reopen() {
  if (File) return true;
  File = FileOpen(Name.c_str(), nullptr, FILE_Anywhere);
  // When only the seek fails, File stays set; LoadFrame then calls Close, which releases it.
  return File && FileSeek(File, ReadPos);
}

void flc_player::CloseFile() {
  if (File) FileClose(File);
  File = nullptr;
}

bool flc_player::LoadFrame(const char *name, int frame, int bits, decoded_image &out, int *frameCount) {
  if (!NameEndsWith(name, "flc")) return false;
  if (Name != name) {
    Close();
    if (!Open(name)) return false;
  } else if (!Reopen()) {
    Close();
    return false;
  }
  // The depth is 15 or 16 here, so each pixel is one two-byte word that can be copied straight
  // into Color.
  const uint8_t *px = GetFrame(frame, 0, 0, Picture.Height, Picture.Width, bits == 15 ? 15 : 16);
  bool ok = px && PrepareImage(out, Picture.Width, Picture.Height, IMG_KeyFirstPixel);
  if (ok) std::memcpy(out.Color.data(), px, out.Color.size() * 2);
  if (ok && frameCount) *frameCount = FrameCount;
  // Only the file is closed; Name, Current, ReadPos and Picture stay, so the following frame needs
  // just one more chunk.
  CloseFile();
  return ok;
}
