#pragma once
// Objects for the spatial grid's tests and benchmark: types that differ in
// their flags, objects placed by pixel or raw coordinates, and seeded
// random worlds.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "world/grid/spatial_grid.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"

namespace grid_testing {

inline fixed Px(int px) {
  return fixed(px);
}

// The objects a cell holds, in filing order.
inline std::vector<world_object *> CellObjects(const spatial_grid &g, int32_t cx, int32_t cy, int32_t cz) {
  std::vector<world_object *> out;
  for (const grid_entry &e : g.CellEntries(cx, cy, cz))
    out.push_back(e.Object);
  return out;
}

// Objects filed in a grid, owned here.
class grid_scene {
public:
  grid_scene() {
    const uint32_t flags[] = {CLASS_Ground,     CLASS_Obstacle | 0x20, uint32_t(CLASS_Infantry) | TF_Active,
                              0x13 | TF_Active, CLASS_Building,        CLASS_Scenery};
    for (std::size_t i = 0; i < std::size(flags); ++i) {
      Types.push_back(std::make_unique<object_type>());
      Types.back()->TypeID = static_cast<int32_t>(i + 1);
      Types.back()->Flags = flags[i];
    }
  }

  // A new object (not filed) of type t at a raw position with a raw size.
  world_object &Make(std::size_t t, int32_t x, int32_t y, int32_t z, int32_t sx, int32_t sy, int32_t sz) {
    auto o = std::make_unique<world_object>();
    o->Type = Types[t % Types.size()].get();
    o->X = fixed::FromRaw(x);
    o->Y = fixed::FromRaw(y);
    o->Z = fixed::FromRaw(z);
    o->SizeX = fixed::FromRaw(sx);
    o->SizeY = fixed::FromRaw(sy);
    o->SizeZ = fixed::FromRaw(sz);
    Objects.push_back(std::move(o));
    return *Objects.back();
  }
  // The same in pixels, filed in the grid.
  world_object &Place(spatial_grid &g, std::size_t t, int x, int y, int z, int sx, int sy, int sz) {
    world_object &o = Make(t, Px(x).Raw, Px(y).Raw, Px(z).Raw, Px(sx).Raw, Px(sy).Raw, Px(sz).Raw);
    g.Insert(o);
    Filed.push_back(&o);
    return o;
  }

  std::vector<std::unique_ptr<object_type>> Types;
  std::vector<std::unique_ptr<world_object>> Objects;
  std::vector<world_object *> Filed;
};

// A random world: positions with fractions of a pixel, a few objects
// reaching past the grid or lying outside it, sizes from 0 to several
// cells, heights drawn from a few levels so that many objects share one.
inline void FillRandom(grid_scene &s, spatial_grid &g, std::mt19937 &rng, int count) {
  const box3d &b = g.GetBox();
  const int64_t w = int64_t(b.x1.Raw) - b.x0.Raw, h = int64_t(b.y1.Raw) - b.y0.Raw;
  const int32_t heights[] = {-40 * 256, -16 * 256, 0, 0, 0, 0, 8 * 256, 300, 40 * 256, 200 * 256, 300 * 256};
  for (int i = 0; i < count; ++i) {
    const int32_t x = static_cast<int32_t>(b.x0.Raw - w / 16 + int64_t(rng() % uint64_t(w + w / 8)));
    const int32_t y = static_cast<int32_t>(b.y0.Raw - h / 16 + int64_t(rng() % uint64_t(h + h / 8)));
    const int32_t z = heights[rng() % std::size(heights)];
    const bool big = rng() % 16 == 0;
    const int32_t sx = static_cast<int32_t>(rng() % (big ? 300 * 256 : 48 * 256));
    const int32_t sy = static_cast<int32_t>(rng() % (big ? 300 * 256 : 48 * 256));
    const int32_t sz = rng() % 8 == 0 ? 0 : static_cast<int32_t>(rng() % (80 * 256));
    world_object &o = s.Make(rng(), x, y, z, sx, sy, sz);
    g.Insert(o);
    s.Filed.push_back(&o);
  }
}

} // namespace grid_testing
