#pragma once
// Checks of the spatial grid's standing rules against the objects a test
// filed in it: every cell holds, once each, exactly the filed objects whose
// box (position to position + size - 1 px) covers the cell, with their type
// and their box as they are now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "world/grid/spatial_grid.h"
#include "world/objects/world_object.h"

namespace grid_testing {

// The cells an object's box covers, by the plain rule, inside the grid.
inline bool Covers(const spatial_grid &g, const world_object &o, int32_t cx, int32_t cy, int32_t cz) {
  auto cell = [](int64_t v, fixed origin, int shift) { return (v - origin.Raw) >> shift; };
  const box3d &b = g.GetBox();
  const int64_t lo[3] = {cell(o.X.Raw, b.x0, 15), cell(o.Y.Raw, b.y0, 15), cell(o.Z.Raw, b.z0, 16)};
  const int64_t hi[3] = {cell(int64_t(o.X.Raw) + o.SizeX.Raw - 256, b.x0, 15),
                         cell(int64_t(o.Y.Raw) + o.SizeY.Raw - 256, b.y0, 15),
                         cell(int64_t(o.Z.Raw) + o.SizeZ.Raw - 256, b.z0, 16)};
  const int64_t at[3] = {cx, cy, cz};
  const int32_t count[3] = {g.GetCountX(), g.GetCountY(), g.GetCountZ()};
  for (int a = 0; a < 3; ++a) {
    // In x and y the border cells take what reaches past the grid.
    int64_t l = lo[a], h = hi[a];
    if (a < 2) {
      l = std::max<int64_t>(l, 0);
      h = std::min<int64_t>(h, count[a] - 1);
    }
    if (at[a] < l || at[a] > h) return false;
  }
  return true;
}

inline ::testing::AssertionResult CheckGrid(const spatial_grid &g, const std::vector<world_object *> &filed) {
  for (int32_t z = 0; z < g.GetCountZ(); ++z)
    for (int32_t y = 0; y < g.GetCountY(); ++y)
      for (int32_t x = 0; x < g.GetCountX(); ++x) {
        const grid_cell_list &cell = g.CellEntries(x, y, z);
        for (world_object *o : filed) {
          const auto n =
              std::count_if(cell.begin(), cell.end(), [&](const grid_entry &e) { return e.Object == o; });
          const bool covers = Covers(g, *o, x, y, z);
          if (n != (covers ? 1 : 0))
            return ::testing::AssertionFailure()
                   << "cell (" << x << "," << y << "," << z << ") holds object at (" << o->X.Raw << ","
                   << o->Y.Raw << "," << o->Z.Raw << ") " << n << " times, covered " << covers;
        }
        for (const grid_entry &e : cell) {
          if (std::find(filed.begin(), filed.end(), e.Object) == filed.end())
            return ::testing::AssertionFailure()
                   << "cell (" << x << "," << y << "," << z << ") holds a stray object";
          const world_object &o = *e.Object;
          if (e.Type != o.Type || e.X != o.X.Raw || e.Y != o.Y.Raw || e.Z != o.Z.Raw ||
              e.SizeX != o.SizeX.Raw || e.SizeY != o.SizeY.Raw || e.SizeZ != o.SizeZ.Raw)
            return ::testing::AssertionFailure()
                   << "cell (" << x << "," << y << "," << z << ") keeps an old box of the object now at ("
                   << o.X.Raw << "," << o.Y.Raw << "," << o.Z.Raw << ")";
        }
      }
  return ::testing::AssertionSuccess();
}

} // namespace grid_testing
