#include "engine/files/crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#define TARMO_CRC_FOLDING 1
#endif

namespace {

std::uint32_t ZlibCrc(std::uint32_t crc, const unsigned char *p, std::size_t n) {
  while (n > 0) {
    uInt piece = n > 0x40000000u ? 0x40000000u : static_cast<uInt>(n);
    crc = static_cast<std::uint32_t>(crc32(crc, p, piece));
    p += piece;
    n -= piece;
  }
  return crc;
}

#ifdef TARMO_CRC_FOLDING
// Folding by carry-less multiplication in the bit-reflected domain: eight
// (or, for short data, four) 128-bit lanes are folded 1024 (512) bits ahead
// until the data runs out, then folded into one lane, reduced to 64 bits and
// by Barrett reduction to the 32-bit remainder. The constants are x^k mod P,
// bit-reflected and shifted left by one, for the fold distances (k = 8*128+32
// and 8*128-32, 4*128+32 and 4*128-32, 128+32 and 128-32, 64), and the
// polynomial P with its Barrett quotient. Takes the inverted CRC and n >= 64, a multiple
// of 16; answers the inverted CRC.
#define TARMO_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

TARMO_FOLD_TARGET inline __m128i Load(const unsigned char *at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// x folded forward by the distance of k, then `next` added.
TARMO_FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

TARMO_FOLD_TARGET std::uint32_t FoldCrc(std::uint32_t crc, const unsigned char *p, std::size_t n) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

  const __m128i k8 = _mm_set_epi64x(0x014a7fe880, 0x01e88ef372);
  const __m128i first = _mm_cvtsi32_si128(static_cast<int>(crc));
  __m128i x1;
  if (n >= 128) {
    // Eight lanes hide the multiplier's latency better than four; each lane
    // is a variable of its own so that all eight stay in registers.
    __m128i x0 = _mm_xor_si128(Load(p), first), x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
    __m128i x5 = Load(p + 64), x6 = Load(p + 80), x7 = Load(p + 96), x8 = Load(p + 112);
    p += 128;
    n -= 128;
    while (n >= 128) {
      x0 = Fold(x0, k8, Load(p));
      x2 = Fold(x2, k8, Load(p + 16));
      x3 = Fold(x3, k8, Load(p + 32));
      x4 = Fold(x4, k8, Load(p + 48));
      x5 = Fold(x5, k8, Load(p + 64));
      x6 = Fold(x6, k8, Load(p + 80));
      x7 = Fold(x7, k8, Load(p + 96));
      x8 = Fold(x8, k8, Load(p + 112));
      p += 128;
      n -= 128;
    }
    x1 = Fold(x0, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    x1 = Fold(x1, k3k4, x5);
    x1 = Fold(x1, k3k4, x6);
    x1 = Fold(x1, k3k4, x7);
    x1 = Fold(x1, k3k4, x8);
  } else {
    x1 = _mm_xor_si128(Load(p), first);
    __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
      x1 = Fold(x1, k1k2, Load(p));
      x2 = Fold(x2, k1k2, Load(p + 16));
      x3 = Fold(x3, k1k2, Load(p + 32));
      x4 = Fold(x4, k1k2, Load(p + 48));
      p += 64;
      n -= 64;
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
  }
  while (n >= 16) {
    x1 = Fold(x1, k3k4, Load(p));
    p += 16;
    n -= 16;
  }
  // 128 bits to 64.
  __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), t);
  // Barrett reduction to 32 bits.
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasFolding() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}
#endif

} // namespace

std::uint32_t Crc32(std::uint32_t crc, const void *data, std::size_t n) {
  const auto *p = static_cast<const unsigned char *>(data);
  if (!p || n == 0) return crc;
#ifdef TARMO_CRC_FOLDING
  if (n >= 64 && HasFolding()) {
    std::size_t bulk = n & ~static_cast<std::size_t>(15);
    crc = ~FoldCrc(~crc, p, bulk);
    p += bulk;
    n -= bulk;
  }
#endif
  return ZlibCrc(crc, p, n);
}
