// A frozen copy of the program's heap as it was first written: header-linked
// free list walked from its head, neighbours found through the headers. The
// equivalence test replays traces through it and through memory_manager and
// expects the same block for every request and the same statistics.
#include "tests/engine/memory/reference_heap.h"

#include <cstdlib>
#include <cstring>

namespace reference {

// The header placed before each block's data. The neighbours and list links
// are offsets of headers from their region's base (a region is smaller than
// 4 GiB), which keeps the header at 32 bytes with 64-bit pointers.
struct local_block {
  uint32_t AddrPrev;
  uint32_t AddrNext; // REF_None for the last block of the region
  uint32_t ListPrev;
  uint32_t ListNext;
  int32_t State; // REF_Free or REF_Used
  // 1 while the block is on the region's list of large free blocks.
  uint32_t Large;
  // In use: the header's own address mixed with a key, so that a pointer
  // that is not a block in use is told apart. Large and free: the links of
  // the large list (LargePrev, LargeNext).
  uint32_t Word[2];
};

// One region; its descriptor lives on the C library heap.
//
// Blocks in use are on no list: linking them would cost every release two
// writes into unrelated headers (cold cache lines), and the one thing a list
// would give, the bytes in use, follows from Size, FreeBytes and Count.
//
// Besides the free list, the free blocks of at least REF_LargeBlock bytes are
// linked in a second list in the same relative order, so a large request
// skips the small blocks that cannot serve it and still takes the same
// block as a walk of the whole free list would.
struct global_block {
  char *Base;
  uint32_t FreeList;  // the most recently freed first
  uint32_t LargeList; // the large free blocks, in free-list order
  std::size_t Size;
  std::size_t FreeBytes;
  std::size_t Count;
  global_block *Next;
  global_block *Prev;
};

namespace {

constexpr uint32_t REF_None = 0xFFFFFFFFu;
constexpr int32_t REF_Free = 0;
constexpr int32_t REF_Used = -1;
constexpr uint64_t REF_CheckKey = 0x9E3779B97F4A7C15ull;
constexpr std::size_t REF_Header = memory_manager::HEAP_HeaderSize;
// A block is split only when its remainder can hold a header and 32 bytes.
constexpr std::size_t REF_MinSplit = 64;
constexpr std::size_t REF_LargeBlock = 1024;

static_assert(sizeof(local_block) == REF_Header, "block headers are 32 bytes");

std::size_t RoundUp(std::size_t n) {
  // A request of 0 bytes is served as 32 so that every block has a
  // capacity; n is at most HEAP_MaxRequest here, so this cannot wrap.
  if (n == 0) return memory_manager::HEAP_Align;
  return (n + memory_manager::HEAP_Align - 1) & ~(memory_manager::HEAP_Align - 1);
}

local_block *At(const global_block *g, uint32_t off) {
  return reinterpret_cast<local_block *>(g->Base + off);
}

uint32_t OffsetOf(const global_block *g, const local_block *h) {
  return static_cast<uint32_t>(reinterpret_cast<const char *>(h) - g->Base);
}

uint64_t CheckOf(const local_block *h) {
  return reinterpret_cast<uintptr_t>(h) ^ REF_CheckKey;
}

void MarkUsed(local_block *h) {
  uint64_t c = CheckOf(h);
  h->State = REF_Used;
  h->Word[0] = static_cast<uint32_t>(c);
  h->Word[1] = static_cast<uint32_t>(c >> 32);
}

bool IsUsed(const local_block *h) {
  uint64_t c = CheckOf(h);
  return h->State == REF_Used && h->Word[0] == static_cast<uint32_t>(c) &&
         h->Word[1] == static_cast<uint32_t>(c >> 32);
}

void MarkFree(local_block *h) {
  h->State = REF_Free;
  h->Large = 0;
  h->Word[0] = h->Word[1] = REF_None;
}

std::size_t Capacity(const global_block *g, uint32_t off) {
  std::size_t end = At(g, off)->AddrNext == REF_None ? g->Size : At(g, off)->AddrNext;
  return end - off - REF_Header;
}

// The free list links through ListPrev and ListNext, the large list
// through Word[0] and Word[1].
template <bool Large> uint32_t &PrevOf(local_block *h) {
  return Large ? h->Word[0] : h->ListPrev;
}
template <bool Large> uint32_t &NextOf(local_block *h) {
  return Large ? h->Word[1] : h->ListNext;
}

template <bool Large> void Unlink(global_block *g, uint32_t &head, uint32_t off) {
  local_block *h = At(g, off);
  uint32_t prev = PrevOf<Large>(h), next = NextOf<Large>(h);
  if (prev != REF_None)
    NextOf<Large>(At(g, prev)) = next;
  else
    head = next;
  if (next != REF_None) PrevOf<Large>(At(g, next)) = prev;
  PrevOf<Large>(h) = NextOf<Large>(h) = REF_None;
}

template <bool Large> void PushFront(global_block *g, uint32_t &head, uint32_t off) {
  local_block *h = At(g, off);
  PrevOf<Large>(h) = REF_None;
  NextOf<Large>(h) = head;
  if (head != REF_None) PrevOf<Large>(At(g, head)) = off;
  head = off;
}

// Links the block at off after the block at at.
template <bool Large> void InsertAfter(global_block *g, uint32_t at, uint32_t off) {
  local_block *a = At(g, at), *h = At(g, off);
  PrevOf<Large>(h) = at;
  NextOf<Large>(h) = NextOf<Large>(a);
  if (NextOf<Large>(a) != REF_None) PrevOf<Large>(At(g, NextOf<Large>(a))) = off;
  NextOf<Large>(a) = off;
}

// A free block enters the free list at its head (and the large list).
void LinkFree(global_block *g, uint32_t off) {
  PushFront<false>(g, g->FreeList, off);
  if (Capacity(g, off) >= REF_LargeBlock) {
    At(g, off)->Large = 1;
    PushFront<true>(g, g->LargeList, off);
  }
}

void UnlinkFree(global_block *g, uint32_t off) {
  Unlink<false>(g, g->FreeList, off);
  if (At(g, off)->Large) {
    Unlink<true>(g, g->LargeList, off);
    At(g, off)->Large = 0;
  }
}

// The block at off absorbs its address successor (free, on no list).
void Absorb(global_block *g, uint32_t off) {
  local_block *h = At(g, off);
  local_block *n = At(g, h->AddrNext);
  h->AddrNext = n->AddrNext;
  if (n->AddrNext != REF_None) At(g, n->AddrNext)->AddrPrev = off;
  --g->Count;
  g->FreeBytes += REF_Header;
}

void *RegionAlloc(global_block *g, std::size_t n) {
  std::size_t b = RoundUp(n);
  if (b > g->FreeBytes) return nullptr;
  // First fit in free-list order; a large request needs to look only at the
  // large blocks, which keep that order.
  bool large = b >= REF_LargeBlock;
  uint32_t off = large ? g->LargeList : g->FreeList;
  std::size_t cap = 0;
  for (; off != REF_None; off = large ? At(g, off)->Word[1] : At(g, off)->ListNext) {
    cap = Capacity(g, off);
    if (cap >= b) break;
  }
  if (off == REF_None) return nullptr;
  local_block *h = At(g, off);
  if (cap - b >= REF_MinSplit) {
    uint32_t rest = static_cast<uint32_t>(off + REF_Header + b);
    local_block *r = At(g, rest);
    r->AddrPrev = off;
    r->AddrNext = h->AddrNext;
    if (h->AddrNext != REF_None) At(g, h->AddrNext)->AddrPrev = rest;
    h->AddrNext = rest;
    MarkFree(r);
    // The remainder takes the block's place in the free list (and in the
    // large list while it is large enough).
    InsertAfter<false>(g, off, rest);
    if (h->Large && Capacity(g, rest) >= REF_LargeBlock) {
      r->Large = 1;
      InsertAfter<true>(g, off, rest);
    }
    g->FreeBytes -= REF_Header;
    ++g->Count;
    cap = b;
  }
  UnlinkFree(g, off);
  MarkUsed(h);
  g->FreeBytes -= cap;
  return g->Base + off + REF_Header;
}

// The header of the block in use whose data starts at p, or null.
local_block *UsedBlock(const global_block *g, const void *p) {
  std::size_t pos = static_cast<std::size_t>(static_cast<const char *>(p) - g->Base);
  if (pos < REF_Header || pos % memory_manager::HEAP_Align != 0) return nullptr;
  local_block *h = At(g, static_cast<uint32_t>(pos - REF_Header));
  return IsUsed(h) ? h : nullptr;
}

} // namespace

reference_heap::reference_heap(region_source &source) : Source(&source) {
  // The handle table and the handle map of a fresh heap.
  Tables[0] = Alloc(1000 * sizeof(intptr_t));
  Tables[1] = Alloc(sizeof(int));
}

reference_heap::~reference_heap() {
  Free(Tables[0]);
  Free(Tables[1]);
  while (Blocks)
    ReleaseRegion(Blocks);
}

global_block *reference_heap::RegionOf(const void *p) const {
  const char *c = static_cast<const char *>(p);
  for (global_block *g = Blocks; g; g = g->Next)
    if (c >= g->Base && c < g->Base + g->Size) return g;
  return nullptr;
}

global_block *reference_heap::MakeRegion(std::size_t size) {
  auto *g = static_cast<global_block *>(std::calloc(1, sizeof(global_block)));
  if (!g) return nullptr;
  g->Base = static_cast<char *>(Source->MapRegion(size));
  if (!g->Base) {
    std::free(g);
    return nullptr;
  }
  g->Size = size;
  local_block *first = At(g, 0);
  first->AddrPrev = first->AddrNext = first->ListPrev = first->ListNext = REF_None;
  MarkFree(first);
  g->FreeList = g->LargeList = REF_None;
  g->FreeBytes = size - REF_Header;
  g->Count = 1;
  LinkFree(g, 0);
  g->Prev = nullptr;
  g->Next = Blocks;
  if (Blocks) Blocks->Prev = g;
  Blocks = g;
  return g;
}

void reference_heap::ReleaseRegion(global_block *g) {
  if (g->Prev)
    g->Prev->Next = g->Next;
  else
    Blocks = g->Next;
  if (g->Next) g->Next->Prev = g->Prev;
  Source->UnmapRegion(g->Base, g->Size);
  std::free(g);
}

void *reference_heap::AllocLocked(std::size_t n) {
  if (n > memory_manager::HEAP_MaxRequest) return nullptr;
  for (global_block *g = Blocks; g; g = g->Next)
    if (void *p = RegionAlloc(g, n)) return p;
  std::size_t size = RoundUp(n) + REF_Header;
  if (size < memory_manager::HEAP_GlobalBlockSize) size = memory_manager::HEAP_GlobalBlockSize;
  global_block *g = MakeRegion(size);
  return g ? RegionAlloc(g, n) : nullptr;
}

reference_heap::free_result reference_heap::FreeLocked(void *p) {
  global_block *g = RegionOf(p);
  if (!g) return free_result::NotHere;
  local_block *h = UsedBlock(g, p);
  if (!h) return free_result::NotInUse;
  uint32_t off = OffsetOf(g, h);
  g->FreeBytes += Capacity(g, off);
  MarkFree(h);
  if (h->AddrPrev != REF_None && At(g, h->AddrPrev)->State == REF_Free) {
    // The previous block leaves the free list, absorbs this one and takes
    // its place.
    uint32_t prev = h->AddrPrev;
    UnlinkFree(g, prev);
    Absorb(g, prev);
    off = prev;
    h = At(g, off);
  }
  if (h->AddrNext != REF_None && At(g, h->AddrNext)->State == REF_Free) {
    UnlinkFree(g, h->AddrNext);
    Absorb(g, off);
  }
  LinkFree(g, off);
  if (g->Count == 1 && At(g, 0)->State == REF_Free) ReleaseRegion(g);
  return free_result::Freed;
}

void *reference_heap::Alloc(std::size_t n) {
  return AllocLocked(n);
}

bool reference_heap::Free(void *p) {
  if (!p) return true;
  free_result r = FreeLocked(p);
  if (r == free_result::NotInUse) ++Refused;
  return r == free_result::Freed;
}

std::size_t reference_heap::GetSize(const void *p) {
  global_block *g = RegionOf(p);
  if (!g) return memory_manager::HEAP_NotOwned;
  const char *c = static_cast<const char *>(p);
  const local_block *h = reinterpret_cast<const local_block *>(c - REF_Header);
  std::size_t end = h->AddrNext == REF_None ? g->Size : h->AddrNext;
  return end - static_cast<std::size_t>(c - g->Base);
}

void *reference_heap::Realloc(void *p, std::size_t n) {
  if (!p) return Alloc(n);
  global_block *g = RegionOf(p);
  local_block *h = g ? UsedBlock(g, p) : nullptr;
  if (!h) {
    ++Refused;
    return nullptr;
  }
  std::size_t old = Capacity(g, OffsetOf(g, h));
  void *fresh = AllocLocked(n);
  if (fresh) {
    std::memcpy(fresh, p, n < old ? n : old);
    FreeLocked(p);
  }
  return fresh;
}

void reference_heap::GetInfo(memory_info &info) {
  info.Blocks.Clear();
  info.GlobalBlocks = info.LocalBlocks = info.TotalUsed = info.Free = info.Allocated = 0;
  info.GlobalBlockSize = memory_manager::HEAP_GlobalBlockSize;
  info.MemoryAlign = memory_manager::HEAP_Align;
  global_block_info *rows = nullptr;
  {
    for (global_block *g = Blocks; g; g = g->Next)
      ++info.GlobalBlocks;
    rows = static_cast<global_block_info *>(
        std::calloc(info.GlobalBlocks ? info.GlobalBlocks : 1, sizeof *rows));
    std::size_t i = 0;
    for (global_block *g = Blocks; g; g = g->Next, ++i) {
      info.LocalBlocks += g->Count;
      info.TotalUsed += g->Size;
      info.Free += g->FreeBytes;
      info.Allocated += g->Size - g->FreeBytes - REF_Header * g->Count;
      if (rows)
        rows[i] = global_block_info{reinterpret_cast<intptr_t>(g->Base), g->Size, g->Count, g->FreeBytes};
    }
  }
  info.Service = REF_Header * info.LocalBlocks;
  std::size_t divisor = info.Allocated + info.Service;
  info.ServicePercent = divisor ? info.Service * 100 / divisor : 0;
  if (rows) {
    for (std::size_t i = 0; i < info.GlobalBlocks; ++i)
      info.Blocks.PushBack(rows[i]);
    std::free(rows);
  }
}

} // namespace reference
