#include "world/buildings/door_cell.h"

#include "path/path_finder.h"
#include "world/world.h"

bool IsDoorCellFree(world &w, fixed x, fixed y) {
  if (!w.PathFinder) return false;
  int cx = x.ToInt(), cy = y.ToInt();
  w.PointToCell(&cx, &cy);
  return !w.PathFinder->IsCellOccupied(cx, cy);
}

bool IsDoorUnderFootprint(world &w, const path_mover *footprint, fixed x, fixed y) {
  if (!w.PathFinder || !footprint) return false;
  int cx = x.ToInt(), cy = y.ToInt();
  w.PointToCell(&cx, &cy);
  return cx >= footprint->X && cx < footprint->X + footprint->Width && cy >= footprint->Y &&
         cy < footprint->Y + footprint->Height;
}

bool FindDoorCellOutside(world &w, const path_mover &footprint, fixed x, fixed y, point2d *at) {
  path_finder *paths = w.PathFinder.get();
  if (!paths || !at) return false;
  const int x0 = footprint.X - DOOR_SearchReach, y0 = footprint.Y - DOOR_SearchReach;
  const int x1 = footprint.X + footprint.Width + DOOR_SearchReach;
  const int y1 = footprint.Y + footprint.Height + DOOR_SearchReach;
  const box3d &b = w.Bounds;
  // Distances in 1/16 px from the door point to each cell's centre.
  const int64_t px = (int64_t(x.Raw) - b.x0.Raw) / 16, py = (int64_t(y.Raw) - b.y0.Raw) / 16;
  int64_t best = -1;
  int bestX = 0, bestY = 0;
  for (int cy = y0; cy < y1; ++cy)
    for (int cx = x0; cx < x1; ++cx) {
      if (cx >= footprint.X && cx < footprint.X + footprint.Width && cy >= footprint.Y &&
          cy < footprint.Y + footprint.Height)
        continue;
      if (!paths->IsAreaFree(cx, cy, 1, 1, -1)) continue;
      const int64_t dx = int64_t(cx) * 256 + 128 - px, dy = int64_t(cy) * 256 + 128 - py;
      const int64_t d = dx * dx + dy * dy;
      if (best >= 0 && d >= best) continue;
      best = d;
      bestX = cx;
      bestY = cy;
    }
  if (best < 0) return false;
  *at = point2d(b.x0 + fixed::FromRaw(bestX * 4096), b.y0 + fixed::FromRaw(bestY * 4096));
  return true;
}
