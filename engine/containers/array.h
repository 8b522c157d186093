#pragma once
// A growable contiguous array that grows by a fixed step and never shrinks.
// Storage always holds `capacity` constructed elements; those past the end
// are spares. Elements move by (move) assignment, so an element that owns
// storage hands it over by its own assignment, and elements that can only be
// moved (unique_ptr) are kept as well. Growth failures (the heap answering
// null) are not reported: the array keeps its old storage.
#include <cstddef>
#include <new>
#include <utility>

template <typename T, std::size_t Step = 10> class array {
public:
  array() = default;
  // Storage for n default-constructed elements at once (size 0).
  explicit array(std::size_t n) { Reserve(n); }
  array(const array &o) { Assign(o); }
  array &operator=(const array &o) {
    if (this != &o) Assign(o);
    return *this;
  }
  ~array() { delete[] Begin; }

  std::size_t Size() const { return static_cast<std::size_t>(End - Begin); }
  std::size_t Capacity() const { return static_cast<std::size_t>(Limit - Begin); }
  bool Empty() const { return End == Begin; }

  T &operator[](std::size_t i) { return Begin[i]; }
  const T &operator[](std::size_t i) const { return Begin[i]; }

  T *begin() { return Begin; }
  T *end() { return End; }
  const T *begin() const { return Begin; }
  const T *end() const { return End; }
  T *Data() { return Begin; }
  const T *Data() const { return Begin; }

  void Reserve(std::size_t n) {
    if (Capacity() >= n) return;
    T *fresh = new (std::nothrow) T[n];
    if (!fresh) return;
    std::size_t size = Size();
    for (std::size_t i = 0; i < size; ++i)
      fresh[i] = std::move(Begin[i]);
    delete[] Begin;
    Begin = fresh;
    End = fresh + size;
    Limit = fresh + n;
  }

  // Returns the position of the inserted element (null when growth failed).
  T *Insert(T *pos, const T &value) {
    if (End == Limit) {
      std::size_t at = static_cast<std::size_t>(pos - Begin);
      T copy = value; // value may live inside the storage about to move
      Reserve(Capacity() + Step);
      if (End == Limit) return nullptr;
      pos = Begin + at;
      return InsertRoom(pos, copy);
    }
    return InsertRoom(pos, value);
  }
  // The same with the value moved in; when growth fails it stays with the
  // caller.
  T *Insert(T *pos, T &&value) {
    T moved = std::move(value); // value may live inside the storage about to move
    if (End == Limit) {
      std::size_t at = static_cast<std::size_t>(pos - Begin);
      Reserve(Capacity() + Step);
      if (End == Limit) {
        value = std::move(moved);
        return nullptr;
      }
      pos = Begin + at;
    }
    return InsertRoom(pos, std::move(moved));
  }
  T *PushBack(const T &value) { return Insert(End, value); }
  T *PushBack(T &&value) { return Insert(End, std::move(value)); }

  // Assigns [first, last) to the range starting at dest; safe for overlaps.
  T *MoveRange(T *first, T *last, T *dest) {
    std::ptrdiff_t n = last - first;
    if (dest < first) {
      for (std::ptrdiff_t i = 0; i < n; ++i)
        dest[i] = std::move(first[i]);
    } else {
      for (std::ptrdiff_t i = n; i-- > 0;)
        dest[i] = std::move(first[i]);
    }
    return dest + n;
  }

  // The last element stays constructed in the spare capacity.
  T *Erase(T *pos) {
    MoveRange(pos + 1, End, pos);
    --End;
    return pos;
  }
  void PopBack() { --End; }
  // Keeps the storage.
  void Clear() { End = Begin; }
  // Releases the storage as well.
  void Free() {
    delete[] Begin;
    Begin = End = Limit = nullptr;
  }

  void Assign(const array &o) {
    End = Begin;
    Reserve(o.Size());
    for (const T &v : o)
      PushBack(v);
  }

private:
  template <typename V> T *InsertRoom(T *pos, V &&value) {
    for (T *p = End; p > pos; --p)
      *p = std::move(*(p - 1));
    *pos = std::forward<V>(value);
    ++End;
    return pos;
  }

  T *Begin = nullptr;
  T *End = nullptr;
  T *Limit = nullptr;
};

// Arrays of world-object pointers, refilled by spatial queries every step.
template <typename T> using object_array = array<T *, 32>;
