#include "graphics/blit_rows.h"
#include "engine/little_endian.h"

#include <cstring>
#include <initializer_list>

#include "graphics/display_format.h"

// Any depth other than 16 bits counts as 5-5-5. The result is a copy, so a later change of display
// format does not reach a blend already under way.
blend_layout CurrentBlendLayout() {
  const display_format &f = DisplayFormat();
  return f.Bits == 16 ? blend_layout{11, 0x3F} : blend_layout{10, 0x1F};
}

namespace {

// Finishes a row from pixel i, where the vector loops stopped. With n = 45 the AVX2 row does 32,
// then 8, and leaves 5 for this loop. A hole is written back with its own value, so the target
// must be readable as well as writable.
inline void CopyKeyedTail(uint16_t *dst, const uint16_t *src, size_t i, size_t n, uint16_t key) {
  for (; i < n; ++i) {
    uint16_t s = src[i];
    uint16_t keep = uint16_t(-(s == key)); // all ones for a hole
    dst[i] = uint16_t((dst[i] & keep) | (s & ~keep));
  }
}

template <typename Row> inline void KeyedRect(const keyed_rect &r, Row row) {
  uint8_t *dst = r.Dst;
  const uint8_t *src = r.Src;
  for (size_t y = 0; y < r.Rows; ++y, dst += r.DstPitch, src += r.SrcPitch)
    row(reinterpret_cast<uint16_t *>(dst), reinterpret_cast<const uint16_t *>(src), r.Width, r.Key);
}

#ifdef TARMO_BLIT_VECTORS
// A keyed copy may run over pixels it wrote already: a pixel keeps the
// target's value only where the source is the key, which the second pass
// keeps too. So the last pixels of a row are one vector ending at the row's
// end, overlapping the one before.
__attribute__((target("avx2"))) inline void Keyed16Avx2(uint16_t *d, const uint16_t *s, __m256i k) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
  const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d));
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), _mm256_blendv_epi8(v, t, _mm256_cmpeq_epi16(v, k)));
}

__attribute__((target("avx2"))) inline void KeyedRowAvx2(uint16_t *dst, const uint16_t *src, size_t n,
                                                         uint16_t key) {
  if (n >= 16) {
    const __m256i k = _mm256_set1_epi16(int16_t(key));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
      const __m256i *sp = reinterpret_cast<const __m256i *>(src + i);
      __m256i *dp = reinterpret_cast<__m256i *>(dst + i);
      __m256i s0 = _mm256_loadu_si256(sp), s1 = _mm256_loadu_si256(sp + 1);
      __m256i d0 = _mm256_loadu_si256(dp), d1 = _mm256_loadu_si256(dp + 1);
      _mm256_storeu_si256(dp, _mm256_blendv_epi8(s0, d0, _mm256_cmpeq_epi16(s0, k)));
      _mm256_storeu_si256(dp + 1, _mm256_blendv_epi8(s1, d1, _mm256_cmpeq_epi16(s1, k)));
    }
    if (i + 16 <= n) {
      Keyed16Avx2(dst + i, src + i, k);
      i += 16;
    }
    if (i < n) Keyed16Avx2(dst + n - 16, src + n - 16, k);
    return;
  }
  if (n >= 8) {
    const __m128i k8 = _mm_set1_epi16(int16_t(key));
    for (size_t at : {size_t(0), n - 8}) {
      __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + at));
      __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + at));
      __m128i hole = _mm_cmpeq_epi16(s0, k8);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + at),
                       _mm_or_si128(_mm_and_si128(hole, d0), _mm_andnot_si128(hole, s0)));
    }
    return;
  }
  CopyKeyedTail(dst, src, 0, n, key);
}

inline void KeyedRowSse2(uint16_t *dst, const uint16_t *src, size_t n, uint16_t key) {
  size_t i = 0;
  const __m128i k = _mm_set1_epi16(int16_t(key));
  // Four vectors at a time, every load before the stores, so the loads
  // never wait behind the stores of the same step.
  for (; i + 32 <= n; i += 32) {
    const __m128i *sp = reinterpret_cast<const __m128i *>(src + i);
    __m128i *dp = reinterpret_cast<__m128i *>(dst + i);
    __m128i s0 = _mm_loadu_si128(sp), s1 = _mm_loadu_si128(sp + 1);
    __m128i s2 = _mm_loadu_si128(sp + 2), s3 = _mm_loadu_si128(sp + 3);
    __m128i d0 = _mm_loadu_si128(dp), d1 = _mm_loadu_si128(dp + 1);
    __m128i d2 = _mm_loadu_si128(dp + 2), d3 = _mm_loadu_si128(dp + 3);
    __m128i h0 = _mm_cmpeq_epi16(s0, k), h1 = _mm_cmpeq_epi16(s1, k);
    __m128i h2 = _mm_cmpeq_epi16(s2, k), h3 = _mm_cmpeq_epi16(s3, k);
    // SSE2 has no blend instruction, so the choice is made with masks: target bits where h0 is
    // ones, source bits where it is zero.
    _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(h0, d0), _mm_andnot_si128(h0, s0)));
    _mm_storeu_si128(dp + 1, _mm_or_si128(_mm_and_si128(h1, d1), _mm_andnot_si128(h1, s1)));
    _mm_storeu_si128(dp + 2, _mm_or_si128(_mm_and_si128(h2, d2), _mm_andnot_si128(h2, s2)));
    _mm_storeu_si128(dp + 3, _mm_or_si128(_mm_and_si128(h3, d3), _mm_andnot_si128(h3, s3)));
  }
  for (; i + 8 <= n; i += 8) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
    __m128i hole = _mm_cmpeq_epi16(s, k);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i),
                     _mm_or_si128(_mm_and_si128(hole, d), _mm_andnot_si128(hole, s)));
  }
  CopyKeyedTail(dst, src, i, n, key);
}
#endif

} // namespace

// Runs during static initialisation, for KeyedRectFn here and CopyRunsFn in the blitter, so it
// sets up the processor data itself before asking. The three features tested, with the AVX-512
// base they imply, cover what TARGET_MASKED_MOVES lets the compiler use; a new feature there needs
// a test here.
bool HasMaskedMoves() {
#ifdef TARMO_BLIT_VECTORS
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

#ifdef TARMO_BLIT_VECTORS

// The key test gives the store's mask directly, so the target is never
// read; the row's last pixels are one masked load and store.
TARGET_MASKED_MOVES void CopyRectKeyedMasked(const keyed_rect &r) {
  const __m256i k = _mm256_set1_epi16(int16_t(r.Key));
  // The width rounded down to a multiple of 16. A width of 37 gives 32 here and a remainder of 5,
  // so the tail mask is 0x1F.
  const size_t whole = r.Width & ~size_t(15);
  const __mmask16 tail = __mmask16(_bzhi_u32(~0u, unsigned(r.Width & 15)));
  // The rectangle's fields in locals: the stores could alias it otherwise.
  uint8_t *dst = r.Dst;
  const uint8_t *src = r.Src;
  const ptrdiff_t dstPitch = r.DstPitch;
  const size_t srcPitch = r.SrcPitch, rows = r.Rows;
  for (size_t y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch) {
    const uint16_t *s = reinterpret_cast<const uint16_t *>(src);
    uint16_t *d = reinterpret_cast<uint16_t *>(dst);
    size_t i = 0;
    for (; i < whole; i += 16) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
      // The mask has a bit set where the pixel differs from the key; holes are left out of the
      // store.
      _mm256_mask_storeu_epi16(d + i, _mm256_cmpneq_epi16_mask(v, k), v);
    }
    // A width that is a multiple of 16 has no tail. Otherwise the load is masked too: lanes
    // outside the mask are not accessed, so the step cannot fault on memory past the row's end.
    if (tail) {
      const __m256i v = _mm256_maskz_loadu_epi16(tail, s + i);
      // The compare is limited to the tail lanes. Without that, the zeros loaded beyond the row
      // would differ from a nonzero key and be stored past its end.
      _mm256_mask_storeu_epi16(d + i, _mm256_mask_cmpneq_epi16_mask(tail, v, k), v);
    }
  }
}

// Repeats the loop of KeyedRect under the avx2 target, because a row function built for AVX2
// cannot be inlined into a caller that lacks that target.
__attribute__((target("avx2"))) void CopyRectKeyedAvx2(const keyed_rect &r) {
  uint8_t *dst = r.Dst;
  const uint8_t *src = r.Src;
  for (size_t y = 0; y < r.Rows; ++y, dst += r.DstPitch, src += r.SrcPitch)
    KeyedRowAvx2(reinterpret_cast<uint16_t *>(dst), reinterpret_cast<const uint16_t *>(src), r.Width, r.Key);
}

void CopyRectKeyedSse2(const keyed_rect &r) {
  KeyedRect(r, KeyedRowSse2);
}
#endif

void CopyRectKeyedScalar(const keyed_rect &r) {
  KeyedRect(r, [](uint16_t *dst, const uint16_t *src, size_t n, uint16_t key) {
    // Starting at pixel 0 makes the tail loop do the whole row.
    CopyKeyedTail(dst, src, 0, n, key);
  });
}

namespace {

using keyed_rect_fn = void (*)(const keyed_rect &);

// Tries the widest requirements first. SSE2 needs no test, being part of x86-64.
keyed_rect_fn ChooseKeyedRect() {
#ifdef TARMO_BLIT_VECTORS
  if (HasMaskedMoves()) return CopyRectKeyedMasked;
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? CopyRectKeyedAvx2 : CopyRectKeyedSse2;
#else
  return CopyRectKeyedScalar;
#endif
}

// Filled in by dynamic initialisation, so CopyRectKeyed must not be called from another file's
// static initialiser, which may run earlier.
const keyed_rect_fn KeyedRectFn = ChooseKeyedRect();

} // namespace

void CopyRectKeyed(const keyed_rect &r) {
  KeyedRectFn(r);
}

// Moves each channel from d towards s by a/256 of their difference, rounding down. Alpha 255 is
// therefore not an exact copy: 31 over 0 gives 7905 >> 8 = 30, while 0 over 31 gives 31 - 31 = 0.
uint16_t BlendPixel(uint16_t d, uint16_t s, unsigned a, blend_layout l) {
  // Keeps the target word whole. In 5-5-5 the repacking below would drop bit 15.
  if (a == 0) return d;
  int ia = int(a);
  int db = d & 31, sb = s & 31;
  int dg = (d >> 5) & int(l.GreenMax), sg = (s >> 5) & int(l.GreenMax);
  int dr = (d >> l.RedShift) & 31, sr = (s >> l.RedShift) & 31;
  int ob = db + ((sb - db) * ia >> 8);
  int og = dg + ((sg - dg) * ia >> 8);
  int orr = dr + ((sr - dr) * ia >> 8);
  return uint16_t(ob | og << 5 | orr << l.RedShift);
}

namespace {

#ifdef TARMO_BLIT_VECTORS
// BlendPixel on eight pixels, one per 16-bit lane. The largest product, 63 * 255 = 16065, fits a
// signed lane, and the arithmetic shift rounds negative differences down as the scalar code does.
template <int RedShift, int GreenMax> inline __m128i Blend8(__m128i d, __m128i s, __m128i a) {
  const __m128i m5 = _mm_set1_epi16(31), mg = _mm_set1_epi16(GreenMax);
  __m128i db = _mm_and_si128(d, m5), sb = _mm_and_si128(s, m5);
  __m128i dg = _mm_and_si128(_mm_srli_epi16(d, 5), mg), sg = _mm_and_si128(_mm_srli_epi16(s, 5), mg);
  __m128i dr = _mm_and_si128(_mm_srli_epi16(d, RedShift), m5);
  __m128i sr = _mm_and_si128(_mm_srli_epi16(s, RedShift), m5);
  __m128i ob = _mm_add_epi16(db, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sb, db), a), 8));
  __m128i og = _mm_add_epi16(dg, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sg, dg), a), 8));
  __m128i orr = _mm_add_epi16(dr, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sr, dr), a), 8));
  __m128i out = _mm_or_si128(ob, _mm_or_si128(_mm_slli_epi16(og, 5), _mm_slli_epi16(orr, RedShift)));
  // In 5-6-5 the channels fill the word, so alpha 0 rebuilds d exactly and needs no such step.
  if constexpr (RedShift == 10) { // alpha 0 keeps the unused top bit as well
    __m128i clear = _mm_cmpeq_epi16(a, _mm_setzero_si128());
    out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
  }
  return out;
}
#endif

template <int RedShift, int GreenMax> void BlendRowT(uint8_t *dst, const uint8_t *src, size_t n) {
  const blend_layout l{RedShift, GreenMax};
  size_t i = 0;
#ifdef TARMO_BLIT_VECTORS
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const uint8_t *p = src + i * 3;
    // The alphas are the third bytes of eight 3-byte pixels. The last index, 23, is the last byte
    // of the group, so nothing beyond it is read.
    __m128i a = _mm_setr_epi16(p[2], p[5], p[8], p[11], p[14], p[17], p[20], p[23]);
    // Skips the target's load and store when the eight alphas are 0, where blending would give
    // back the same words.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, zero)) == 0xFFFF) continue; // all clear
    __m128i s = _mm_setr_epi16(int16_t(GetU16(p)), int16_t(GetU16(p + 3)), int16_t(GetU16(p + 6)),
                               int16_t(GetU16(p + 9)), int16_t(GetU16(p + 12)), int16_t(GetU16(p + 15)),
                               int16_t(GetU16(p + 18)), int16_t(GetU16(p + 21)));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i * 2));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i * 2), Blend8<RedShift, GreenMax>(d, s, a));
  }
#endif
  // Takes what is left after the groups of eight, such as 3 pixels of 19, or the entire row in
  // builds without vectors.
  for (; i < n; ++i) {
    const uint8_t *p = src + i * 3;
    uint16_t d;
    // Copied through a local because the target address may be odd.
    std::memcpy(&d, dst + i * 2, 2);
    d = BlendPixel(d, GetU16(p), p[2], l);
    std::memcpy(dst + i * 2, &d, 2);
  }
}

} // namespace

// Only RedShift decides; GreenMax is implied by it and not read here.
void BlendRow(uint8_t *dst, const uint8_t *src, size_t n, blend_layout layout) {
  if (layout.RedShift == 11)
    BlendRowT<11, 0x3F>(dst, src, n);
  else
    BlendRowT<10, 0x1F>(dst, src, n);
}
