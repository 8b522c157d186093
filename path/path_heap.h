#pragma once
// The open list of the A* searches: a bounded 1-based binary min-heap of cell
// numbers keyed by the cells' F. Each item keeps a copy of its cell's F so
// that sifting reads only the heap; every held cell knows its item index
// (path_node::HeapIndex, 0 when not held). Between two equal keys the item
// already nearer the root stays in place.
#include "path/path_types.h"

// What Push and Remove answer.
enum : int {
  OPEN_Stored = 1,  // Push: the cell is held
  OPEN_Full = 2,    // Push: refused, the heap is full
  OPEN_Removed = 1, // Remove: the cell is out
  OPEN_NotHeld = 3, // Remove: the cell was not held
};

class path_heap {
public:
  struct item {
    int F;
    int Cell;
  };

  explicit path_heap(int capacity);
  path_heap(const path_heap &) = delete;
  path_heap &operator=(const path_heap &) = delete;

  // The node array the held cell numbers refer to.
  void Bind(path_node *nodes) { Nodes = nodes; }

  // OPEN_Stored, or OPEN_Full.
  int Push(int cell);
  // OPEN_Removed, or OPEN_NotHeld.
  int Remove(int cell);
  void SiftUp(int index);
  void SiftDown(int index);
  // Cells keep their stale HeapIndex; the searches tell them apart by Stamp.
  void Clear() { Count = 0; }
  // The cell with the smallest F (Count must be above 0).
  int Root() const { return Items[1].Cell; }
  // The held cell's key changed.
  void SetKey(int index, int f) { Items[index].F = f; }
  // Rebuilding a saved open list: the cell goes to item index (1 to
  // Capacity) with its node's F; false outside. Count is set apart.
  bool PutAt(int index, int cell) {
    if (index < 1 || index > Capacity) return false;
    Place(index, {Nodes[cell].F, cell});
    return true;
  }
  // The key of item index (1 to Count).
  int KeyAt(int index) const { return Items[index].F; }

  int Capacity = 0;
  int Count = 0;
  bool Error = false; // the storage could not be allocated

private:
  void Place(int index, item it) {
    Items[index] = it;
    Nodes[it.Cell].HeapIndex = index;
  }

  std::unique_ptr<item[]> Items; // Capacity + 1, item 0 is the sentinel with F -1
  path_node *Nodes = nullptr;
};
