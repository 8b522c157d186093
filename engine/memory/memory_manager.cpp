#include "engine/memory/memory_manager.h"

#include "engine/log/log.h"

#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A region's bookkeeping lives beside the region, not in it: the 32 bytes
// before each block's data are reserved as its header, but the heap never
// reads or writes them. Releasing a block looks at its neighbours through a
// dense array of words beside the region instead of through their headers
// and list links, which are cold cache lines scattered over the region.
//
// The region is cut into granules of 32 bytes; a block is its header granule
// followed by its data granules. Each granule has one word in Info, tagged
// in its top two bits:
//   used head  the header of a block in use; the value is its capacity in
//              granules;
//   free head  the first granule of a free block; the value is its entry in
//              the free stack;
//   free tail  the last granule of a free block; the same entry;
//   0          any other granule.
// Every other word is kept 0, so a word alone tells whether a pointer is a
// block in use, and a block's neighbours are found in the words on either
// side of it (for the small blocks of the game, in the same cache line).
//
// The free list, whose order decides which block a request gets (the most
// recently freed first), is the free stack: one entry per free block, the
// head of the list on top, kept in two arrays: the block's first granule
// (Where) and its capacity in granules (Caps, which the search reads four
// and eight at a time). A block that enters the list is pushed; the
// remainder split off a block takes the block's entry, as it takes its place
// in the list; a block that leaves the list has its entry killed (capacity
// 0). A dead entry on top that a request took whole is dropped at once; the
// others when the stack has grown to three times the live entries it kept
// the last time, plus 32 (the live ones keep their order).

// One region's bookkeeping, in one table of its own (see MakeRegion).
struct global_block {
  char *Base;
  std::size_t Size;
  std::size_t TableBytes;
  std::size_t FreeBytes;
  global_block *Next;
  global_block *Prev;
  uint32_t Granules;
  uint32_t StackSize;
  uint32_t StackLimit;
  // The stack is compacted when a push finds it this size.
  uint32_t CompactAt;
  uint32_t *Info;
  uint32_t *Where;
  uint32_t *Caps;
};

namespace {

constexpr std::size_t HEAP_Header = memory_manager::HEAP_HeaderSize;
constexpr std::size_t HEAP_Granule = memory_manager::HEAP_Align;
constexpr unsigned HEAP_GranuleShift = 5;
// A block is split only when its remainder can hold a header and 32 bytes.
constexpr std::size_t HEAP_MinSplit = 64;

static_assert(HEAP_Granule == std::size_t(1) << HEAP_GranuleShift, "granules are 32 bytes");
static_assert(HEAP_Header == HEAP_Granule, "a header is one granule");
// A region of 4 GiB has 2^27 granules: capacities and stack positions fit
// beside the tag, and capacities compare as signed numbers.
static_assert((memory_manager::HEAP_MaxRequest >> HEAP_GranuleShift) < (1u << 30),
              "values fit beside the tag");

constexpr uint32_t HEAP_Tag = 3u << 30;
constexpr uint32_t HEAP_UsedHead = 1u << 30;
constexpr uint32_t HEAP_FreeHead = 2u << 30;
constexpr uint32_t HEAP_FreeTail = 3u << 30;
constexpr uint32_t HEAP_Value = ~HEAP_Tag;

std::size_t RoundUp(std::size_t n) {
  // A request of 0 bytes is served as 32 so that every block has a
  // capacity; n is at most HEAP_MaxRequest here, so this cannot wrap.
  if (n == 0) return memory_manager::HEAP_Align;
  return (n + memory_manager::HEAP_Align - 1) & ~(memory_manager::HEAP_Align - 1);
}

uint32_t Granules(std::size_t bytes) {
  return static_cast<uint32_t>(bytes >> HEAP_GranuleShift);
}
char *DataOf(const global_block *g, uint32_t x) {
  return g->Base + (std::size_t(x) << HEAP_GranuleShift) + HEAP_Header;
}

// The block on top of the free list is where the next request is carved
// from, and the records of the game are a few hundred bytes that their
// constructors fill at once: have the first four cache lines at hand.
// Always inlined: GCC takes a function made only of prefetches for one
// without effects and removes the calls to it that it has not inlined.
inline __attribute__((always_inline)) void PrefetchFront(const char *data) {
  for (int line = 0; line < 4; ++line)
    __builtin_prefetch(data + 64 * line, 1);
}

// Drops the dead entries; the live ones keep their order. Rare: kept out of
// the release path.
__attribute__((noinline)) void Compact(global_block *g) {
  uint32_t *where = g->Where, *caps = g->Caps, *info = g->Info;
  // Moves the live entry at position from down to position to.
  auto move = [where, caps, info](uint32_t from, uint32_t to) {
    uint32_t x = where[from], cap = caps[from];
    where[to] = x;
    caps[to] = cap;
    info[x] = HEAP_FreeHead | to;
    info[x + cap] = HEAP_FreeTail | to;
  };
  uint32_t size = g->StackSize, i = 0;
  // The live entries below the first dead one stay where they are.
  while (i < size && caps[i])
    ++i;
  uint32_t kept = i;
#if defined(__SSE2__)
  // Live and dead entries alternate at random: a mask of the live ones among
  // eight at a time, walked bit by bit, costs fewer mispredicted branches
  // than a test of each entry.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= size; i += 8) {
    __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(caps + i)), zero);
    __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(caps + i + 4)), zero);
    unsigned live = ~unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(low, high), zero))) & 0xFFu;
    for (; live; live &= live - 1)
      move(i + uint32_t(__builtin_ctz(live)), kept++);
  }
#endif
  for (; i < size; ++i)
    if (caps[i]) move(i, kept++);
  g->StackSize = kept;
  g->CompactAt = 3 * kept + 32;
}

// The free block from granule first to granule last enters the free list at
// its head. The fields are read once into locals: the stores to the word and
// stack arrays could otherwise be taken for stores to them.
inline __attribute__((always_inline)) void Push(global_block *g, uint32_t first, uint32_t last) {
  uint32_t size = g->StackSize;
  if (size >= g->CompactAt) [[unlikely]] {
    Compact(g);
    size = g->StackSize;
  }
  uint32_t *caps = g->Caps;
  g->Where[size] = first;
  caps[size] = last - first;
  // A request that the top does not fit looks at the entries below it,
  // which were pushed long ago: have their line at hand (below the start of
  // the stack this touches the heap's own arrays, which is harmless).
  __builtin_prefetch(caps + size - 16);
  uint32_t *info = g->Info;
  info[first] = HEAP_FreeHead | size;
  info[last] = HEAP_FreeTail | size;
  g->StackSize = size + 1;
}

// First fit in free-list order: the position of the entry nearest the top
// of the stack's first size entries whose capacity is at least need
// granules (dead entries have capacity 0), or -1.
inline __attribute__((always_inline)) uint32_t FindFit(const uint32_t *caps, uint32_t size, uint32_t need) {
  // Most requests are served by the block on top.
  if (size && caps[size - 1] >= need) [[likely]]
    return size - 1;
  uint32_t i = size ? size - 1 : 0;
#if defined(__SSE2__)
  // Eight entries at a time, then four: capacities are below 2^30, so they
  // compare as signed numbers.
  const __m128i least = _mm_set1_epi32(int32_t(need - 1));
  while (i >= 8) {
    __m128i low = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(caps + i - 8)), least);
    __m128i high = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(caps + i - 4)), least);
    // Two bits per entry, the lower four entries first.
    unsigned fits = unsigned(_mm_movemask_epi8(_mm_packs_epi32(low, high)));
    if (fits) return i - 8 + (31 - __builtin_clz(fits)) / 2;
    i -= 8;
  }
  if (i >= 4) {
    __m128i fit = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(caps + i - 4)), least);
    int fits = _mm_movemask_ps(_mm_castsi128_ps(fit));
    if (fits) return i - 4 + (31 - __builtin_clz(unsigned(fits)));
    i -= 4;
  }
#endif
  while (i) {
    --i;
    if (caps[i] >= need) return i;
  }
  return uint32_t(-1);
}

// Inlined into the allocation path: it runs once for nearly every request.
inline __attribute__((always_inline)) void *RegionAlloc(global_block *g, std::size_t n) {
  std::size_t b = RoundUp(n);
  if (b > g->FreeBytes) return nullptr;
  uint32_t *caps = g->Caps;
  uint32_t size = g->StackSize;
  uint32_t need = Granules(b);
  uint32_t i = FindFit(caps, size, need);
  if (i == uint32_t(-1)) return nullptr;
  uint32_t *info = g->Info;
  uint32_t *where = g->Where;
  uint32_t x = where[i];
  uint32_t cap = caps[i];
  std::size_t taken;
  if (cap - need >= HEAP_MinSplit / HEAP_Granule) {
    // The remainder takes the block's place in the free list; its last
    // granule stays the block's, and the block's own last granule was 0.
    uint32_t rest = x + 1 + need;
    where[i] = rest;
    caps[i] = cap - need - 1;
    info[rest] = HEAP_FreeHead | i;
    // The remainder stays on top, and the next requests are carved from it
    // in address order: have its first data lines and the next two lines of
    // words at hand (the words share the array, which goes on past the last
    // granule, with the free stack).
    PrefetchFront(DataOf(g, rest));
    __builtin_prefetch(info + rest + 16, 1);
    __builtin_prefetch(info + rest + 32, 1);
    taken = b + HEAP_Header;
    cap = need;
  } else {
    caps[i] = 0;
    info[x + cap] = 0;
    if (i + 1 == size) g->StackSize = i;
    taken = std::size_t(cap) << HEAP_GranuleShift;
  }
  info[x] = HEAP_UsedHead | cap;
  g->FreeBytes -= taken;
  return DataOf(g, x);
}

// The header granule of the block whose data starts pos bytes into g if it
// is in use, or -1. The word before the first granule is 0.
uint32_t UsedBlock(const global_block *g, std::size_t pos) {
  std::ptrdiff_t x = std::ptrdiff_t(pos >> HEAP_GranuleShift) - 1;
  return ((pos & (HEAP_Granule - 1)) == 0 && (g->Info[x] & HEAP_Tag) == HEAP_UsedHead) ? uint32_t(x)
                                                                                       : uint32_t(-1);
}

// The next block after the one that starts at granule x.
uint32_t NextStart(const global_block *g, uint32_t x) {
  uint32_t w = g->Info[x];
  return x + 1 + ((w & HEAP_Tag) == HEAP_UsedHead ? (w & HEAP_Value) : g->Caps[w & HEAP_Value]);
}

// The number of blocks of g.
std::size_t CountBlocks(const global_block *g) {
  std::size_t count = 0;
  for (uint32_t x = 0; x < g->Granules; x = NextStart(g, x))
    ++count;
  return count;
}

// The first block start after granule x (Granules when there is none), by
// a plain scan: for pointers that are not blocks in use.
uint32_t ScanNextStart(const global_block *g, uint32_t x) {
  for (uint32_t y = x + 1; y < g->Granules; ++y) {
    uint32_t tag = g->Info[y] & HEAP_Tag;
    if (tag == HEAP_UsedHead || tag == HEAP_FreeHead) return y;
  }
  return g->Granules;
}

} // namespace

memory_manager::memory_manager(region_source &source) : Handles(*this), HandleMap(*this), Source(&source) {
  Handles.Reserve(1000);
  HandleMap.Reserve(1);
}

memory_manager::~memory_manager() {
  Handles.Free();
  HandleMap.Free();
  while (Blocks)
    ReleaseRegion(Blocks);
}

global_block *memory_manager::RegionOf(const void *p, std::size_t &pos) const {
  for (global_block *g = Blocks; g; g = g->Next) {
    pos = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(g->Base);
    if (pos < g->Size) return g;
  }
  return nullptr;
}

// The descriptor takes the table's first page, and the words start right
// after it, on a huge-page boundary: they are read at random, and over small
// pages most reads would cost a page-table walk.
constexpr std::size_t HEAP_WordsAt = 4096;
static_assert(sizeof(global_block) + 4 <= HEAP_WordsAt,
              "the descriptor and the word before the first fit the first page");

global_block *memory_manager::MakeRegion(std::size_t size) {
  // The descriptor, the granule words and the free stack in one table, all
  // zero. There are at most Granules / 4 + 1 free blocks (a block spans two
  // granules or more, and no two free blocks are neighbours), and the stack
  // never holds more than three times as many entries, plus 32.
  std::size_t granules = size >> HEAP_GranuleShift;
  std::size_t limit = 3 * (granules / 4) + 128;
  // The words have a 0 on either side, so that a block at either end of
  // the region looks at its missing neighbour like at any other.
  std::size_t words = granules + 1;
  std::size_t bytes = HEAP_WordsAt + 4 * words + 2 * 4 * limit;
  // A larger region holds one block and no more: its words are not read at
  // random, and huge pages would only hold memory.
  std::size_t huge = size == HEAP_GlobalBlockSize ? 4 * granules : 0;
  auto *g = static_cast<global_block *>(MapTable(bytes, HEAP_WordsAt, huge));
  if (!g) return nullptr;
  g->Base = static_cast<char *>(Source->MapRegion(size));
  if (!g->Base) {
    UnmapTable(g, bytes);
    return nullptr;
  }
  g->TableBytes = bytes;
  g->Info = reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(g) + HEAP_WordsAt);
  g->Where = g->Info + words;
  g->Caps = g->Where + limit;
  g->StackLimit = static_cast<uint32_t>(limit);
  g->Size = size;
  g->Granules = static_cast<uint32_t>(granules);
  // One free block over the whole region.
  g->FreeBytes = size - HEAP_Header;
  g->CompactAt = 32;
  Push(g, 0, g->Granules - 1);
  g->Prev = nullptr;
  g->Next = Blocks;
  if (Blocks) Blocks->Prev = g;
  Blocks = g;
  return g;
}

void memory_manager::ReleaseRegion(global_block *g) {
  if (g->Prev)
    g->Prev->Next = g->Next;
  else
    Blocks = g->Next;
  if (g->Next) g->Next->Prev = g->Prev;
  Source->UnmapRegion(g->Base, g->Size);
  UnmapTable(g, g->TableBytes);
}

// Inlined into Alloc and Realloc with the search of the first region, which
// serves nearly every request; the rest is out of line.
inline __attribute__((always_inline)) void *memory_manager::AllocLocked(std::size_t n) {
  global_block *g = Blocks;
  if (g && n <= HEAP_MaxRequest) [[likely]]
    if (void *p = RegionAlloc(g, n)) return p;
  return AllocElsewhere(n);
}

// The other regions, then a new one.
void *memory_manager::AllocElsewhere(std::size_t n) {
  if (n > HEAP_MaxRequest) return nullptr;
  for (global_block *g = Blocks ? Blocks->Next : nullptr; g; g = g->Next)
    if (void *p = RegionAlloc(g, n)) return p;
  std::size_t size = RoundUp(n) + HEAP_Header;
  if (size < HEAP_GlobalBlockSize) size = HEAP_GlobalBlockSize;
  global_block *g = MakeRegion(size);
  return g ? RegionAlloc(g, n) : nullptr;
}

inline __attribute__((always_inline)) memory_manager::free_result memory_manager::FreeLocked(void *p) {
  std::size_t pos;
  global_block *g = RegionOf(p, pos);
  if (!g) return free_result::NotHere;
  uint32_t x = UsedBlock(g, pos);
  if (x == uint32_t(-1)) [[unlikely]] {
    ++Refused;
    return free_result::NotInUse;
  }
  uint32_t *info = g->Info;
  uint32_t *caps = g->Caps;
  uint32_t first = x, last = x + (info[x] & HEAP_Value);
  std::size_t freed = std::size_t(last - x) << HEAP_GranuleShift;
  uint32_t merged = 0;
  // info[-1] and info[Granules] are 0: the region's ends need no test.
  uint32_t before = info[std::ptrdiff_t(x) - 1];
  if ((before & HEAP_Tag) == HEAP_FreeTail) {
    // The previous block leaves the free list and absorbs this one; the
    // whole takes the head of the list.
    uint32_t e = before & HEAP_Value;
    first = g->Where[e];
    caps[e] = 0;
    info[x - 1] = info[x] = 0;
    ++merged;
  }
  uint32_t next = last + 1, after = info[next];
  if ((after & HEAP_Tag) == HEAP_FreeHead) {
    uint32_t e = after & HEAP_Value;
    last = next + caps[e];
    caps[e] = 0;
    info[next] = 0;
    ++merged;
  }
  std::size_t freeBytes = g->FreeBytes + freed + HEAP_Header * merged;
  g->FreeBytes = freeBytes;
  Push(g, first, last);
  // The block just freed heads the free list.
  PrefetchFront(DataOf(g, first));
  // One free block over the whole region: the region is empty.
  if (freeBytes + HEAP_Header == g->Size) ReleaseRegion(g);
  return free_result::Freed;
}

// The owner of the lock (the thread that made the heap) takes it on its
// quick way in; everyone else, and the owner while another thread is in,
// goes through the out-of-line versions with the whole lock.
void *memory_manager::Alloc(std::size_t n) {
  if (!Lock.TryOwner()) [[unlikely]]
    return AllocShared(n);
  void *p = AllocLocked(n);
  Lock.OwnerRelease();
  return p;
}

__attribute__((noinline)) void *memory_manager::AllocShared(std::size_t n) {
  std::lock_guard<heap_lock> guard(Lock);
  return AllocLocked(n);
}

bool memory_manager::Free(void *p) {
  if (!p) return true;
  free_result r;
  if (Lock.TryOwner()) [[likely]] {
    r = FreeLocked(p);
    Lock.OwnerRelease();
  } else {
    r = FreeShared(p);
  }
  if (r == free_result::NotInUse) [[unlikely]]
    ReportRefusal("Free", p);
  return r == free_result::Freed;
}

__attribute__((noinline)) memory_manager::free_result memory_manager::FreeShared(void *p) {
  std::lock_guard<heap_lock> guard(Lock);
  return FreeLocked(p);
}

std::size_t memory_manager::GetSize(const void *p) {
  std::lock_guard<heap_lock> guard(Lock);
  std::size_t pos;
  global_block *g = RegionOf(p, pos);
  if (!g) return HEAP_NotOwned;
  uint32_t x = UsedBlock(g, pos);
  // Not a block in use: up to the next block that begins after p's granule.
  uint32_t end = x != uint32_t(-1) ? x + 1 + (g->Info[x] & HEAP_Value) : ScanNextStart(g, Granules(pos));
  return (std::size_t(end) << HEAP_GranuleShift) - pos;
}

void *memory_manager::Realloc(void *p, std::size_t n) {
  if (!p) return Alloc(n);
  void *fresh = nullptr;
  bool refused = false;
  {
    std::lock_guard<heap_lock> guard(Lock);
    std::size_t pos;
    global_block *g = RegionOf(p, pos);
    uint32_t x = g ? UsedBlock(g, pos) : uint32_t(-1);
    if (x == uint32_t(-1)) {
      refused = true;
      ++Refused;
    } else {
      std::size_t old = std::size_t(g->Info[x] & HEAP_Value) << HEAP_GranuleShift;
      fresh = AllocLocked(n);
      if (fresh) {
        std::memcpy(fresh, p, n < old ? n : old);
        FreeLocked(p);
      }
    }
  }
  if (refused) ReportRefusal("Realloc", p);
  return fresh;
}

void memory_manager::GetInfo(memory_info &info) {
  info.Blocks.Clear();
  info.GlobalBlocks = info.LocalBlocks = info.TotalUsed = info.Free = info.Allocated = 0;
  info.GlobalBlockSize = HEAP_GlobalBlockSize;
  info.MemoryAlign = HEAP_Align;
  global_block_info *rows = nullptr;
  {
    // The region rows are gathered on the C library heap: the report's list
    // allocates through the global operators, which may lead back here.
    std::lock_guard<heap_lock> guard(Lock);
    for (global_block *g = Blocks; g; g = g->Next)
      ++info.GlobalBlocks;
    rows = static_cast<global_block_info *>(
        std::calloc(info.GlobalBlocks ? info.GlobalBlocks : 1, sizeof *rows));
    std::size_t i = 0;
    for (global_block *g = Blocks; g; g = g->Next, ++i) {
      std::size_t count = CountBlocks(g);
      info.LocalBlocks += count;
      info.TotalUsed += g->Size;
      info.Free += g->FreeBytes;
      info.Allocated += g->Size - g->FreeBytes - HEAP_Header * count;
      if (rows)
        rows[i] = global_block_info{reinterpret_cast<intptr_t>(g->Base), g->Size, count, g->FreeBytes};
    }
  }
  info.Service = HEAP_Header * info.LocalBlocks;
  std::size_t divisor = info.Allocated + info.Service;
  info.ServicePercent = divisor ? info.Service * 100 / divisor : 0;
  if (rows) {
    for (std::size_t i = 0; i < info.GlobalBlocks; ++i)
      info.Blocks.PushBack(rows[i]);
    std::free(rows);
  }
}

const char *memory_manager::Verify() {
  std::lock_guard<heap_lock> guard(Lock);
  for (global_block *g = Blocks; g; g = g->Next) {
    if (g->Next && g->Next->Prev != g) return "region links";
    // The blocks tile the region in address order, and every word between
    // their ends is 0.
    const uint32_t *info = g->Info;
    std::size_t freeBytes = 0, freeCount = 0;
    bool prevFree = false;
    for (uint32_t x = 0; x < g->Granules;) {
      uint32_t w = info[x], last;
      if ((w & HEAP_Tag) == HEAP_UsedHead) {
        last = x + (w & HEAP_Value);
        if (last == x || last >= g->Granules) return "block size";
        for (uint32_t y = x + 1; y <= last; ++y)
          if (info[y]) return "stray word in a block in use";
        prevFree = false;
      } else if ((w & HEAP_Tag) == HEAP_FreeHead) {
        if (prevFree) return "two free neighbours";
        uint32_t slot = w & HEAP_Value;
        if (slot >= g->StackSize || g->Where[slot] != x || !g->Caps[slot]) return "free entry";
        last = x + g->Caps[slot];
        if (last >= g->Granules || info[last] != (HEAP_FreeTail | slot)) return "free block's end";
        for (uint32_t y = x + 1; y < last; ++y)
          if (info[y]) return "stray word in a free block";
        freeBytes += std::size_t(g->Caps[slot]) << HEAP_GranuleShift;
        ++freeCount;
        prevFree = true;
      } else {
        return "blocks do not tile the region";
      }
      x = last + 1;
    }
    if (freeBytes != g->FreeBytes) return "FreeBytes";
    if (g->StackSize > g->CompactAt || g->CompactAt > g->StackLimit) return "free stack overflow";
    std::size_t live = 0;
    for (uint32_t i = 0; i < g->StackSize; ++i)
      live += g->Caps[i] != 0;
    if (live != freeCount) return "free stack";
  }
  return nullptr;
}

void memory_manager::ReportRefusal(const char *operation, const void *p) {
  LogPrint(LOG_Error, "memory_manager::%s : %p is not a block in use, refused", operation, p);
}

memory_manager &TheMemory() {
  alignas(memory_manager) static unsigned char storage[sizeof(memory_manager)];
  static memory_manager *heap = new (storage) memory_manager(SystemRegions());
  return *heap;
}
