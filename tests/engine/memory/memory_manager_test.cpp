/*
 * Checks memory_manager, a heap that carves blocks out of large mapped regions, by exact sizes,
 * counts and addresses. Each test of a private heap first makes a counting_regions, which counts
 * or refuses mappings, and then the heap on top of it, so the source is destroyed last. State is
 * read back through StateOf or GetInfo, and a null from Verify stands for a consistent heap. The
 * expected numbers rest on two rules: capacities are multiples of 32, and every block costs
 * another 32 bytes for its header. The logged tests swap in their own console, and the GlobalHeap
 * tests work on the program's heap through the global operators.
 */
#include "engine/memory/memory_manager.h"

#include "engine/log/console.h"
#include "engine/log/log.h"
#include "tests/testing/console_log.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t HEAP_Region = memory_manager::HEAP_GlobalBlockSize;

// Real mappings, counted; can be told to refuse.
class counting_regions final : public region_source {
public:
  void *MapRegion(std::size_t size) override {
    // A refusal returns before the counters change, so Maps and LastMapSize describe only the
    // requests passed on to the system.
    if (Refuse) return nullptr;
    ++Maps;
    LastMapSize = size;
    return SystemRegions().MapRegion(size);
  }
  void UnmapRegion(void *base, std::size_t size) override {
    // Counted whether or not Refuse is set, so Maps - Unmaps is the number of regions still held
    // as long as the system grants each mapping.
    ++Unmaps;
    LastUnmapSize = size;
    SystemRegions().UnmapRegion(base, size);
  }

  int Maps = 0;
  int Unmaps = 0;
  std::size_t LastMapSize = 0;
  std::size_t LastUnmapSize = 0;
  bool Refuse = false;
};

// A snapshot of the heap's totals, taken before and after a step so that a test can state the
// exact difference.
struct heap_state {
  std::size_t Regions, Blocks, Free, Allocated;
};

// True when the n bytes at p all equal tag.
bool Filled(const unsigned char *p, std::size_t n, unsigned char tag) {
  // The buffer is shared by all calls and refilled on each one, so Filled must not run on two
  // threads at once.
  static unsigned char pattern[4096];
  std::memset(pattern, tag, sizeof pattern);
  // Compares in chunks of 4096 with a shorter last one: n = 5000 checks 4096 bytes, then 904. With
  // n = 0 nothing is read and the answer is true.
  for (std::size_t at = 0; at < n; at += sizeof pattern)
    if (std::memcmp(p + at, pattern, std::min(sizeof pattern, n - at)) != 0) return false;
  return true;
}

heap_state StateOf(memory_manager &heap) {
  memory_info info;
  heap.GetInfo(info);
  // Filled by position, so the order must follow the fields of heap_state: regions, blocks, free,
  // allocated.
  return {info.GlobalBlocks, info.LocalBlocks, info.Free, info.Allocated};
}

// A console that logs to console.log in a temporary directory, where
// LogPrint writes.
class logged_test : public ::testing::Test {
protected:
  // Saved reads the current console while the members are being built, before the body puts Log in
  // its place.
  logged_test() : Cwd(Dir.Path()), Log(true), Saved(LogConsole()) { SetLogConsole(&Log); }
  // The body runs before the members are destroyed, so the global console pointer has left Log by
  // the time Log goes away.
  ~logged_test() override { SetLogConsole(Saved); }

  std::vector<std::string> FileLines() const {
    return testing_support::ReadConsoleLog(Dir.File("console.log"));
  }

  // The declaration order matters: the directory must exist before Cwd enters it, and Cwd must be
  // in effect before Log is built. Destruction runs the other way round.
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd;
  console Log;
  console *Saved;
};

using MemoryManagerLogged = logged_test;

TEST(MemoryManager, ConstructionMakesOneRegionForTheHandleTable) {
  counting_regions source;
  memory_manager heap(source);
  EXPECT_EQ(source.Maps, 1);
  EXPECT_EQ(source.LastMapSize, HEAP_Region);
  EXPECT_EQ(heap.Handles.Capacity(), 1000u);
  EXPECT_EQ(heap.Handles.Size(), 0u);
  EXPECT_EQ(heap.HandleMap.Capacity(), 1u);
  EXPECT_EQ(heap.Stamp, 1);
  // Handle slots hold addresses of this platform.
  EXPECT_EQ(sizeof(heap.Handles[0]), sizeof(void *));
  heap_state s = StateOf(heap);
  EXPECT_EQ(s.Regions, 1u);
  EXPECT_EQ(s.Blocks, 3u); // handle table, handle map, the free rest
  // 1000 handles of 8 bytes make 8000, already a multiple of 32; the map with its single entry is
  // rounded up to 32.
  EXPECT_EQ(s.Allocated, 8000u + 32u);
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST(MemoryManager, SmallRequestIsRoundedAndSplitOff) {
  counting_regions source;
  memory_manager heap(source);
  heap_state before = StateOf(heap);
  void *p = heap.Alloc(40);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
  EXPECT_EQ(heap.GetSize(p), 64u);
  heap_state after = StateOf(heap);
  EXPECT_EQ(after.Blocks, before.Blocks + 1);
  // The 40 bytes become 64, and the header of the block split off costs 32 more, so Free drops by
  // 96 while Allocated rises by 64 only.
  EXPECT_EQ(after.Free, before.Free - 64 - 32);
  EXPECT_EQ(after.Allocated, before.Allocated + 64);
  EXPECT_EQ(source.Maps, 1);

  struct row {
    std::size_t request, capacity;
  };
  // The rows sit on the rounding edges: 0 still gets a block, 32 fits exactly, 33 moves up to the
  // next step, and 1000 lies between 992 and 1024.
  for (row r : {row{0, 32}, row{1, 32}, row{32, 32}, row{33, 64}, row{1000, 1024}}) {
    void *q = heap.Alloc(r.request);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(heap.GetSize(q), r.capacity) << r.request;
  }
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST(MemoryManager, RemainderTooSmallToSplitStaysWithTheBlock) {
  counting_regions source;
  memory_manager heap(source);
  void *a = heap.Alloc(96);
  // Without a block in use here, a would merge with the free rest when freed and its capacity
  // would not stay at 96.
  void *fence = heap.Alloc(32);
  ASSERT_TRUE(a && fence);
  ASSERT_TRUE(heap.Free(a)); // a free block of capacity 96 before the fence
  std::size_t blocks = StateOf(heap).Blocks;
  // 96 - 64 = 32 left: not split, the block keeps its whole capacity.
  void *b = heap.Alloc(64);
  EXPECT_EQ(b, a);
  EXPECT_EQ(heap.GetSize(b), 96u);
  EXPECT_EQ(StateOf(heap).Blocks, blocks);
  ASSERT_TRUE(heap.Free(b));
  // 96 - 32 = 64 left: split into 32 + a header + 32.
  void *c = heap.Alloc(32);
  EXPECT_EQ(heap.GetSize(c), 32u);
  // The 64 bytes left over become a header and a block of 32, the smallest remainder that is split
  // off.
  EXPECT_EQ(StateOf(heap).Blocks, blocks + 1);
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST(MemoryManager, FreeMergesWithBothNeighbours) {
  counting_regions source;
  memory_manager heap(source);
  void *a = heap.Alloc(100);
  void *b = heap.Alloc(200);
  void *c = heap.Alloc(300);
  void *fence = heap.Alloc(10); // keeps c from merging with the free rest
  ASSERT_TRUE(a && b && c && fence);
  heap_state full = StateOf(heap);
  ASSERT_TRUE(heap.Free(a));
  ASSERT_TRUE(heap.Free(c));
  // a and c each lie between two blocks in use, so freeing them merges nothing yet.
  EXPECT_EQ(StateOf(heap).Blocks, full.Blocks);
  ASSERT_TRUE(heap.Free(b));
  heap_state merged = StateOf(heap);
  // Three blocks become one, and the two headers that disappear add to its capacity: 128 + 224 +
  // 320 + 64 = 736.
  EXPECT_EQ(merged.Blocks, full.Blocks - 2);
  EXPECT_EQ(heap.Verify(), nullptr);
  // The three made one block: a request for their total fits at a's place.
  void *all = heap.Alloc(128 + 224 + 320 + 64);
  EXPECT_EQ(all, a);
  EXPECT_EQ(heap.GetSize(all), 128u + 224 + 320 + 64);
}

TEST(MemoryManager, FirstFitTakesTheMostRecentlyFreedBlock) {
  counting_regions source;
  memory_manager heap(source);
  void *a = heap.Alloc(64);
  void *f1 = heap.Alloc(1);
  void *b = heap.Alloc(64);
  void *f2 = heap.Alloc(1);
  ASSERT_TRUE(a && f1 && b && f2);
  // The order of these two calls decides the result: b, freed last, is found first, then a, and
  // both come before the large free rest. f1 and f2 keep them from merging.
  heap.Free(a);
  heap.Free(b);
  EXPECT_EQ(heap.Alloc(64), b);
  EXPECT_EQ(heap.Alloc(64), a);
}

TEST(MemoryManager, EmptyRegionGoesBackAtOnce) {
  counting_regions source;
  memory_manager heap(source);
  // A large request gets a region of its own, sized to fit it.
  std::size_t big = 20u << 20;
  char *p = static_cast<char *>(heap.Alloc(big));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(source.Maps, 2);
  EXPECT_EQ(source.LastMapSize, big + 32);
  EXPECT_EQ(heap.GetSize(p), big);
  // Writing the first and last bytes shows that the mapping covers the whole capacity.
  p[0] = 1;
  p[big - 1] = 2;
  ASSERT_TRUE(heap.Free(p));
  EXPECT_EQ(source.Unmaps, 1);
  EXPECT_EQ(source.LastUnmapSize, big + 32);
  EXPECT_EQ(StateOf(heap).Regions, 1u);

  // The first region goes too once its last block (the tables) is freed,
  // and the next allocation makes a new one.
  heap.Handles.Free();
  heap.HandleMap.Free();
  EXPECT_EQ(source.Unmaps, 2);
  EXPECT_EQ(StateOf(heap).Regions, 0u);
  void *q = heap.Alloc(10);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(source.Maps, 3);
  EXPECT_EQ(source.LastMapSize, HEAP_Region);
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST(MemoryManager, RequestThatFitsNoRegionMakesAnother) {
  counting_regions source;
  memory_manager heap(source);
  void *a = heap.Alloc(HEAP_Region / 2);
  // The first region already holds the tables and a, each with a header, so less than half of it
  // is left and b needs a second one.
  void *b = heap.Alloc(HEAP_Region / 2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(source.Maps, 2);
  EXPECT_EQ(source.LastMapSize, HEAP_Region);
  memory_info info;
  heap.GetInfo(info);
  ASSERT_EQ(info.Blocks.Size(), 2u);
  // The newest region is first.
  EXPECT_EQ(reinterpret_cast<char *>(info.Blocks.begin()->Address) + 32, static_cast<char *>(b));
}

TEST(MemoryManager, SystemRefusalGivesNullAndLinksNoRegion) {
  counting_regions source;
  memory_manager heap(source);
  // Set only after construction, because the heap needs its first region for the tables.
  source.Refuse = true;
  // A request as large as a region cannot fit in one beside a header, so it must ask the source
  // and meets the refusal.
  EXPECT_EQ(heap.Alloc(HEAP_Region), nullptr);
  EXPECT_EQ(StateOf(heap).Regions, 1u);
  // Smaller requests are still served from the existing region.
  EXPECT_NE(heap.Alloc(100), nullptr);
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST(MemoryManager, OversizedRequestsAreRefusedWithoutAsking) {
  counting_regions source;
  memory_manager heap(source);
  const std::size_t sizes[] = {
      memory_manager::HEAP_MaxRequest + 1,
      (std::size_t(1) << 32) + 64, // would be a 64-byte block if cut to 32 bits
      std::size_t(1) << 40,
      SIZE_MAX - 10, // would round up past zero
      SIZE_MAX,
  };
  for (std::size_t n : sizes) {
    EXPECT_EQ(heap.Alloc(n), nullptr) << n;
    void *p = heap.Alloc(16);
    // A refused Realloc must leave p in use with its old capacity, which the next check confirms.
    EXPECT_EQ(heap.Realloc(p, n), nullptr) << n;
    EXPECT_EQ(heap.GetSize(p), 32u); // untouched
  }
  // Still the one mapping from construction: the sizes were turned down before the source was
  // asked.
  EXPECT_EQ(source.Maps, 1);
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST(MemoryManager, ForeignPointersAndNull) {
  counting_regions source;
  memory_manager heap(source);
  int local = 0;
  EXPECT_EQ(heap.GetSize(&local), memory_manager::HEAP_NotOwned);
  // An address outside every region gives false but is not counted in RefusedFrees, and freeing
  // null counts as success.
  EXPECT_FALSE(heap.Free(&local));
  EXPECT_TRUE(heap.Free(nullptr));
  EXPECT_EQ(heap.RefusedFrees(), 0u);
  void *p = heap.Realloc(nullptr, 50);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap.GetSize(p), 64u);
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST(MemoryManager, ReallocCopiesTheSmallerOfOldCapacityAndNewSize) {
  counting_regions source;
  memory_manager heap(source);
  // A freed block full of 0xEE is what the next requests reuse.
  void *dirty = heap.Alloc(4096);
  void *fence = heap.Alloc(1);
  std::memset(dirty, 0xEE, 4096);
  heap.Free(dirty);

  auto *p = static_cast<unsigned char *>(heap.Alloc(32));
  std::memset(p, 0xAA, 32);
  auto *q = static_cast<unsigned char *>(heap.Realloc(p, 200));
  ASSERT_NE(q, nullptr);
  // Realloc moves the data even when it grows a block. The later check that p is no longer in use
  // depends on this.
  ASSERT_NE(q, p);
  // 200 rounds up to 224, but only the 32 bytes of the old block are copied, so bytes 32 to 199
  // still show the 0xEE left in the reused memory.
  EXPECT_EQ(heap.GetSize(q), 224u);
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(q[i], i < 32 ? 0xAA : 0xEE) << i;
  EXPECT_FALSE(heap.Free(p)); // p was freed by Realloc

  for (int i = 0; i < 200; ++i)
    q[i] = static_cast<unsigned char>(i);
  auto *r = static_cast<unsigned char *>(heap.Realloc(q, 40));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(heap.GetSize(r), 64u);
  // When shrinking, the new size is the limit: 40 bytes are copied into a block of 64, and bytes
  // 40 to 63 keep the old 0xEE. Copying the old capacity of 224 would run past the new block.
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(r[i], i < 40 ? i : 0xEE) << i;
  (void)fence;
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST(MemoryManager, ReallocFailureLeavesTheBlock) {
  counting_regions source;
  memory_manager heap(source);
  auto *p = static_cast<char *>(heap.Alloc(10));
  std::strcpy(p, "keep");
  source.Refuse = true;
  // This size needs a new region, which is refused. The caller still owns p and must be able to
  // read and free it.
  EXPECT_EQ(heap.Realloc(p, HEAP_Region), nullptr);
  EXPECT_STREQ(p, "keep");
  EXPECT_EQ(heap.GetSize(p), 32u);
  EXPECT_TRUE(heap.Free(p));
}

TEST_F(MemoryManagerLogged, FreeOfABlockNotInUseIsRefusedAndLogged) {
  counting_regions source;
  memory_manager heap(source);
  char *a = static_cast<char *>(heap.Alloc(64));
  char *b = static_cast<char *>(heap.Alloc(64));
  char *c = static_cast<char *>(heap.Alloc(64));
  ASSERT_TRUE(a && b && c);
  ASSERT_TRUE(heap.Free(b));
  EXPECT_FALSE(heap.Free(b)); // freed twice
  ASSERT_TRUE(heap.Free(a));  // b now lies inside the merged block
  EXPECT_FALSE(heap.Free(b));
  // c + 32 is aligned like the start of a real block and c + 8 is not, so both kinds of inner
  // pointer are tried.
  EXPECT_FALSE(heap.Free(c + 32)); // inside a block
  EXPECT_FALSE(heap.Free(c + 8));
  EXPECT_EQ(heap.Realloc(a, 10), nullptr);
  // Four refused calls to Free and one to Realloc, since a is already free at that point. Each
  // also writes one log line, Realloc's being the last.
  EXPECT_EQ(heap.RefusedFrees(), 5u);
  EXPECT_EQ(heap.Verify(), nullptr);
  // The heap still works: c is freed and merges with both neighbours.
  std::size_t blocks = StateOf(heap).Blocks;
  ASSERT_TRUE(heap.Free(c));
  EXPECT_EQ(StateOf(heap).Blocks, blocks - 2);
  EXPECT_EQ(heap.Verify(), nullptr);

  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].find("memory_manager::Free : "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("is not a block in use, refused"), std::string::npos) << lines[0];
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(lines[0].rfind("      ", 0), 0u); // an error line, level 3
  EXPECT_NE(lines[4].find("memory_manager::Realloc : "), std::string::npos) << lines[4];
}

TEST(MemoryManager, RandomSequenceKeepsTheHeapSound) {
  counting_regions source;
  memory_manager heap(source);
  // The fixed seed gives the same sequence on every run, so a reported step number can be reached
  // again.
  std::mt19937 rng(20261218);
  // n is the size requested, not the capacity, and the first n bytes are kept filled with tag.
  struct live {
    unsigned char *p;
    std::size_t n;
    unsigned char tag;
  };
  std::vector<live> blocks;
  auto sizeOf = [&rng]() -> std::size_t {
    unsigned k = rng() % 100;
    if (k < 60) return rng() % 100;
    if (k < 90) return rng() % 2000;
    // Sizes up to 100000 come up for k from 90 to 98 and for three in four of the draws with k =
    // 99, so about one request in 400 falls through to the 4 to 20 MiB range.
    if (k < 99 || rng() % 4) return rng() % 100000;
    return (4u << 20) + rng() % (16u << 20); // some fill or outgrow a region
  };
  for (int step = 0; step < 4000; ++step) {
    // Allocating 55 times in 100 lets the set of live blocks grow slowly while frees keep breaking
    // up the free space.
    bool alloc = blocks.empty() || rng() % 100 < 55;
    if (alloc) {
      std::size_t n = sizeOf();
      bool grow = rng() % 10 == 0 && !blocks.empty();
      auto *p = static_cast<unsigned char *>(grow ? nullptr : heap.Alloc(n));
      if (!p) {
        // Grow a live block instead.
        live &l = blocks[rng() % blocks.size()];
        p = static_cast<unsigned char *>(heap.Realloc(l.p, n));
        ASSERT_NE(p, nullptr);
        // Only the bytes common to the old and new sizes must survive the move; the block is then
        // filled again to its new length.
        ASSERT_TRUE(Filled(p, std::min(n, l.n), l.tag));
        std::memset(p, l.tag, n);
        l.p = p;
        l.n = n;
      } else {
        unsigned char tag = static_cast<unsigned char>(rng());
        ASSERT_GE(heap.GetSize(p), n);
        std::memset(p, tag, n);
        blocks.push_back({p, n, tag});
      }
    } else {
      std::size_t i = rng() % blocks.size();
      // A copy, because the slot is overwritten by the last element on the next line. The order of
      // the vector does not matter.
      live l = blocks[i];
      blocks[i] = blocks.back();
      blocks.pop_back();
      // Overlapping blocks would have overwritten each other's bytes.
      ASSERT_TRUE(Filled(l.p, l.n, l.tag)) << "step " << step;
      ASSERT_TRUE(heap.Free(l.p));
    }
    if (step % 16 == 0) {
      ASSERT_EQ(heap.Verify(), nullptr) << "step " << step;
    }
  }
  memory_info info;
  heap.GetInfo(info);
  // Every byte of a region is free, allocated or part of a header, so the three must add up to the
  // total.
  EXPECT_EQ(info.Free, info.TotalUsed - info.Allocated - info.Service);
  for (const live &l : blocks)
    ASSERT_TRUE(heap.Free(l.p));
  EXPECT_EQ(heap.Verify(), nullptr);
  EXPECT_EQ(StateOf(heap).Regions, 1u); // only the tables' region is left
  EXPECT_EQ(source.Maps - source.Unmaps, 1);
}

TEST(MemoryManager, ThreadsShareOneHeap) {
  counting_regions source;
  memory_manager heap(source);
  // Each worker frees only pointers it allocated itself, so any refused free would point to damage
  // done between threads.
  auto work = [&heap](unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<void *> mine;
    for (int i = 0; i < 20000; ++i) {
      if (mine.empty() || rng() % 2) {
        void *p = heap.Alloc(rng() % 300);
        if (p) mine.push_back(p);
      } else {
        std::size_t k = rng() % mine.size();
        heap.Free(mine[k]);
        mine[k] = mine.back();
        mine.pop_back();
      }
    }
    for (void *p : mine)
      heap.Free(p);
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t)
    threads.emplace_back(work, t + 1);
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(heap.Verify(), nullptr);
  EXPECT_EQ(heap.RefusedFrees(), 0u);
  // With everything freed and merged, what remains is the handle table, the handle map and the
  // free rest.
  EXPECT_EQ(StateOf(heap).Blocks, 3u);
}

TEST(MemoryManager, HandleTableGrowsByAHundredAndKeepsAddresses) {
  counting_regions source;
  memory_manager heap(source);
  int words[3];
  for (int i = 0; i < 1000; ++i)
    ASSERT_NE(heap.Handles.PushBack(reinterpret_cast<intptr_t>(&words[i % 3])), nullptr);
  EXPECT_EQ(heap.Handles.Capacity(), 1000u);
  // The 1001st entry finds the table full, and the capacity goes from 1000 to 1100.
  ASSERT_NE(heap.Handles.PushBack(heap.Stamp), nullptr);
  EXPECT_EQ(heap.Handles.Capacity(), 1100u);
  EXPECT_EQ(heap.Handles.Size(), 1001u);
  // 998 % 3 is 2, hence words[2]. Reading it after the growth shows that the entries survived it.
  EXPECT_EQ(reinterpret_cast<int *>(heap.Handles[998]), &words[2]);
  EXPECT_EQ(heap.Handles[1000], 1);
  EXPECT_EQ(heap.Verify(), nullptr);
}

TEST_F(MemoryManagerLogged, ReportLinesAndArithmetic) {
  counting_regions source;
  memory_manager heap(source);
  void *big = heap.Alloc(20u << 20);
  void *small = heap.Alloc(100);
  ASSERT_TRUE(big && small);
  Log.PrintW(0, u"before the report");
  PrintMemoryInfo(Log, heap);

  // Taken after the report, so the comparison also relies on printing leaving this heap unchanged.
  memory_info info;
  heap.GetInfo(info);
  EXPECT_EQ(info.Free, info.TotalUsed - info.Allocated - info.Service);
  EXPECT_EQ(info.Service, 32 * info.LocalBlocks);
  // Whole-number division: 160 * 100 / 20979840 gives 0 here.
  EXPECT_EQ(info.ServicePercent, info.Service * 100 / (info.Allocated + info.Service));

  std::vector<std::string> lines = FileLines();
  // One line printed before the report, 13 for the header and totals, and five for each of the two
  // regions.
  ASSERT_EQ(lines.size(), 1u + 13 + 2 * 5);
  const std::string l3 = "      ", l4 = "        ";
  const char *big0 = reinterpret_cast<const char *>(info.Blocks.begin()->Address);
  // The tables' region holds four blocks, so its free size is 16777216 less 128 for headers, 8000
  // and 32 for the tables and 128 for small: 16768928.
  const std::vector<std::string> expected = {
      "before the report",
      l3 + "Memory Info:",
      l3 + "-------------------",
      l3 + "Global Blocks = 2",
      l3 + "Local Blocks = 5", // big; tables, small, free rest
      l3 + "Global Block Size = 16777216",
      l3 + "Memory Align = 32",
      l3 + "Total Used Memory = " + std::to_string(info.TotalUsed),
      l3 + "Free Memory = " + std::to_string(info.Free),
      l3 + "Allocated Memory = " + std::to_string(info.Allocated),
      l3 + "Service Memory = 160",
      l3 + "Servise Percent = " + std::to_string(info.ServicePercent),
      l4 + "Global Blocks Info",
      l4 + "------------------------------",
      l4 + "Address = " + std::to_string(info.Blocks.begin()->Address),
      l4 + "Size = " + std::to_string((20u << 20) + 32),
      l4 + "Local Blocks = 1",
      l4 + "Free Size = 0",
      l4 + " ",
      l4 + "Address = " + std::to_string((++info.Blocks.begin())->Address),
      l4 + "Size = 16777216",
      l4 + "Local Blocks = 4",
      l4 + "Free Size = " + std::to_string(16777216 - 4 * 32 - 8000 - 32 - 128),
      l4 + " ",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(big0 + 32, static_cast<char *>(big));
  // The report started by clearing the stored lines: only its last ten stay.
  ASSERT_EQ(Log.GetLines().Size(), 10u);
  // The closing separator line: eight spaces of indent and the one space printed.
  EXPECT_EQ(std::u16string(Log.GetLines()[9].get()), u"         ");
}

// The global operators, every form, end in the program's heap.
TEST(GlobalHeap, OperatorsGoToTheProgramsHeap) {
  if (!tarmo_heap_operators_replaced()) GTEST_SKIP() << "built with the system allocator";
  memory_manager &heap = TheMemory();
  memory_info before;
  heap.GetInfo(before);
  auto *one = new int(5);
  auto *many = new char[3000];
  auto *quiet = new (std::nothrow) double[7];
  // An alignment of 256 is beyond what plain new provides, so these objects go through the
  // operators that take an alignment.
  struct alignas(256) wide {
    char c[300];
  };
  auto *aligned = new wide;
  auto *alignedMany = new (std::nothrow) wide[3];
  memory_info during;
  heap.GetInfo(during);
  // The int takes 32, the 3000 chars 3008 and the seven doubles 64. It is a lower bound because
  // the aligned objects come on top.
  EXPECT_GE(during.Allocated, before.Allocated + 32 + 3008 + 64);
  for (const void *p :
       {static_cast<const void *>(one), static_cast<const void *>(many), static_cast<const void *>(quiet)})
    EXPECT_NE(heap.GetSize(p), memory_manager::HEAP_NotOwned);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(alignedMany) % 256, 0u);
  // Storage made inside the C++ library goes there as well.
  std::string text(5000, 'x');
  EXPECT_NE(heap.GetSize(text.data()), memory_manager::HEAP_NotOwned);
  std::size_t refused = heap.RefusedFrees();
  delete one;
  delete[] many;
  delete[] quiet;
  delete aligned;
  delete[] alignedMany;
  // A delete form that handed back anything but the start of a block in use would raise this
  // count.
  EXPECT_EQ(heap.RefusedFrees(), refused);
}

TEST(GlobalHeap, ExhaustionAnswersNull) {
  if (!tarmo_heap_operators_replaced()) GTEST_SKIP() << "built with the system allocator";
  // Being volatile, the size is not a constant to the compiler, and the request is made at run
  // time.
  volatile std::size_t huge = std::size_t(1) << 40;
  char *p = new (std::nothrow) char[huge];
  EXPECT_EQ(p, nullptr);
  // Standard operator new reports failure by throwing; this one is expected to return null, so its
  // callers must test the result.
  void *q = ::operator new(huge);
  EXPECT_EQ(q, nullptr);
  // An alignment so large that the padded request would wrap around.
  volatile std::size_t wraps = (std::size_t(1) << 63) + 64;
  // Size plus alignment is 2^63 + 64 + 2^63, which wraps to 64 in 64 bits. Without a check, that
  // sum would pass for a small request and be served.
  void *r = ::operator new(wraps, std::align_val_t(std::size_t(1) << 63), std::nothrow);
  EXPECT_EQ(r, nullptr);
}

} // namespace
