#pragma once
// A circular doubly linked list of values; the list object holds the
// sentinel node, so an empty list links to itself. The list owns its values.
#include "engine/containers/ring_links.h"

#include <new>

template <typename T> struct list_link {
  list_link *Prev = nullptr;
  list_link *Next = nullptr;
};

template <typename T> struct list_node : list_link<T> {
  T Value;
  explicit list_node(const T &v) : Value(v) {}
  static T *ValueOf(list_link<T> *l) { return &static_cast<list_node *>(l)->Value; }
};

template <typename T> class list : public ring<list_link<T>, T, &list_node<T>::ValueOf> {
  using base = ring<list_link<T>, T, &list_node<T>::ValueOf>;

public:
  using iterator = typename base::iterator;
  using base::Begin;
  using base::End;

  list() = default;
  list(const list &o) : list() {
    for (const T &v : o)
      PushBack(v);
  }
  list &operator=(const list &o) {
    if (this != &o) {
      Clear();
      for (const T &v : o)
        PushBack(v);
    }
    return *this;
  }
  ~list() { Clear(); }

  // Links a copy of value before pos; End() when the heap is exhausted.
  iterator Insert(iterator pos, const T &value) {
    auto *n = new (std::nothrow) list_node<T>(value);
    if (!n) return End();
    return this->LinkAt(pos, n);
  }
  iterator PushBack(const T &value) { return Insert(End(), value); }

  iterator Erase(iterator first, iterator last) {
    return this->UnlinkRange(first, last, [](list_link<T> *l) { delete static_cast<list_node<T> *>(l); });
  }
  iterator Erase(iterator pos) {
    iterator next = pos;
    ++next;
    return Erase(pos, next);
  }
  void Clear() { Erase(Begin(), End()); }
};
