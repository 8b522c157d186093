#pragma once
// The row loops of the blitters: n pixels from a source row to a target row.
// Pointers need no alignment. The blend is the channels' mix of
// blit_reference.h, computed with the channels shifted down (the same
// result: the channel's low bits drop out of the masked sum either way).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

struct blend_layout {
  int RedShift;      // 11 for 5-6-5, 10 for 5-5-5
  uint32_t GreenMax; // 0x3F or 0x1F
};

blend_layout CurrentBlendLayout();

// Keyed copy: pixels equal to key keep the target's value. Branch-free
// compare-and-select, 16 pixels at a time on processors with AVX2, else 8
// with SSE2; the forms below are the same copy and are there for the tests.
void CopyRowKeyed(uint16_t *dst, const uint16_t *src, size_t n, uint16_t key);
void CopyRowKeyedSse2(uint16_t *dst, const uint16_t *src, size_t n, uint16_t key);
void CopyRowKeyedScalar(uint16_t *dst, const uint16_t *src, size_t n, uint16_t key);
// k pixels of 2 bytes (a literal run).
inline void CopyPixels(uint8_t *dst, const uint8_t *src, uint32_t k) {
  const size_t bytes = size_t(k) * 2;
  if (bytes > 32) {
    std::memcpy(dst, src, bytes);
  } else if (bytes >= 16) {
    // Two 16-byte moves, the second overlapping the first.
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + bytes - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), a);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + bytes - 16), b);
  } else if (bytes >= 8) {
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + bytes - 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + bytes - 8, &b, 8);
  } else if (bytes >= 4) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + bytes - 4, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + bytes - 4, &b, 4);
  } else if (bytes == 2) {
    dst[0] = src[0];
    dst[1] = src[1];
  }
}

// Source pixels of 3 bytes (colour word, alpha byte) blended over 16-bit
// target pixels.
void BlendRow(uint8_t *dst, const uint8_t *src, size_t n, blend_layout layout);
uint16_t BlendPixel(uint16_t dst, uint16_t src, unsigned a, blend_layout layout);
