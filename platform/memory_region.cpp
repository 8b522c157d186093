#include "platform/memory_region.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::size_t REGION_HugePage = std::size_t(2) << 20;
constexpr std::size_t REGION_Page = 4096;

void *Map(std::size_t size) {
  void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// Maps size bytes (a multiple of the page size) such that byte aligned (a
// multiple of the page size too) falls on a huge-page boundary: a huge page
// more is mapped, and the slack on either side given back.
char *MapAligned(std::size_t size, std::size_t aligned) {
  char *p = static_cast<char *>(Map(size + REGION_HugePage));
  if (!p) return nullptr;
  std::size_t lead =
      (REGION_HugePage - (reinterpret_cast<uintptr_t>(p) + aligned) % REGION_HugePage) % REGION_HugePage;
  if (lead) munmap(p, lead);
  if (REGION_HugePage - lead) munmap(p + lead + size, REGION_HugePage - lead);
  return p + lead;
}

class system_regions final : public region_source {
public:
  constexpr system_regions() = default;

  void *MapRegion(std::size_t size) override {
    if (size == 0 || size > SIZE_MAX - REGION_HugePage) return nullptr;
    // Regions of whole huge pages start on a huge-page boundary and ask for
    // huge pages: a region spread over thousands of small pages costs a
    // page-table walk on nearly every access to a block.
    if (size % REGION_HugePage != 0) return Map(size);
    char *p = MapAligned(size, 0);
    if (p) madvise(p, size, MADV_HUGEPAGE);
    return p;
  }

  void UnmapRegion(void *base, std::size_t size) override {
    if (base) munmap(base, size);
  }
};

// Constant-initialised and trivially destructible: usable from the first
// allocation of static initialisation to the last one at exit.
constinit system_regions Regions;

} // namespace

region_source &SystemRegions() {
  return Regions;
}

void *MapTable(std::size_t size, std::size_t at, std::size_t huge) {
  if (size == 0 || at % REGION_Page != 0 || at > size || huge > size - at ||
      size > SIZE_MAX - 2 * REGION_HugePage)
    return nullptr;
  std::size_t whole = (size + REGION_Page - 1) & ~(REGION_Page - 1);
  char *p = MapAligned(whole, at);
  if (!p) return nullptr;
  huge &= ~(REGION_HugePage - 1);
  if (huge) madvise(p + at, huge, MADV_HUGEPAGE);
  return p;
}

void UnmapTable(void *base, std::size_t size) {
  if (base) munmap(base, size);
}
