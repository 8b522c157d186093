// The heap must hand out exactly the blocks that its first implementation
// (tests/engine/memory/reference_heap) hands out: the same region and offset for
// every request, the same refusals, the same statistics and the same region
// maps and unmaps, over seeded random traces of mixed sizes, frees in mixed
// order and reallocations.
#include "engine/memory/memory_manager.h"
#include "tests/engine/memory/reference_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Real mappings; each is named by the order in which it was made.
class numbered_regions final : public region_source {
public:
  void *MapRegion(std::size_t size) override {
    void *p = SystemRegions().MapRegion(size);
    if (p) Live.push_back({static_cast<char *>(p), size, Made++});
    Log.push_back("map " + std::to_string(size) + (p ? "" : " refused"));
    return p;
  }
  void UnmapRegion(void *base, std::size_t size) override {
    for (std::size_t i = 0; i < Live.size(); ++i)
      if (Live[i].Base == base) {
        Log.push_back("unmap #" + std::to_string(Live[i].Number) + " " + std::to_string(size));
        Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    SystemRegions().UnmapRegion(base, size);
  }

  // "#region+offset" for a pointer into a live mapping, "null", or "foreign".
  std::string Where(const void *p) const {
    if (!p) return "null";
    const char *c = static_cast<const char *>(p);
    for (const mapping &m : Live)
      if (c >= m.Base && c < m.Base + m.Size)
        return "#" + std::to_string(m.Number) + "+" + std::to_string(c - m.Base);
    return "foreign";
  }

  std::vector<std::string> Log;

private:
  struct mapping {
    char *Base;
    std::size_t Size;
    int Number;
  };
  std::vector<mapping> Live;
  int Made = 0;
};

std::string Figures(const memory_info &info, const numbered_regions &source) {
  std::string s = std::to_string(info.GlobalBlocks) + " regions, " + std::to_string(info.LocalBlocks) +
                  " blocks, " + std::to_string(info.TotalUsed) + " total, " + std::to_string(info.Free) +
                  " free, " + std::to_string(info.Allocated) + " allocated, " + std::to_string(info.Service) +
                  " service, " + std::to_string(info.ServicePercent) + "%;";
  for (const global_block_info &b : info.Blocks)
    s += " [" + source.Where(reinterpret_cast<const void *>(b.Address)) + " " + std::to_string(b.Size) + " " +
         std::to_string(b.LocalBlocks) + " " + std::to_string(b.FreeSize) + "]";
  return s;
}

struct trace_shape {
  const char *Name;
  unsigned Seed;
  int Steps;
  unsigned AllocPercent; // chance of an allocation while blocks are live
  bool Huge;             // now and then a request larger than a region
};

// Sizes as the game asks for them: mostly records, some arrays and
// pictures, rarely a screen or more.
std::size_t RequestSize(std::mt19937 &rng, bool huge) {
  unsigned k = rng() % 1000;
  if (k < 600) return rng() % 400;
  if (k < 850) return 400 + rng() % 9000;
  if (k < 985) return 9000 + rng() % 300000;
  if (k < 998 || !huge) return 960000 + rng() % 1000000;
  return (16u << 20) - 64 + rng() % (4u << 20);
}

class MemoryManagerEquivalence : public ::testing::TestWithParam<trace_shape> {};

TEST_P(MemoryManagerEquivalence, SameBlocksAndFiguresAsTheReference) {
  const trace_shape &shape = GetParam();
  numbered_regions mineSource, refSource;
  {
    memory_manager mine(mineSource);
    reference::reference_heap ref(refSource);
    std::mt19937 rng(shape.Seed);
    // The same live block in both heaps.
    struct live {
      void *Mine, *Ref;
    };
    std::vector<live> blocks;
    auto check = [&](const void *a, const void *b, int step, const char *what) {
      ASSERT_EQ(mineSource.Where(a), refSource.Where(b)) << what << " at step " << step;
    };
    for (int step = 0; step < shape.Steps; ++step) {
      unsigned k = rng() % 100;
      if (blocks.empty() || k < shape.AllocPercent) {
        std::size_t n = RequestSize(rng, shape.Huge);
        void *a = mine.Alloc(n), *b = ref.Alloc(n);
        check(a, b, step, "Alloc");
        if (a) {
          ASSERT_EQ(mine.GetSize(a), ref.GetSize(b)) << step;
          blocks.push_back({a, b});
        }
      } else if (k < shape.AllocPercent + 8) {
        live &l = blocks[rng() % blocks.size()];
        std::size_t n = rng() % 4 ? RequestSize(rng, false) : rng() % 64;
        void *a = mine.Realloc(l.Mine, n), *b = ref.Realloc(l.Ref, n);
        check(a, b, step, "Realloc");
        if (a) l = {a, b};
      } else {
        std::size_t i = rng() % blocks.size();
        live l = blocks[i];
        blocks[i] = blocks.back();
        blocks.pop_back();
        ASSERT_EQ(mine.Free(l.Mine), ref.Free(l.Ref)) << step;
        if (rng() % 50 == 0) {
          // Freed twice (the address is free: nothing was allocated since).
          ASSERT_EQ(mine.Free(l.Mine), ref.Free(l.Ref)) << step;
          ASSERT_EQ(mine.RefusedFrees(), ref.RefusedFrees()) << step;
        }
      }
      if (step % 64 == 0) {
        memory_info a, b;
        mine.GetInfo(a);
        ref.GetInfo(b);
        ASSERT_EQ(Figures(a, mineSource), Figures(b, refSource)) << "step " << step;
        ASSERT_EQ(mine.Verify(), nullptr) << "step " << step;
      }
    }
    // Unload in mixed order: the regions go back as they empty.
    std::shuffle(blocks.begin(), blocks.end(), rng);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      ASSERT_EQ(mine.Free(blocks[i].Mine), ref.Free(blocks[i].Ref));
      if (i % 256 == 0) {
        ASSERT_EQ(mineSource.Log, refSource.Log) << "unload " << i;
      }
    }
    memory_info a, b;
    mine.GetInfo(a);
    ref.GetInfo(b);
    EXPECT_EQ(Figures(a, mineSource), Figures(b, refSource));
    EXPECT_EQ(mine.Verify(), nullptr);
    // A foreign pointer is no block of either.
    int local = 0;
    EXPECT_EQ(mine.GetSize(&local), ref.GetSize(&local));
    EXPECT_EQ(mine.Free(&local), ref.Free(&local));
  }
  EXPECT_EQ(mineSource.Log, refSource.Log);
}

INSTANTIATE_TEST_SUITE_P(
    Traces, MemoryManagerEquivalence,
    ::testing::Values(trace_shape{"Level", 1, 6000, 70, false}, trace_shape{"Play", 2, 12000, 50, false},
                      trace_shape{"Churn", 3, 12000, 45, true}, trace_shape{"Pressure", 4, 5000, 85, true}),
    [](const ::testing::TestParamInfo<trace_shape> &info) { return std::string(info.param.Name); });

} // namespace
