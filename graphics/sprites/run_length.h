#pragma once
// Walking, checking and writing run-length streams (the format is described
// in sprite.h). Every reader goes through run_length_cursor, which never
// reads outside the block it is given.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/little_endian.h"

constexpr uint32_t RLE_Literal = 0x8000;
constexpr uint32_t RLE_MaxRun = 0x7FFF;

struct run_length_cursor {
  const uint8_t *P = nullptr;
  const uint8_t *End = nullptr;
  int Bpp = 2;          // bytes per literal pixel
  uint32_t Left = 0;    // pixels left in the current run
  bool Literal = false; // kind of the current run

  run_length_cursor(const uint8_t *data, size_t size, int bpp) : P(data), End(data + size), Bpp(bpp) {}

  // Reads the next run word; false at the end of the block or when a literal
  // run's pixels do not fit in it.
  bool Next() {
    if (End - P < 2) return false;
    uint32_t w = GetU16(P);
    P += 2;
    Literal = (w & RLE_Literal) != 0;
    Left = w & RLE_MaxRun;
    if (Literal && size_t(End - P) < size_t(Left) * size_t(Bpp)) {
      Left = 0;
      P = End;
      return false;
    }
    return true;
  }

  // Passes over n pixels, splitting runs where needed.
  bool Skip(uint64_t n) {
    while (n > 0) {
      if (Left == 0) {
        if (!Next()) return false;
        continue;
      }
      uint32_t k = n < Left ? uint32_t(n) : Left;
      if (Literal) P += size_t(k) * size_t(Bpp);
      Left -= k;
      n -= k;
    }
    return true;
  }

  // Visits n pixels as pieces: fn(offset, literal, pixels, count), where
  // pixels points at the literal pixels (null for transparent pieces).
  template <typename Fn> bool Take(uint32_t n, Fn &&fn) {
    uint32_t x = 0;
    while (x < n) {
      if (Left == 0) {
        if (!Next()) return false;
        continue;
      }
      uint32_t k = n - x < Left ? n - x : Left;
      if (Literal) {
        fn(x, true, P, k);
        P += size_t(k) * size_t(Bpp);
      } else {
        fn(x, false, static_cast<const uint8_t *>(nullptr), k);
      }
      Left -= k;
      x += k;
    }
    return true;
  }
};

// Bytes the stream takes until its runs cover `pixels` pixels, not more
// than `size` (a damaged stream ends at the block's end).
size_t RunLengthStreamSize(const uint8_t *data, size_t size, uint64_t pixels, int bpp);

// A stream read from outside is accepted only when every run stays inside
// its row, the runs cover width x height pixels exactly and the stream
// fills the block exactly.
bool IsValidRunLengthStream(const uint8_t *data, size_t size, int width, int height, int bpp);

// Encodes raw pixels (srcBpp bytes each, rows of `width`) into a new block
// (new uint8_t[]) of exactly the stream's size. transparent(pixel) decides
// the holes; literal pixels are written with outBpp bytes (2: colour word
// only, 3: colour word and alpha byte). Answers null when memory fails.
std::unique_ptr<uint8_t[]> EncodeRunLength(const uint8_t *src, int srcBpp, int width, int height, int outBpp,
                                           bool (*transparent)(const uint8_t *pixel, uint32_t param),
                                           uint32_t param, size_t *outSize);
