#pragma once
// Where the program's heap takes its regions from: large, zero-filled,
// page-aligned blocks of virtual memory, given back whole.
#include <cstddef>

class region_source {
public:
  // Null when the system refuses.
  virtual void *MapRegion(std::size_t size) = 0;
  virtual void UnmapRegion(void *base, std::size_t size) = 0;

protected:
  // Sources live as long as every heap that uses them and are never
  // destroyed through this interface (the program's own one is never
  // destroyed at all: the heap outlives every static destructor).
  ~region_source() = default;
};

// The system's virtual memory (anonymous private mappings).
region_source &SystemRegions();

// Zero-filled memory of size bytes for a heap's own tables, given back whole
// with UnmapTable. The huge bytes from byte at on (at a multiple of 4096, and
// within size) start on a huge-page boundary and are asked to be backed by
// huge pages, as far as they fill whole ones: a table read at random costs a
// page-table walk on most accesses otherwise. Null when the system refuses.
void *MapTable(std::size_t size, std::size_t at, std::size_t huge);
void UnmapTable(void *base, std::size_t size);
