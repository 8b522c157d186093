/*
 * Keeps values in separately allocated nodes chained into a ring through Head, so linking at
 * either end needs no special case. Additions go through Insert and removals through the range
 * Erase, the two places that keep Count in step with the nodes. An iterator is a bare link pointer
 * and stays usable until its own node is erased.
 */
#pragma once
// A circular doubly linked list of values; the list object itself is the
// sentinel node, so an empty list links to itself. The list owns its values.
#include "engine/ring_links.h"

#include <cstddef>
#include <new>
#include <utility>

template <typename T> class list {
  struct link {
    link *Prev;
    link *Next;
  };
  // The sentinel is a plain link without a Value, so T needs no default constructor.
  struct node : link {
    T Value;
    explicit node(const T &v) : link{nullptr, nullptr}, Value(v) {}
  };

public:
  class iterator {
  public:
    iterator() = default;
    explicit iterator(link *l) : At(l) {}
    // Must not be used on End(): the cast would treat the sentinel as a node.
    T &operator*() const { return static_cast<node *>(At)->Value; }
    T *operator->() const { return &static_cast<node *>(At)->Value; }
    iterator &operator++() {
      At = At->Next;
      return *this;
    }
    iterator &operator--() {
      At = At->Prev;
      return *this;
    }
    bool operator==(const iterator &o) const { return At == o.At; }
    link *Link() const { return At; }

  private:
    link *At = nullptr;
  };

  list() { Head.Prev = Head.Next = &Head; }
  // Delegating to list() first makes Head link to itself, which PushBack needs.
  list(const list &o) : list() {
    for (const T &v : o)
      PushBack(v);
  }
  list &operator=(const list &o) {
    // Without this test, self-assignment would clear the source before copying it.
    if (this != &o) {
      Clear();
      for (const T &v : o)
        PushBack(v);
    }
    return *this;
  }
  ~list() { Clear(); }

  iterator Begin() const { return iterator(Head.Next); }
  iterator End() const { return iterator(const_cast<link *>(&Head)); }
  iterator begin() const { return Begin(); }
  iterator end() const { return End(); }
  std::size_t Size() const { return Count; }
  bool Empty() const { return Count == 0; }

  // Links a copy of value before pos; End() when the heap is exhausted.
  iterator Insert(iterator pos, const T &value) {
    node *n = new (std::nothrow) node(value);
    if (!n) return End();
    LinkBefore<link>(n, pos.Link());
    ++Count;
    return iterator(n);
  }
  iterator PushBack(const T &value) { return Insert(End(), value); }

  iterator Erase(iterator first, iterator last) {
    link *l = first.Link();
    // last must be reachable from first by Next; equal iterators erase nothing. The successor is
    // taken before the node is deleted.
    while (l != last.Link()) {
      link *next = Unlink(l);
      delete static_cast<node *>(l);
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
  link Head;
  std::size_t Count = 0;
};
