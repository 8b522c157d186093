#include "path/path_heap.h"

#include <new>

path_heap::path_heap(int capacity) : Capacity(capacity < 0 ? 0 : capacity) {
  Items.reset(new (std::nothrow) item[static_cast<unsigned>(Capacity) + 1]);
  if (!Items) {
    Error = true;
    Capacity = 0;
    return;
  }
  Items[0] = {-1, -1};
}

int path_heap::Push(int cell) {
  if (Count >= Capacity) return OPEN_Full;
  ++Count;
  Place(Count, {Nodes[cell].F, cell});
  SiftUp(Count);
  return OPEN_Stored;
}

int path_heap::Remove(int cell) {
  int index = Nodes[cell].HeapIndex;
  if (index < 1 || index > Count || Items[index].Cell != cell) return OPEN_NotHeld;
  Place(index, Items[Count]);
  --Count;
  SiftDown(index);
  Nodes[cell].HeapIndex = 0;
  return OPEN_Removed;
}

// The sentinel's key (-1) lies below every key a search makes, so the climb
// ends at the root at the latest.
void path_heap::SiftUp(int index) {
  item it = Items[index];
  while (index > 1) {
    int parent = index >> 1;
    if (it.F >= Items[parent].F) break;
    Place(index, Items[parent]);
    index = parent;
  }
  Place(index, it);
}

void path_heap::SiftDown(int index) {
  if (index < 1) return;
  item it = Items[index];
  for (;;) {
    int child = index << 1;
    if (child > Count) break;
    if (child + 1 <= Count && Items[child + 1].F < Items[child].F) ++child;
    if (Items[child].F >= it.F) break;
    Place(index, Items[child]);
    index = child;
  }
  if (index <= Count) Place(index, it);
}
