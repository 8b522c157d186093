#include "platform/memory_region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr std::size_t REGION_MiB = std::size_t(1) << 20;

// The process's mappings, one line each.
std::size_t MappingCount() {
  std::ifstream maps("/proc/self/maps");
  std::size_t n = 0;
  for (std::string line; std::getline(maps, line);)
    ++n;
  return n;
}

TEST(SystemRegions, RegionsAreZeroedWritableAndWhole) {
  // Sizes of whole huge pages start on a 2 MiB boundary; others are mapped
  // as they are. Every byte can be written, and the first and last are zero.
  for (std::size_t size :
       {16 * REGION_MiB, 2 * REGION_MiB, 16 * REGION_MiB + 32, std::size_t(4096), std::size_t(100)}) {
    auto *p = static_cast<unsigned char *>(SystemRegions().MapRegion(size));
    ASSERT_NE(p, nullptr) << size;
    if (size % (2 * REGION_MiB) == 0) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2 * REGION_MiB), 0u) << size;
    }
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[size - 1], 0);
    std::memset(p, 0xA5, size);
    SystemRegions().UnmapRegion(p, size);
  }
}

TEST(SystemRegions, AligningLeavesNothingMappedBehind) {
  // The slack mapped to find a boundary is given back: making and releasing
  // regions many times leaves the process's mappings as they were.
  for (int i = 0; i < 4; ++i)
    SystemRegions().UnmapRegion(SystemRegions().MapRegion(16 * REGION_MiB), 16 * REGION_MiB);
  std::size_t before = MappingCount();
  for (int i = 0; i < 64; ++i) {
    void *a = SystemRegions().MapRegion(16 * REGION_MiB);
    void *b = SystemRegions().MapRegion(4 * REGION_MiB);
    ASSERT_TRUE(a && b);
    SystemRegions().UnmapRegion(a, 16 * REGION_MiB);
    SystemRegions().UnmapRegion(b, 4 * REGION_MiB);
  }
  EXPECT_LE(MappingCount(), before + 2);
}

TEST(SystemRegions, ImpossibleSizesAreRefused) {
  EXPECT_EQ(SystemRegions().MapRegion(0), nullptr);
  EXPECT_EQ(SystemRegions().MapRegion(SIZE_MAX), nullptr);
  EXPECT_EQ(SystemRegions().MapRegion(SIZE_MAX - 4095), nullptr);
}

TEST(MapTable, TablesAreZeroedWritableAndAlignedWhereAsked) {
  // The byte asked for starts a huge page; the table is whole and zero.
  struct table_case {
    std::size_t Size, Aligned, Huge;
  };
  for (table_case c :
       {table_case{4096 + 2 * REGION_MiB + 12 + 3 * REGION_MiB, 4096, 2 * REGION_MiB}, table_case{100, 0, 0},
        table_case{8192 + 5, 8192, 5}, table_case{2 * REGION_MiB, 0, 2 * REGION_MiB}}) {
    auto *p = static_cast<unsigned char *>(MapTable(c.Size, c.Aligned, c.Huge));
    ASSERT_NE(p, nullptr) << c.Size;
    EXPECT_EQ((reinterpret_cast<uintptr_t>(p) + c.Aligned) % (2 * REGION_MiB), 0u) << c.Size;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[c.Size - 1], 0);
    std::memset(p, 0x5A, c.Size);
    UnmapTable(p, c.Size);
  }
}

TEST(MapTable, NothingIsLeftMappedAndBadRequestsAreRefused) {
  for (int i = 0; i < 4; ++i)
    UnmapTable(MapTable(3 * REGION_MiB + 100, 4096, 2 * REGION_MiB), 3 * REGION_MiB + 100);
  std::size_t before = MappingCount();
  for (int i = 0; i < 64; ++i) {
    void *a = MapTable(3 * REGION_MiB + 100, 4096, 2 * REGION_MiB);
    ASSERT_NE(a, nullptr);
    UnmapTable(a, 3 * REGION_MiB + 100);
  }
  EXPECT_LE(MappingCount(), before + 2);
  // No size, a boundary that is not a page's or lies past the end, huge
  // bytes past the end, sizes that cannot be mapped.
  EXPECT_EQ(MapTable(0, 0, 0), nullptr);
  EXPECT_EQ(MapTable(8192, 100, 0), nullptr);
  EXPECT_EQ(MapTable(4096, 8192, 0), nullptr);
  EXPECT_EQ(MapTable(8192, 4096, 4097), nullptr);
  EXPECT_EQ(MapTable(SIZE_MAX, 0, 0), nullptr);
  EXPECT_EQ(MapTable(SIZE_MAX - 4095, 4096, 0), nullptr);
}

} // namespace
