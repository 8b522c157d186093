#pragma once
// The program's own heap. Every global operator new and delete of the
// program (and of the script binding) comes here; the Lua interpreter and
// zlib use the C library heap.
//
// Memory is taken from the system in regions of 16 MiB (a larger request
// gets a region of its own) and carved into blocks, each preceded by a
// 32-byte header and sized in multiples of 32 bytes. Allocation is first fit
// over a region's free list (the most recently freed block first); a block
// is split when at least 64 bytes remain, merged with its free neighbours
// when released, and a region that becomes entirely free goes back to the
// system at once. The heap is safe to call from several threads (one lock,
// nearly free for the thread that made the heap: engine/heap_lock.h).
//
// The same object keeps the table of object handles of the game world and
// the handle translation table used while saved objects are read.
#include "engine/containers/list.h"
#include "engine/memory/heap_lock.h"
#include "platform/memory_region.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class console;
class memory_manager;

struct global_block;

// A growable array of plain values whose storage comes from one
// memory_manager (the heap's own tables cannot use the global operators:
// the heap that owns them may not be the global one, or may not exist yet).
// It grows by Step elements when full and never shrinks.
template <typename T, std::size_t Step> class heap_array {
  static_assert(std::is_trivially_copyable_v<T>, "heap_array moves its elements as bytes");

public:
  explicit heap_array(memory_manager &owner) : Owner(&owner) {}
  ~heap_array() { Free(); }
  heap_array(const heap_array &) = delete;
  heap_array &operator=(const heap_array &) = delete;

  std::size_t Size() const { return Count; }
  std::size_t Capacity() const { return Limit; }
  bool Empty() const { return Count == 0; }
  T &operator[](std::size_t i) { return Data[i]; }
  const T &operator[](std::size_t i) const { return Data[i]; }
  T *begin() { return Data; }
  T *end() { return Data + Count; }
  const T *begin() const { return Data; }
  const T *end() const { return Data + Count; }

  // Storage for n elements; false (and nothing changed) when the heap is
  // exhausted.
  bool Reserve(std::size_t n);
  // Null when growth failed.
  T *PushBack(const T &value) {
    if (Count == Limit && !Reserve(Limit + Step)) return nullptr;
    Data[Count] = value;
    return &Data[Count++];
  }
  void PopBack() { --Count; }
  void Clear() { Count = 0; }
  // Releases the storage as well.
  void Free();

private:
  memory_manager *Owner;
  T *Data = nullptr;
  std::size_t Count = 0;
  std::size_t Limit = 0;
};

struct global_block_info {
  intptr_t Address;
  std::size_t Size;
  std::size_t LocalBlocks;
  std::size_t FreeSize;
};

// The heap's statistics (see memory_manager::GetInfo).
struct memory_info {
  std::size_t GlobalBlocks = 0;
  std::size_t LocalBlocks = 0;
  std::size_t GlobalBlockSize = 0;
  std::size_t MemoryAlign = 0;
  // Sum of the region sizes.
  std::size_t TotalUsed = 0;
  // Sum of the capacities of the free blocks.
  std::size_t Free = 0;
  // Sum of the capacities of the used blocks.
  std::size_t Allocated = 0;
  // Header bytes: 32 per block.
  std::size_t Service = 0;
  // Service x 100 / (Allocated + Service), 0 for an empty heap.
  std::size_t ServicePercent = 0;
  // One per region, in region-list order (the most recent first).
  list<global_block_info> Blocks;
};

class memory_manager {
public:
  static constexpr std::size_t HEAP_GlobalBlockSize = 16777216;
  static constexpr std::size_t HEAP_Align = 32;
  static constexpr std::size_t HEAP_HeaderSize = 32;
  // Larger requests are refused: a region and the header offsets inside it
  // are kept in 32 bits.
  static constexpr std::size_t HEAP_MaxRequest = 0xFFFFFFFFu - 63;
  // GetSize of a pointer that lies in no region.
  static constexpr std::size_t HEAP_NotOwned = static_cast<std::size_t>(-1);

  // The heap takes its regions from source, which must outlive it.
  explicit memory_manager(region_source &source);
  // Releases every region that is left.
  ~memory_manager();
  memory_manager(const memory_manager &) = delete;
  memory_manager &operator=(const memory_manager &) = delete;

  // Null when no memory can be had or n is larger than HEAP_MaxRequest.
  void *Alloc(std::size_t n);
  // True when p is null or was freed. False when p lies in no region, and
  // when p is not a block in use (freed already, or not the start of a
  // block): nothing happens then and the refusal is logged.
  bool Free(void *p);
  // The capacity of the block whose data starts at p; HEAP_NotOwned when p lies
  // in no region.
  std::size_t GetSize(const void *p);
  // A new block of n bytes holding the first min(n, old capacity) bytes of
  // p; p is freed. Null on failure, and p is untouched then. A null p is an
  // Alloc; a p that is not a block in use gives null (logged).
  void *Realloc(void *p, std::size_t n);
  void GetInfo(memory_info &info);

  // Walks every region and answers null when the heap is sound, otherwise
  // the first broken rule: the blocks tile each region in address order,
  // every free block has one entry on the free list and its bookkeeping
  // agrees with it, FreeBytes matches the blocks, no two free blocks are
  // neighbours, the free list stays within its bound.
  const char *Verify();

  // Number of Free and Realloc calls refused because their pointer was not a
  // block in use.
  std::size_t RefusedFrees() const { return Refused; }

  // The object handle table: slot i belongs to handle i + 1 and holds the
  // address of a live object's handle word (even) or the Stamp at the time
  // the slot was freed (odd). It starts with room for 1000 and grows by 100.
  heap_array<intptr_t, 100> Handles;
  // Generation word written into freed handle slots.
  intptr_t Stamp = 1;
  // Handles stored in a file -> handles of the objects read.
  heap_array<int, 10> HandleMap;

private:
  enum class free_result { Freed, NotHere, NotInUse };

  void *AllocLocked(std::size_t n);
  void *AllocElsewhere(std::size_t n);
  void *AllocShared(std::size_t n);
  free_result FreeShared(void *p);
  // Counts a refusal (the caller logs it, outside the lock).
  free_result FreeLocked(void *p);
  // The region that holds p, and p's offset in it.
  global_block *RegionOf(const void *p, std::size_t &pos) const;
  global_block *MakeRegion(std::size_t size);
  void ReleaseRegion(global_block *g);
  void ReportRefusal(const char *operation, const void *p);

  region_source *Source;
  global_block *Blocks = nullptr;
  std::size_t Refused = 0;
  heap_lock Lock;
};

// The program's heap: made by the first allocation (during static
// initialisation) and never torn down, so that static destructors and
// library threads that free late still find it; the system takes its
// regions back at exit.
memory_manager &TheMemory();

// True when the global operators are replaced by TheMemory() (false in a
// build with the system allocator).
extern "C" bool tarmo_heap_operators_replaced();

// The shutdown report of the heap's state, to out. Clears out's stored
// lines first.
void PrintMemoryInfo(console &out, memory_manager &heap);
// The same for the program's heap and console (nothing without a console).
void PrintMemoryInfo();

template <typename T, std::size_t Step> bool heap_array<T, Step>::Reserve(std::size_t n) {
  if (n <= Limit) return true;
  if (n > memory_manager::HEAP_MaxRequest / sizeof(T)) return false;
  T *fresh = static_cast<T *>(Owner->Alloc(n * sizeof(T)));
  if (!fresh) return false;
  if (Count) std::memcpy(fresh, Data, Count * sizeof(T));
  Owner->Free(Data);
  Data = fresh;
  Limit = n;
  return true;
}

template <typename T, std::size_t Step> void heap_array<T, Step>::Free() {
  Owner->Free(Data);
  Data = nullptr;
  Count = Limit = 0;
}
