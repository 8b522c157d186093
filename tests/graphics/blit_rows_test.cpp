#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/blit_rows.h"

// The keyed row copies of each processor class, for every length up to a
// few vector widths, at odd offsets, with guard pixels on both sides that
// must survive.
TEST(BlitRows, KeyedCopiesAgreeForEveryLength) {
  std::mt19937 rng(5);
  using fn = void (*)(const keyed_rect &);
  std::vector<fn> forms = {CopyRectKeyed};
#ifdef TARMO_BLIT_VECTORS
  forms.push_back(CopyRectKeyedSse2);
  if (__builtin_cpu_supports("avx2")) forms.push_back(CopyRectKeyedAvx2);
  if (HasMaskedMoves()) forms.push_back(CopyRectKeyedMasked);
#endif
  const size_t rows = 3, srcPitch = 160, dstPitch = 180; // bytes, wider than any row here
  for (size_t n = 0; n <= 70; ++n)
    for (size_t offset : {0u, 1u, 3u}) {
      std::vector<uint16_t> src(rows * srcPitch / 2), base(rows * dstPitch / 2 + 16);
      for (auto &p : src)
        p = rng() % 3 ? uint16_t(rng()) : 0x1234; // key 0x1234
      for (auto &p : base)
        p = uint16_t(rng());
      auto rect = [&](std::vector<uint16_t> &dst) {
        return keyed_rect{reinterpret_cast<uint8_t *>(dst.data() + 8),
                          ptrdiff_t(dstPitch),
                          reinterpret_cast<const uint8_t *>(src.data() + offset),
                          srcPitch,
                          n,
                          rows,
                          0x1234};
      };
      std::vector<uint16_t> want = base;
      CopyRectKeyedScalar(rect(want));
      for (size_t y = 0; y < rows; ++y)
        for (size_t i = 0; i < n; ++i) {
          size_t d = 8 + y * dstPitch / 2 + i, s = offset + y * srcPitch / 2 + i;
          ASSERT_EQ(want[d], src[s] == 0x1234 ? base[d] : src[s]);
        }
      for (fn f : forms) {
        std::vector<uint16_t> got = base;
        f(rect(got));
        ASSERT_EQ(got, want) << n << " at " << offset;
      }
    }
}

// The masked pixel copy for every length up to a few vectors, from odd
// offsets, with the run's last pixel at the very end of its block (nothing
// past it may be read) and guard pixels around the target that must survive.
TEST(BlitRows, MaskedPixelCopyForEveryLength) {
#ifndef TARMO_BLIT_VECTORS
  GTEST_SKIP() << "no vector forms on this processor";
#else
  if (!HasMaskedMoves()) GTEST_SKIP() << "no masked moves on this processor";
  std::mt19937 rng(9);
  for (uint32_t n = 0; n <= 70; ++n)
    for (size_t offset : {0u, 1u, 5u}) {
      std::vector<uint16_t> src(offset + n);
      for (auto &p : src)
        p = uint16_t(rng());
      std::vector<uint16_t> base(n + 20);
      for (auto &p : base)
        p = uint16_t(rng());
      std::vector<uint16_t> got = base, want = base;
      if (n) std::memcpy(want.data() + 7, src.data() + offset, n * 2);
      CopyPixelsMasked(reinterpret_cast<uint8_t *>(got.data() + 7),
                       reinterpret_cast<const uint8_t *>(src.data() + offset), n);
      ASSERT_EQ(got, want) << n << " at " << offset;
    }
#endif
}

// The short pixel copy for every length across its move sizes and past the
// length it hands to memcpy, from odd offsets, reading nothing past the
// run's last pixel (the source ends there) and keeping the guard pixels.
TEST(BlitRows, PixelCopyForEveryLength) {
  std::mt19937 rng(11);
  for (uint32_t n = 0; n <= 140; ++n)
    for (size_t offset : {0u, 1u, 5u}) {
      std::vector<uint16_t> src(offset + n);
      for (auto &p : src)
        p = uint16_t(rng());
      std::vector<uint16_t> base(n + 20);
      for (auto &p : base)
        p = uint16_t(rng());
      std::vector<uint16_t> got = base, want = base;
      for (uint32_t i = 0; i < n; ++i)
        want[7 + i] = src[offset + i];
      CopyPixels(reinterpret_cast<uint8_t *>(got.data() + 7),
                 reinterpret_cast<const uint8_t *>(src.data() + offset), n);
      ASSERT_EQ(got, want) << n << " at " << offset;
    }
}
