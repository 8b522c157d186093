#pragma once
// An intrusive circular list of owned polymorphic objects. Every class of a
// family that lives in such a list derives from clone_link (its links come
// right after the virtual-table pointer) and has a virtual Clone() and a
// virtual destructor. Insertion stores a clone of what it is given, removal
// deletes. The list holds a real sentinel link, so following Next from the
// last element arrives at End().
#include "engine/containers/ring_links.h"

#include <memory>
#include <new>

struct clone_link {
  clone_link *Prev = nullptr;
  clone_link *Next = nullptr;

  clone_link() = default;
  // Copying an element never copies its place in a list.
  clone_link(const clone_link &) {}
  clone_link &operator=(const clone_link &) { return *this; }
};

template <typename T> struct clone_element {
  static T *Of(clone_link *l) { return static_cast<T *>(l); }
  // The list takes over the clone, whether Clone hands it out owned or not.
  static T *Take(T *clone) { return clone; }
  static T *Take(std::unique_ptr<T> clone) { return clone.release(); }
};

template <typename T> class clone_list : public ring<clone_link, T, &clone_element<T>::Of> {
  using base = ring<clone_link, T, &clone_element<T>::Of>;

public:
  using iterator = typename base::iterator;
  using base::Begin;
  using base::End;

  clone_list() = default;
  clone_list(const clone_list &o) : clone_list() { *this = o; }
  clone_list &operator=(const clone_list &o) {
    if (this == &o) return *this;
    Clear();
    for (iterator i = o.Begin(); i != o.End(); ++i)
      PushBack(*i);
    return *this;
  }
  ~clone_list() { Clear(); }

  // Links a clone of item before pos; the caller keeps item. Answers End()
  // when the clone could not be made.
  iterator Insert(iterator pos, const T &item) {
    T *obj = clone_element<T>::Take(item.Clone());
    if (!obj) return End();
    return this->LinkAt(pos, obj);
  }
  iterator PushBack(const T &item) { return Insert(End(), item); }

  iterator Erase(iterator first, iterator last) {
    return this->UnlinkRange(first, last, [](clone_link *l) { delete static_cast<T *>(l); });
  }
  iterator Erase(iterator pos) {
    iterator next = pos;
    ++next;
    return Erase(pos, next);
  }
  void Clear() { Erase(Begin(), End()); }
};
