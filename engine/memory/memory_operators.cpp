// The global allocation and release operators, every form, served by the
// program's heap. A failed allocation answers null and never throws (the
// program is built with -fcheck-new, so a new-expression that gets null
// constructs nothing). Built with TARMO_SYSTEM_ALLOCATOR the C library's
// operators stay in place.
#include "engine/memory/memory_manager.h"

#include <new>

#ifndef TARMO_SYSTEM_ALLOCATOR

namespace {

// Blocks are 32-aligned; a stricter alignment takes a larger block and
// keeps the block's own address in the word before the aligned data.
void *AlignedAlloc(std::size_t n, std::align_val_t alignment) {
  std::size_t align = static_cast<std::size_t>(alignment);
  if (align <= memory_manager::HEAP_Align) return TheMemory().Alloc(n);
  if ((align & (align - 1)) != 0 || align > memory_manager::HEAP_MaxRequest ||
      n > memory_manager::HEAP_MaxRequest - align)
    return nullptr;
  char *raw = static_cast<char *>(TheMemory().Alloc(n + align));
  if (!raw) return nullptr;
  uintptr_t data = (reinterpret_cast<uintptr_t>(raw) + sizeof(void *) + align - 1) & ~(uintptr_t(align) - 1);
  reinterpret_cast<void **>(data)[-1] = raw;
  return reinterpret_cast<void *>(data);
}

void AlignedFree(void *p, std::align_val_t alignment) {
  if (!p) return;
  if (static_cast<std::size_t>(alignment) <= memory_manager::HEAP_Align)
    TheMemory().Free(p);
  else
    TheMemory().Free(static_cast<void **>(p)[-1]);
}

} // namespace

void *operator new(std::size_t n) {
  return TheMemory().Alloc(n);
}
void *operator new[](std::size_t n) {
  return TheMemory().Alloc(n);
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
  return TheMemory().Alloc(n);
}
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept {
  return TheMemory().Alloc(n);
}
void *operator new(std::size_t n, std::align_val_t a) {
  return AlignedAlloc(n, a);
}
void *operator new[](std::size_t n, std::align_val_t a) {
  return AlignedAlloc(n, a);
}
void *operator new(std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
  return AlignedAlloc(n, a);
}
void *operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
  return AlignedAlloc(n, a);
}

void operator delete(void *p) noexcept {
  TheMemory().Free(p);
}
void operator delete[](void *p) noexcept {
  TheMemory().Free(p);
}
void operator delete(void *p, std::size_t) noexcept {
  TheMemory().Free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
  TheMemory().Free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept {
  TheMemory().Free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept {
  TheMemory().Free(p);
}
void operator delete(void *p, std::align_val_t a) noexcept {
  AlignedFree(p, a);
}
void operator delete[](void *p, std::align_val_t a) noexcept {
  AlignedFree(p, a);
}
void operator delete(void *p, std::size_t, std::align_val_t a) noexcept {
  AlignedFree(p, a);
}
void operator delete[](void *p, std::size_t, std::align_val_t a) noexcept {
  AlignedFree(p, a);
}
void operator delete(void *p, std::align_val_t a, const std::nothrow_t &) noexcept {
  AlignedFree(p, a);
}
void operator delete[](void *p, std::align_val_t a, const std::nothrow_t &) noexcept {
  AlignedFree(p, a);
}

extern "C" bool tarmo_heap_operators_replaced() {
  return true;
}

#else

extern "C" bool tarmo_heap_operators_replaced() {
  return false;
}

#endif
