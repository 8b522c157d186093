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
  using fn = void (*)(uint16_t *, const uint16_t *, size_t, uint16_t);
  const fn forms[] = {CopyRowKeyed, CopyRowKeyedSse2};
  for (size_t n = 0; n <= 70; ++n)
    for (size_t offset : {0u, 1u, 3u}) {
      std::vector<uint16_t> src(n + 8), base(n + 16);
      for (auto &p : src) p = rng() % 3 ? uint16_t(rng()) : 0x1234; // key 0x1234
      for (auto &p : base) p = uint16_t(rng());
      std::vector<uint16_t> want = base;
      CopyRowKeyedScalar(want.data() + 8, src.data() + offset, n, 0x1234);
      for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(want[8 + i], src[offset + i] == 0x1234 ? base[8 + i] : src[offset + i]);
      for (fn f : forms) {
        std::vector<uint16_t> got = base;
        f(got.data() + 8, src.data() + offset, n, 0x1234);
        ASSERT_EQ(got, want) << n << " at " << offset;
      }
    }
}
