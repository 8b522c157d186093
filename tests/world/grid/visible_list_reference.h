#pragma once
// The visible list built the plain way, as the reference of the grid's
// BuildVisibleList in the tests and the benchmark.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/world/grid/grid_fixtures.h"
#include "world/grid/spatial_grid.h"
#include "world/objects/world_object.h"

namespace grid_testing {

// The drawing order as the rules give it, step by step: layer 0 scanned
// row by row, a re-met object taken out of the list and appended again;
// then each object of layer 1 not listed yet inserted before the first
// entry after layer 0's that it stands before.
inline std::vector<world_object *> PlainVisibleList(const spatial_grid &g, box3d view) {
  view = ClampedBox(view, g.GetBox());
  const grid_cell lo = g.CellOf(view.x0, view.y0, view.z0);
  const grid_cell hi = g.CellOf(view.x1 - fixed::FromRaw(256), view.y1 - fixed::FromRaw(256), view.z1);
  std::vector<world_object *> out;
  std::vector<world_object *> marked;
  auto mark = [&](world_object *o) {
    o->Flags |= OF_Queried;
    marked.push_back(o);
  };
  for (int32_t y = lo.Y; y <= hi.Y; ++y)
    for (int32_t x = lo.X; x <= hi.X; ++x)
      for (world_object *o : CellObjects(g, x, y, 0)) {
        if (o->Flags & OF_Queried) out.erase(std::find(out.rbegin(), out.rend(), o).base() - 1);
        mark(o);
        out.push_back(o);
      }
  const std::size_t m = out.size();
  for (int32_t y = lo.Y; y <= hi.Y; ++y)
    for (int32_t x = lo.X; x <= hi.X; ++x)
      for (world_object *o : CellObjects(g, x, y, 1)) {
        if (o->Flags & OF_Queried) continue;
        std::size_t p = m;
        for (; p < out.size(); ++p) {
          const world_object *r = out[p];
          if (o->Z < r->Z) break;
          if (o->Z == r->Z && int64_t(o->X.Raw) < int64_t(r->X.Raw) + r->SizeX.Raw &&
              int64_t(o->Y.Raw) < int64_t(r->Y.Raw) + r->SizeY.Raw &&
              (int64_t(o->X.Raw) + o->SizeX.Raw < int64_t(r->X.Raw) + r->SizeX.Raw ||
               int64_t(o->Y.Raw) + o->SizeY.Raw < int64_t(r->Y.Raw) + r->SizeY.Raw))
            break;
        }
        out.insert(out.begin() + std::ptrdiff_t(p), o);
        mark(o);
      }
  for (world_object *o : marked)
    o->Flags &= ~OF_Queried;
  return out;
}

} // namespace grid_testing
