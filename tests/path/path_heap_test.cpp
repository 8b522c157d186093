#include <gtest/gtest.h>

#include <vector>

#include "path/path_heap.h"

namespace {
struct heap_fixture {
  std::vector<path_node> Nodes = std::vector<path_node>(16);
  path_heap Heap{4};
  heap_fixture() { Heap.Bind(Nodes.data()); }
  int Push(int cell, int f) {
    Nodes[static_cast<size_t>(cell)].F = f;
    return Heap.Push(cell);
  }
  int Pop() {
    int c = Heap.Root();
    EXPECT_EQ(Heap.Remove(c), OPEN_Removed);
    EXPECT_EQ(Nodes[static_cast<size_t>(c)].HeapIndex, 0);
    return c;
  }
};
} // namespace

TEST(PathHeap, PopsSmallestFirstAndKeepsEarlierOfEqualKeys) {
  struct row {
    std::vector<int> Keys; // F of cells 0, 1, 2 ... pushed in that order
    std::vector<int> Order;
  };
  const row rows[] = {
      {{5, 3, 4, 1}, {3, 1, 2, 0}},
      {{7, 7, 7}, {0, 2, 1}},       // root kept; the last item moves up and wins the tie below
      {{1, 5, 5, 9}, {0, 1, 2, 3}}, // a right child equal to the left is not taken
      {{4, 8, 6, 8}, {0, 2, 3, 1}}, // a strictly smaller right child is
  };
  for (const row &r : rows) {
    heap_fixture h;
    for (size_t i = 0; i < r.Keys.size(); ++i)
      ASSERT_EQ(h.Push(static_cast<int>(i), r.Keys[i]), OPEN_Stored);
    std::vector<int> order;
    while (h.Heap.Count > 0)
      order.push_back(h.Pop());
    EXPECT_EQ(order, r.Order);
  }
}

TEST(PathHeap, RefusesWhenFullAndWhenRemovingACellNotHeld) {
  heap_fixture h;
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(h.Push(i, 10 - i), OPEN_Stored);
  EXPECT_EQ(h.Push(4, 0), OPEN_Full);
  EXPECT_EQ(h.Heap.Count, 4);
  EXPECT_EQ(h.Heap.Remove(4), OPEN_NotHeld);
  EXPECT_EQ(h.Pop(), 3);
  EXPECT_EQ(h.Heap.Remove(3), OPEN_NotHeld); // already out
  h.Heap.Clear();
  EXPECT_EQ(h.Heap.Count, 0);
  EXPECT_EQ(h.Heap.Remove(0), OPEN_NotHeld); // stale index after emptying
}

TEST(PathHeap, LoweredKeySiftsUp) {
  heap_fixture h;
  h.Push(0, 10);
  h.Push(1, 20);
  h.Push(2, 30);
  path_node &n = h.Nodes[2];
  n.F = 5;
  h.Heap.SetKey(n.HeapIndex, 5);
  h.Heap.SiftUp(n.HeapIndex);
  EXPECT_EQ(h.Heap.Root(), 2);
  EXPECT_EQ(n.HeapIndex, 1);
}
