#pragma once
// The row loops of the blitters: n pixels from a source row to a target row.
// Pointers need no alignment. The blend is the channels' mix of
// tests/graphics/blit_reference.h, computed with the channels shifted down (the same
// result: the channel's low bits drop out of the masked sum either way).
#include <cstddef>
#include <cstdint>
#include <cstring>

// The vector forms need x86-64 (SSE2 always there, AVX2 and AVX-512 chosen at
// run time); other processors take the scalar forms.
#if defined(__x86_64__)
#include <immintrin.h>
#define TARMO_BLIT_VECTORS 1
#endif

struct blend_layout {
  int RedShift;      // 11 for 5-6-5, 10 for 5-5-5
  uint32_t GreenMax; // 0x3F or 0x1F
};

blend_layout CurrentBlendLayout();

// The masked moves of AVX-512 (byte and word masks, on 256-bit vectors):
// functions marked TARGET_MASKED_MOVES run only where HasMaskedMoves().
bool HasMaskedMoves();

#ifdef TARMO_BLIT_VECTORS
#define TARGET_MASKED_MOVES __attribute__((target("avx512f,avx512bw,avx512vl,bmi2")))

// Copies n 16-bit pixels (n may be 0). Literal runs are short and of every
// length: up to 16 pixels are one masked load and store, without a branch
// on the length; longer runs are whole vectors and an overlapping last one.
// Inline, so that it joins the loops of the callers with the same target.
TARGET_MASKED_MOVES inline void CopyPixelsMasked(uint8_t *d, const uint8_t *s, uint32_t n) {
  if (n <= 16) {
    const __mmask16 m = __mmask16(_bzhi_u32(~0u, n));
    _mm256_mask_storeu_epi16(d, m, _mm256_maskz_loadu_epi16(m, s));
    return;
  }
  const size_t last = size_t(n) * 2 - 32;
  for (size_t i = 0; i < last; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i)));
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + last),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + last)));
}
#endif

// Copies n 16-bit pixels (n may be 0) in a few moves, without a call: the
// rows and literal runs of sprites are short and of every length, where a
// call of memcpy costs more than the copy. Moves that overlap cover the
// lengths between their sizes; long rows go to memcpy.
inline void CopyPixels(uint8_t *d, const uint8_t *s, size_t n) {
  const size_t b = n * 2;
#ifdef TARMO_BLIT_VECTORS
  if (b >= 16) {
    if (b > 256) {
      std::memcpy(d, s, b);
      return;
    }
    for (size_t i = 0; i + 16 < b; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + b - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + b - 16)));
    return;
  }
  if (b >= 8) {
    uint64_t first, last;
    std::memcpy(&first, s, 8);
    std::memcpy(&last, s + b - 8, 8);
    std::memcpy(d, &first, 8);
    std::memcpy(d + b - 8, &last, 8);
    return;
  }
  if (b >= 4) {
    uint32_t first, last;
    std::memcpy(&first, s, 4);
    std::memcpy(&last, s + b - 4, 4);
    std::memcpy(d, &first, 4);
    std::memcpy(d + b - 4, &last, 4);
    return;
  }
  if (b) std::memcpy(d, s, 2);
#else
  std::memcpy(d, s, b);
#endif
}

// Keyed copy of a rectangle of 16-bit pixels: pixels equal to Key keep the
// target's value. Branch-free: with masked moves the key test is the store's
// mask; else compare-and-select, 16 pixels at a time on processors with
// AVX2, else 8 with SSE2. CopyRectKeyed takes the best form the processor
// has; the others are the same copy and are there for the tests.
struct keyed_rect {
  uint8_t *Dst;
  ptrdiff_t DstPitch;
  const uint8_t *Src;
  size_t SrcPitch;
  size_t Width; // pixels per row
  size_t Rows;
  uint16_t Key;
};
void CopyRectKeyed(const keyed_rect &r);
#ifdef TARMO_BLIT_VECTORS
TARGET_MASKED_MOVES void CopyRectKeyedMasked(const keyed_rect &r);
__attribute__((target("avx2"))) void CopyRectKeyedAvx2(const keyed_rect &r);
void CopyRectKeyedSse2(const keyed_rect &r);
#endif
void CopyRectKeyedScalar(const keyed_rect &r);
// Source pixels of 3 bytes (colour word, alpha byte) blended over 16-bit
// target pixels.
void BlendRow(uint8_t *dst, const uint8_t *src, size_t n, blend_layout layout);
uint16_t BlendPixel(uint16_t dst, uint16_t src, unsigned a, blend_layout layout);
