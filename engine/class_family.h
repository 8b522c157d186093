#pragma once
// The kit of the class families (world objects, object types, animation
// records, orders, behaviours): every class of a family answers a kind code,
// makes a copy of itself and can be asked for by a checked downcast; every
// family makes its classes from kind codes through one table.
//
// A family's root declares the virtual GetKind and Clone and keeps its copy
// constructor protected (no slicing copies); each class below it derives
// through family_kind, which answers the kind and clones by the class's
// copy constructor. The copy constructors stay the compiler's: a member
// whose copy must differ from a plain copy says so by its own type
// (not_copied, clone_ptr, or a class of its own).
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// A new T, null without memory.
template <typename T, typename... Args> std::unique_ptr<T> MakeNothrow(Args &&...args) {
  return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// What a class of a family answers for itself: its kind code and a copy of
// itself (null without memory). HoldsKind tells the checked downcast which
// kinds objects of the class answer; a class that others derive from
// widens it to their kinds.
template <typename Self, int32_t Kind, typename Base> class family_kind : public Base {
public:
  using Base::Base;
  using clone_type = decltype(std::declval<const Base &>().Clone());

  static constexpr int32_t ClassKind = Kind;
  static bool HoldsKind(int32_t kind) { return kind == Kind; }

  int32_t GetKind() const override { return Kind; }
  clone_type Clone() const override {
    return clone_type(MakeNothrow<Self>(static_cast<const Self &>(*this)));
  }
};

// The object as a T: null when it is null, answers a kind that T does not
// hold, or is not of T's class after all (a stand-in answering another
// class's kind).
template <typename T, typename From>
auto As(From *p) -> std::conditional_t<std::is_const_v<From>, const T, T> * {
  using to = std::conditional_t<std::is_const_v<From>, const T, T>;
  return p && T::HoldsKind(p->GetKind()) ? dynamic_cast<to *>(p) : nullptr;
}

// One line of a family's table: objects of kind Kind are made as T.
template <int32_t Kind, typename T> struct made_as {
  static constexpr int32_t Code = Kind;
  using type = T;
};

// A family's table of kinds: Make gives a new, unread object of the class
// the first line of the kind names; null for a kind of no line and without
// memory.
template <typename Root, typename... Lines> struct kind_table {
  static std::unique_ptr<Root> Make(int32_t kind) {
    std::unique_ptr<Root> made;
    (void)((kind == Lines::Code && (made = MakeNothrow<typename Lines::type>(), true)) || ...);
    return made;
  }
};

// A member that a copy of its holder does not take: the copy holds Default
// (a handle of a resource the original alone owns, a cursor into the
// original's work). Reads and assigns as the value it holds.
template <typename T, T Default = T{}> class not_copied {
public:
  not_copied() = default;
  not_copied(T value) : Value(value) {}
  not_copied(const not_copied &) {}
  // Assigning one holder's member to another's would copy nothing: say
  // which value is meant.
  not_copied &operator=(const not_copied &) = delete;
  not_copied &operator=(T value) {
    Value = value;
    return *this;
  }

  operator T &() { return Value; }
  operator const T &() const { return Value; }
  T operator->() const requires std::is_pointer_v<T> { return Value; }

private:
  T Value = Default;
};

// An owner of one object of a family that copies deeply: a copy holds the
// object's Clone (null when the clone cannot be made).
template <typename T> class clone_ptr {
public:
  clone_ptr() = default;
  clone_ptr(std::unique_ptr<T> p) : Ptr(std::move(p)) {}
  clone_ptr(std::nullptr_t) {}
  clone_ptr(const clone_ptr &o) : Ptr(o.Ptr ? o.Ptr->Clone() : nullptr) {}
  clone_ptr(clone_ptr &&) noexcept = default;
  clone_ptr &operator=(const clone_ptr &o) {
    if (this != &o) Ptr = o.Ptr ? o.Ptr->Clone() : nullptr;
    return *this;
  }
  clone_ptr &operator=(clone_ptr &&) noexcept = default;
  clone_ptr &operator=(std::unique_ptr<T> p) {
    Ptr = std::move(p);
    return *this;
  }

  T *get() const { return Ptr.get(); }
  T *operator->() const { return Ptr.get(); }
  T &operator*() const { return *Ptr; }
  explicit operator bool() const { return Ptr != nullptr; }
  bool operator==(std::nullptr_t) const { return Ptr == nullptr; }
  void reset() { Ptr.reset(); }

private:
  std::unique_ptr<T> Ptr;
};
