/*
 * Maps a door point to a path cell and checks it for movers.
 */
#include "world/buildings/door_cell.h"

#include "world/world.h"

bool IsDoorCellFree(world &w, fixed x, fixed y) {
  if (!w.PathFinder) return false;
  int cx = x.ToInt(), cy = y.ToInt();
  w.PointToCell(&cx, &cy);
  return !w.PathFinder->IsCellOccupied(cx, cy);
}
