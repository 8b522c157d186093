#pragma once
// The heap's first implementation, kept as the reference that the current
// one must agree with block for block (see reference_heap.cpp).
#include "engine/memory/memory_manager.h"

namespace reference {

struct global_block;

class reference_heap {
public:
  explicit reference_heap(region_source &source);
  ~reference_heap();
  reference_heap(const reference_heap &) = delete;
  reference_heap &operator=(const reference_heap &) = delete;

  void *Alloc(std::size_t n);
  bool Free(void *p);
  std::size_t GetSize(const void *p);
  void *Realloc(void *p, std::size_t n);
  void GetInfo(memory_info &info);
  std::size_t RefusedFrees() const { return Refused; }

private:
  enum class free_result { Freed, NotHere, NotInUse };

  void *AllocLocked(std::size_t n);
  free_result FreeLocked(void *p);
  global_block *RegionOf(const void *p) const;
  global_block *MakeRegion(std::size_t size);
  void ReleaseRegion(global_block *g);

  region_source *Source;
  global_block *Blocks = nullptr;
  std::size_t Refused = 0;
  void *Tables[2] = {};
};

} // namespace reference
