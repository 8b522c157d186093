#include "engine/files/entry_index.h"

#include "engine/files/archive.h"

#include <cstring>
#include <new>

namespace {

constexpr std::uint64_t INDEX_HashMul = 0x9E3779B97F4A7C15ull;
constexpr std::size_t INDEX_FirstCapacity = 16;

inline std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

} // namespace

entry_index::~entry_index() = default;

std::uint64_t entry_index::Hash(std::string_view name) {
  const char *p = name.data();
  std::size_t n = name.size();
  std::uint64_t h = INDEX_HashMul ^ n;
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * INDEX_HashMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * INDEX_HashMul;
  }
  return Mix(h);
}

std::size_t entry_index::Locate(std::string_view name, std::uint64_t hash) const {
  for (std::size_t i = hash & Mask;; i = (i + 1) & Mask) {
    const slot &s = Slots[i];
    if (!s.Entry || (s.Hash == hash && s.Entry->Name == name)) return i;
  }
}

archive_entry *entry_index::Find(std::string_view name) const {
  if (Used == 0) return nullptr;
  return Slots[Locate(name, Hash(name))].Entry;
}

bool entry_index::Grow(std::size_t capacity) {
  std::unique_ptr<slot[]> fresh(new (std::nothrow) slot[capacity]);
  if (!fresh) return false;
  for (std::size_t i = 0; i < capacity; ++i)
    fresh[i] = slot{0, nullptr};
  std::unique_ptr<slot[]> old = std::move(Slots);
  std::size_t oldCapacity = old ? Mask + 1 : 0;
  Slots = std::move(fresh);
  Mask = capacity - 1;
  for (std::size_t i = 0; i < oldCapacity; ++i) {
    if (!old[i].Entry) continue;
    std::size_t j = old[i].Hash & Mask;
    while (Slots[j].Entry)
      j = (j + 1) & Mask;
    Slots[j] = old[i];
  }
  return true;
}

void entry_index::Reserve(std::size_t n) {
  // At most half the slots in use keeps the probe runs short.
  std::size_t capacity = Slots ? Mask + 1 : INDEX_FirstCapacity;
  while (capacity < 2 * n && capacity < (std::size_t(1) << 40))
    capacity *= 2;
  if (!Slots || capacity > Mask + 1) Grow(capacity);
}

bool entry_index::Insert(archive_entry *entry) {
  if (!Slots || 2 * (Used + 1) > Mask + 1) {
    std::size_t capacity = Slots ? 2 * (Mask + 1) : INDEX_FirstCapacity;
    // Without memory to grow, a table with a free slot left still takes it.
    if (!Grow(capacity) && (!Slots || Used + 1 > Mask)) return false;
  }
  std::uint64_t hash = Hash(entry->Name);
  std::size_t i = Locate(entry->Name, hash);
  if (!Slots[i].Entry) ++Used;
  Slots[i] = slot{hash, entry};
  return true;
}

void entry_index::Erase(std::string_view name) {
  if (Used == 0) return;
  std::size_t i = Locate(name, Hash(name));
  if (!Slots[i].Entry) return;
  // Backward shift: later members of the probe run move up into the gap, so
  // no lookup ever stops short at it.
  for (std::size_t j = (i + 1) & Mask; Slots[j].Entry; j = (j + 1) & Mask) {
    std::size_t home = Slots[j].Hash & Mask;
    // The entry at j may fill the gap at i unless its home lies in (i, j].
    bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (!between) {
      Slots[i] = Slots[j];
      i = j;
    }
  }
  Slots[i] = slot{0, nullptr};
  --Used;
}

void entry_index::Clear() {
  Slots.reset();
  Mask = 0;
  Used = 0;
}
