#pragma once
// What the circular doubly linked lists (list, clone_list) share: a
// sentinel link that an empty list links to itself, the element count, an
// iterator that walks the links, and linking and unlinking. L is a type
// with Prev and Next pointers; Element is what the iterator reaches, found
// from a link by Reach.
#include <cstddef>
#include <utility>

template <typename L> inline void LinkBefore(L *node, L *at) {
  node->Prev = at->Prev;
  node->Next = at;
  at->Prev->Next = node;
  at->Prev = node;
}

// Takes the node out of its list; answers the node that followed it.
template <typename L> inline L *Unlink(L *node) {
  L *next = node->Next;
  node->Prev->Next = next;
  next->Prev = node->Prev;
  return next;
}

template <typename L, typename Element, Element *(*Reach)(L *)> class ring_iterator {
public:
  ring_iterator() = default;
  explicit ring_iterator(L *l) : At(l) {}
  Element &operator*() const { return *Reach(At); }
  Element *operator->() const { return Reach(At); }
  Element *Get() const { return Reach(At); }
  ring_iterator &operator++() {
    At = At->Next;
    return *this;
  }
  ring_iterator &operator--() {
    At = At->Prev;
    return *this;
  }
  bool operator==(const ring_iterator &o) const { return At == o.At; }
  L *Link() const { return At; }

private:
  L *At = nullptr;
};

template <typename L, typename Element, Element *(*Reach)(L *)> class ring {
public:
  using iterator = ring_iterator<L, Element, Reach>;

  ring() { Sentinel.Prev = Sentinel.Next = &Sentinel; }
  ring(const ring &) = delete;
  ring &operator=(const ring &) = delete;

  iterator Begin() const { return iterator(Sentinel.Next); }
  iterator End() const { return iterator(const_cast<L *>(&Sentinel)); }
  iterator begin() const { return Begin(); }
  iterator end() const { return End(); }
  std::size_t Size() const { return Count; }
  bool Empty() const { return Count == 0; }

  // Exchanges the elements of two lists; no element is copied or moved.
  void Swap(ring &o) {
    // Moves the chain of `from` onto the sentinel `to`.
    auto adopt = [](L &to, L &from) {
      if (from.Next == &from) {
        to.Prev = to.Next = &to;
        return;
      }
      to.Next = from.Next;
      to.Prev = from.Prev;
      to.Next->Prev = &to;
      to.Prev->Next = &to;
    };
    L held;
    held.Prev = held.Next = &held;
    adopt(held, Sentinel);
    adopt(Sentinel, o.Sentinel);
    adopt(o.Sentinel, held);
    std::swap(Count, o.Count);
  }

protected:
  iterator LinkAt(iterator pos, L *node) {
    LinkBefore(node, pos.Link());
    ++Count;
    return iterator(node);
  }
  // Unlinks [first, last) and hands each link to destroy.
  template <typename Destroy> iterator UnlinkRange(iterator first, iterator last, Destroy destroy) {
    L *l = first.Link();
    while (l != last.Link()) {
      L *next = Unlink(l);
      destroy(l);
      --Count;
      l = next;
    }
    return last;
  }

private:
  L Sentinel;
  std::size_t Count = 0;
};
