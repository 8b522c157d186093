#include "platform/memory_region.h"

#include <sys/mman.h>

namespace {

class system_regions final : public region_source {
public:
  constexpr system_regions() = default;

  void *MapRegion(std::size_t size) override {
    if (size == 0) return nullptr;
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }

  void UnmapRegion(void *base, std::size_t size) override {
    if (base) munmap(base, size);
  }
};

// Constant-initialised and trivially destructible: usable from the first
// allocation of static initialisation to the last one at exit.
constinit system_regions Regions;

} // namespace

region_source &SystemRegions() { return Regions; }
