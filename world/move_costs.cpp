// The two per-cell grids the world derives from the objects standing on the
// map (heights for line of sight, move costs for the path finder) and the
// conversions from world points to their cells.
#include <algorithm>
#include <cstdint>

#include "world/objects/world_object.h"
#include "world/types/ground_type.h"
#include "world/types/object_type.h"
#include "world/world.h"

namespace {

// Raw fixed extent of one 16 px cell.
constexpr int32_t COST_CellRaw = WORLD_CellPixels * 256;

// The cells of a rectangle, counted from a lower corner, from the cell of
// its lower edge up to (not including) the cell of its upper edge, limited
// to 0..count - 1: the cells beyond them would be skipped anyway.
struct cell_span {
  int64_t First, End;
};

cell_span Span(fixed lo, fixed hi, fixed origin, int32_t count) {
  const int64_t first = static_cast<int64_t>((lo - origin).ToInt()) / WORLD_CellPixels;
  const int64_t end = static_cast<int64_t>((hi - origin).ToInt()) / WORLD_CellPixels;
  return {std::max<int64_t>(first, 0), std::min<int64_t>(end, count)};
}

// Visits the cells of the rectangle on a grid of the given size, each with
// the objects whose boxes overlap the cell (over the world's whole height),
// in the order of the spatial grid's query.
template <typename Visit>
void ForEachCellUnder(const world &w, spatial_grid &grid, const rect2d &rect, int width, int height,
                      Visit visit) {
  const cell_span xs = Span(rect.x0, rect.x1, w.Bounds.x0, width);
  const cell_span ys = Span(rect.y0, rect.y1, w.Bounds.y0, height);
  object_array<world_object> found;
  for (int64_t cy = ys.First; cy < ys.End; ++cy)
    for (int64_t cx = xs.First; cx < xs.End; ++cx) {
      const fixed x = w.Bounds.x0 + fixed::FromRaw(static_cast<int32_t>(cx * COST_CellRaw));
      const fixed y = w.Bounds.y0 + fixed::FromRaw(static_cast<int32_t>(cy * COST_CellRaw));
      box3d box(x, y, w.Bounds.z0, x + fixed::FromRaw(COST_CellRaw), y + fixed::FromRaw(COST_CellRaw),
                w.Bounds.z1);
      grid.Query(box, found, 0, 0);
      visit(static_cast<int>(cx), static_cast<int>(cy), found);
    }
}

} // namespace

void world::UpdateHeights(const rect2d &rect) {
  ForEachCellUnder(*this, Grid, rect, Heights.Width(), Heights.Height(),
                   [&](int cx, int cy, const object_array<world_object> &found) {
                     int32_t tallest = 0;
                     for (const world_object *obj : found)
                       tallest = std::max(tallest, obj->SizeZ.Raw / 64 / 256);
                     Heights.Set(cx, cy, static_cast<uint8_t>(tallest));
                   });
}

void world::UpdateMoveCosts(const rect2d &rect) {
  ForEachCellUnder(*this, Grid, rect, PathFinder->Width, PathFinder->Height,
                   [&](int cx, int cy, const object_array<world_object> &found) {
                     PathFinder->GetCell(cx, cy)->Cost = CellCost(found, cx, cy);
                   });
}

int32_t world::CellCost(const object_array<world_object> &objects, int cx, int cy) const {
  int32_t cost = WORLD_Blocked;
  for (const world_object *obj : objects) {
    if ((obj->Flags & OF_Hidden) || !obj->Type) continue;
    const uint32_t flags = obj->Type->Flags;
    switch (Class(flags)) {
    case CLASS_Ground:
      if (Subclass(flags) == 1) {
        if (const auto *ground = dynamic_cast<const ground_type *>(obj->Type))
          cost = ground->GetQuarterCost(cx & 1, cy & 1);
      } else if (Subclass(flags) == 2) {
        cost = PassabilityCost(Surface(flags));
      }
      break;
    case CLASS_Obstacle:
      if (Subclass(flags) == 1 || Subclass(flags) == 2)
        cost = WORLD_Blocked;
      else if (Subclass(flags) == 3)
        cost = 200;
      break;
    case CLASS_Building:
    case CLASS_Ammo:
      cost = WORLD_Blocked;
      break;
    default:
      break;
    }
  }
  return cost;
}

int32_t world::GetMoveCost(fixed x, fixed y) const {
  const int32_t cx = ((x - Bounds.x0).Raw >> 8) / WORLD_CellPixels;
  const int32_t cy = ((y - Bounds.y0).Raw >> 8) / WORLD_CellPixels;
  const path_cell *cell = PathFinder->GetCell(cx, cy);
  return cell ? cell->Cost : WORLD_Blocked;
}

namespace {

// A whole-pixel coordinate to its 16 px cell from the lower bound, limited
// to 0..count - 1.
int ToCell(int v, fixed lower, int count) {
  const int64_t cell = ((static_cast<int64_t>(v) * 256 - lower.Raw) / WORLD_CellPixels) >> 8;
  return static_cast<int>(std::clamp<int64_t>(cell, 0, std::max(count - 1, 0)));
}

} // namespace

void world::PointToCell(int *x, int *y) const {
  *x = ToCell(*x, Bounds.x0, PathFinder->Width);
  *y = ToCell(*y, Bounds.y0, PathFinder->Height);
}

void world::PointToHeightCell(int *x, int *y) const {
  *x = ToCell(*x, Bounds.x0, Heights.Width());
  *y = ToCell(*y, Bounds.y0, Heights.Height());
}
