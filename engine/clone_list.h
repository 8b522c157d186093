#pragma once
// An intrusive circular list of owned polymorphic objects. Every class of a
// family that lives in such a list derives from clone_link (its links come
// right after the virtual-table pointer) and has a virtual Clone() and a
// virtual destructor. Insertion stores a clone of what it is given, removal
// deletes. The list holds a real sentinel link, so following Next from the
// last element arrives at End().
#include "engine/ring_links.h"

#include <cstddef>

struct clone_link {
  clone_link *Prev = nullptr;
  clone_link *Next = nullptr;

  clone_link() = default;
  // Copying an element never copies its place in a list.
  clone_link(const clone_link &) {}
  clone_link &operator=(const clone_link &) { return *this; }
};

template <typename T> class clone_list {
public:
  class iterator {
  public:
    iterator() = default;
    explicit iterator(clone_link *l) : At(l) {}
    T &operator*() const { return *static_cast<T *>(At); }
    T *operator->() const { return static_cast<T *>(At); }
    T *Get() const { return static_cast<T *>(At); }
    iterator &operator++() {
      At = At->Next;
      return *this;
    }
    iterator &operator--() {
      At = At->Prev;
      return *this;
    }
    bool operator==(const iterator &o) const { return At == o.At; }
    clone_link *Link() const { return At; }

  private:
    clone_link *At = nullptr;
  };

  clone_list() { Sentinel.Prev = Sentinel.Next = &Sentinel; }
  clone_list(const clone_list &o) : clone_list() { *this = o; }
  clone_list &operator=(const clone_list &o) {
    if (this == &o) return *this;
    Clear();
    for (iterator i = o.Begin(); i != o.End(); ++i)
      PushBack(*i);
    return *this;
  }
  ~clone_list() { Clear(); }

  iterator Begin() const { return iterator(Sentinel.Next); }
  iterator End() const { return iterator(const_cast<clone_link *>(&Sentinel)); }
  iterator begin() const { return Begin(); }
  iterator end() const { return End(); }
  std::size_t Size() const { return Count; }
  bool Empty() const { return Count == 0; }

  // Links a clone of item before pos; the caller keeps item. Answers End()
  // when the clone could not be made.
  iterator Insert(iterator pos, const T &item) {
    T *obj = item.Clone();
    if (!obj) return End();
    clone_link *l = obj;
    LinkBefore(l, pos.Link());
    ++Count;
    return iterator(l);
  }
  iterator PushBack(const T &item) { return Insert(End(), item); }

  iterator Erase(iterator first, iterator last) {
    clone_link *l = first.Link();
    while (l != last.Link()) {
      clone_link *next = Unlink(l);
      delete static_cast<T *>(l);
      --Count;
      l = next;
    }
    return last;
  }
  iterator Erase(iterator pos) {
    iterator next = pos;
    ++next;
    return Erase(pos, next);
  }
  void Clear() { Erase(Begin(), End()); }

private:
  clone_link Sentinel;
  std::size_t Count = 0;
};
