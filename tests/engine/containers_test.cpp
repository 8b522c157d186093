/*
 * Pins down how array, object_array, list and clone_list store, move and release their elements.
 * Instances are counted in the static members of counted and shape, which a test sets to 0 before
 * it makes a container. An inner block then destroys the containers, and the count must be 0
 * again: a higher one means a leak, a negative one a double destruction. An array keeps
 * constructed spare elements up to its capacity, a list constructs one per element, and a
 * clone_list owns objects it made through Clone.
 */
#include "engine/containers/array.h"
#include "engine/containers/clone_list.h"
#include "engine/containers/list.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

// Counts constructions and destructions of every live instance.
struct counted {
  static inline int Alive = 0;
  static inline int Assignments = 0;
  int Value = 0;
  counted() { ++Alive; }
  counted(int v) : Value(v) { ++Alive; }
  // Declaring this copy constructor suppresses the implicit move, so an element that is moved is
  // copied and counted here.
  counted(const counted &o) : Value(o.Value) { ++Alive; }
  // Assignment leaves Alive alone, since both objects exist already. Filling a constructed spare
  // element of an array therefore does not change the count.
  counted &operator=(const counted &o) {
    Value = o.Value;
    ++Assignments;
    return *this;
  }
  ~counted() { --Alive; }
};

TEST(Array, GrowsByItsStepAndNeverShrinks) {
  array<int> a;
  EXPECT_EQ(a.Capacity(), 0u);
  for (int i = 0; i < 10; ++i)
    a.PushBack(i);
  EXPECT_EQ(a.Capacity(), 10u);
  a.PushBack(10); // the eleventh element
  EXPECT_EQ(a.Capacity(), 20u);
  a.Clear();
  EXPECT_EQ(a.Capacity(), 20u);
  a.Reserve(5); // smaller than the capacity: nothing happens
  EXPECT_EQ(a.Capacity(), 20u);

  // The 33 pointers end in a capacity of 64, so this container does not grow in the steps of 10
  // seen above.
  object_array<int> objects;
  for (int i = 0; i < 33; ++i)
    objects.PushBack(nullptr);
  EXPECT_EQ(objects.Capacity(), 64u);
}

TEST(Array, InsertAndEraseKeepOrder) {
  array<int> a;
  for (int i : {1, 2, 4, 5})
    a.PushBack(i);
  // The new element goes in front of the position, so 3 lands before 4. begin() is asked for again
  // in each call, because an insertion may move the storage.
  a.Insert(a.begin() + 2, 3);
  a.Insert(a.begin(), 0);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  a.Erase(a.begin() + 1);
  a.Erase(a.end() - 1);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 2, 3, 4}));
}

TEST(Array, InsertingAnElementOfItselfWhileGrowing) {
  array<std::string> a;
  // Ten strings fill the first step of capacity exactly, so the next PushBack has to grow while
  // its argument still refers to the old storage.
  for (int i = 0; i < 10; ++i)
    a.PushBack("s" + std::to_string(i));
  a.PushBack(a[3]); // the source lives in the storage that moves
  EXPECT_EQ(a[10], "s3");
}

TEST(Array, MoveRangeHandlesOverlapBothWays) {
  array<int> a;
  for (int i = 0; i < 6; ++i)
    a.PushBack(i);
  // The elements 1, 2, 3 move one place up over themselves, so copying must begin at the back, or
  // 1 would be written over 2 before 2 was read.
  a.MoveRange(a.begin() + 1, a.begin() + 4, a.begin() + 2); // up
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 1, 2, 3, 5}));
  // Moving 1, 2, 3, 5 down needs the opposite direction. The result is the end of the destination,
  // and the array's size stays 6.
  int *end = a.MoveRange(a.begin() + 2, a.begin() + 6, a.begin()); // down
  EXPECT_EQ(end, a.begin() + 4);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 5, 3, 5}));
}

TEST(Array, StorageHoldsConstructedSparesAndIsFreedOnce) {
  counted::Alive = 0;
  {
    array<counted> a;
    a.PushBack(counted(1));
    EXPECT_EQ(counted::Alive, 10); // one step of constructed elements
    array<counted> b;
    for (int i = 0; i < 12; ++i)
      b.PushBack(counted(i));
    // There are 10 elements in a and 20 in b, whose twelve values need a second step. The
    // temporaries passed to PushBack are gone by now.
    EXPECT_EQ(counted::Alive, 30);
    array<counted> empty;
    b = empty; // assigning an empty array keeps the capacity
    EXPECT_EQ(b.Size(), 0u);
    EXPECT_EQ(b.Capacity(), 20u);
    b = a;
    EXPECT_EQ(b.Size(), 1u);
    EXPECT_EQ(b[0].Value, 1);
  }
  EXPECT_EQ(counted::Alive, 0);
}

TEST(Array, ElementsThatOwnArraysAreCopiedByAssignment) {
  array<array<int>> rows;
  array<int> row;
  row.PushBack(7);
  for (int i = 0; i < 11; ++i)
    rows.PushBack(row); // growth reassigns the inner arrays
  // Changing the source afterwards must not reach the stored copies, so rows[10] still has one
  // element and two rows never share storage.
  row.PushBack(8);
  EXPECT_EQ(rows[10].Size(), 1u);
  EXPECT_NE(rows[0].begin(), rows[1].begin());
}

// Elements that own what they point to move through growth, insertion and
// erasure without being lost or freed twice.
TEST(Array, ElementsThatCanOnlyMoveAreKept) {
  array<std::unique_ptr<int>> a;
  for (int i = 0; i < 25; ++i)
    ASSERT_NE(a.PushBack(std::make_unique<int>(i)), nullptr);
  // The source at index 24 is itself shifted up by this insertion. The order becomes 0, 24, 1 to
  // 23 and an empty pointer, and the two erasures then leave 24, 1 to 23.
  a.Insert(a.begin() + 1, std::move(a[24])); // from the storage that shifts
  a.Erase(a.end() - 1);                      // the emptied one
  a.Erase(a.begin());
  std::vector<int> values;
  // An element whose pointer was lost on the way shows as -1 instead of being dereferenced.
  for (const std::unique_ptr<int> &p : a)
    values.push_back(p ? *p : -1);
  std::vector<int> want = {24};
  for (int i = 1; i < 24; ++i)
    want.push_back(i);
  EXPECT_EQ(values, want);
}

TEST(List, InsertEraseAndCount) {
  counted::Alive = 0;
  {
    list<counted> l;
    EXPECT_EQ(l.Begin(), l.End());
    l.PushBack(counted(1));
    l.PushBack(counted(3));
    auto second = l.Begin();
    ++second;
    l.Insert(second, counted(2));
    std::vector<int> seen;
    for (auto &c : l)
      seen.push_back(c.Value);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(counted::Alive, 3);
    auto last = l.End();
    --last;
    EXPECT_EQ(last->Value, 3);
    EXPECT_EQ(l.Erase(l.Begin(), l.Begin()), l.Begin()); // empty range
    EXPECT_EQ(l.Size(), 3u);
    l.Erase(l.Begin());
    EXPECT_EQ(counted::Alive, 2);
    l.Clear();
    EXPECT_EQ(l.Size(), 0u);
    EXPECT_EQ(l.Begin(), l.End());
    // The list must be usable after Clear, and this element is left for the destructor to release.
    l.PushBack(counted(9));
  }
  EXPECT_EQ(counted::Alive, 0); // destruction clears
}

// Clone and the destructor are virtual because the list knows its elements only as shape. A
// derived class that did not override Clone would be copied as a plain shape and lose its Kind.
struct shape : clone_link {
  static inline int Alive = 0;
  int Id;
  explicit shape(int id) : Id(id) { ++Alive; }
  shape(const shape &o) : clone_link(o), Id(o.Id) { ++Alive; }
  virtual ~shape() { --Alive; }
  virtual shape *Clone() const { return new shape(*this); }
  virtual int Kind() const { return 1; }
};

struct square : shape {
  using shape::shape;
  shape *Clone() const override { return new square(*this); }
  int Kind() const override { return 2; }
};

TEST(CloneList, InsertStoresAClonePerInsertionAndEraseDeletesIt) {
  shape::Alive = 0;
  {
    clone_list<shape> l;
    square proto(5);
    l.PushBack(proto);
    l.PushBack(proto);
    // The prototype and two clones are alive, since inserting the same object twice makes two
    // separate elements.
    EXPECT_EQ(shape::Alive, 3);
    auto a = l.Begin();
    auto b = a;
    ++b;
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_NE(a.Get(), &proto);
    EXPECT_EQ(a->Kind(), 2); // the clone keeps its class
    // Erasing ends the use of a but must leave b valid, as b is then the first element.
    l.Erase(a);
    EXPECT_EQ(shape::Alive, 2);
    EXPECT_EQ(l.Begin(), b);
    EXPECT_EQ(l.Size(), 1u);
    // Following Next from the last element arrives at the end.
    auto last = l.End();
    --last;
    EXPECT_EQ(last, b);
    ++last;
    EXPECT_EQ(last, l.End());

    clone_list<shape> copy;
    copy.PushBack(shape(1));
    copy = l; // clears, then clones each element
    EXPECT_EQ(copy.Size(), 1u);
    EXPECT_EQ(copy.Begin()->Kind(), 2);
    EXPECT_NE(copy.Begin().Get(), l.Begin().Get());
    // The prototype, the one element of l and its clone in copy remain. The shape that copy held
    // before the assignment has been deleted.
    EXPECT_EQ(shape::Alive, 3);
  }
  EXPECT_EQ(shape::Alive, 0);
}

// Swapping hands the elements over without a copy, whichever side is empty.
TEST(CloneList, SwapExchangesTheElementsInPlace) {
  shape::Alive = 0;
  {
    clone_list<shape> a, b, empty;
    a.PushBack(shape(1));
    a.PushBack(square(2));
    b.PushBack(shape(3));
    shape *first = a.Begin().Get();
    a.Swap(b);
    // Three elements exist before and after the swap, so none was cloned, and the first one keeps
    // its address.
    EXPECT_EQ(shape::Alive, 3);
    ASSERT_EQ(b.Size(), 2u);
    EXPECT_EQ(b.Begin().Get(), first);
    std::vector<int> ids;
    for (shape &s : b)
      ids.push_back(s.Id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    // Stepping back from the end shows that the end of b was tied to the elements it received.
    auto last = b.End();
    --last;
    EXPECT_EQ(last->Kind(), 2);
    ASSERT_EQ(a.Size(), 1u);
    EXPECT_EQ(a.Begin()->Id, 3);
    a.Swap(empty);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.Begin(), a.End());
    EXPECT_EQ(empty.Size(), 1u);
    empty.Swap(a);
    EXPECT_EQ(a.Size(), 1u);
    EXPECT_EQ(empty.Begin(), empty.End());
    // Adding an element after the swaps shows that the list can still be extended once it has been
    // empty and filled again.
    a.PushBack(shape(4));
    EXPECT_EQ(a.Size(), 2u);
  }
  EXPECT_EQ(shape::Alive, 0);
}

} // namespace
