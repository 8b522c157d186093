#pragma once
// The name index of an archive's directory: every listed entry by its exact
// name, in an open-addressed table of (hash, entry) slots with linear
// probing, so a lookup touches one slot row and the entry it finds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct archive_entry;

class entry_index {
public:
  entry_index() = default;
  ~entry_index();
  entry_index(const entry_index &) = delete;
  entry_index &operator=(const entry_index &) = delete;

  // The entry of exactly this name, or null.
  archive_entry *Find(std::string_view name) const;
  // Adds an entry under its Name, which must not be in the index yet; false
  // only when there is no memory for it.
  bool Insert(archive_entry *entry);
  // Removes the entry of this name, if any.
  void Erase(std::string_view name);
  // Makes room for n entries in all, ahead of inserting them.
  void Reserve(std::size_t n);
  void Clear();
  std::size_t Count() const { return Used; }

  static std::uint64_t Hash(std::string_view name);

private:
  struct slot {
    std::uint64_t Hash;
    archive_entry *Entry; // null: the slot is free
  };
  // The slot holding the name, or the free slot where it would go.
  std::size_t Locate(std::string_view name, std::uint64_t hash) const;
  bool Grow(std::size_t capacity);

  std::unique_ptr<slot[]> Slots;
  std::size_t Mask = 0; // capacity - 1 (a power of two), 0 with no table
  std::size_t Used = 0;
};
