#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "engine/result.h"
#include "tests/world/grid/grid_fixtures.h"
#include "tests/world/grid/grid_invariants.h"
#include "tests/world/grid/visible_list_reference.h"
#include "tests/world/world_fixtures.h"
#include "world/grid/spatial_grid.h"
#include "world/objects/object_table.h"

using grid_testing::CheckGrid;
using grid_testing::grid_scene;
using grid_testing::PlainVisibleList;
using grid_testing::Px;

namespace {

using cells = std::vector<grid_cell>;

// Scans layer by layer, then row by row, so expected lists must be written in that order. A cell
// holding the object twice appears once here; CheckGrid catches duplicates.
cells CellsHolding(const spatial_grid &g, const world_object &o) {
  cells out;
  for (int32_t z = 0; z < g.GetCountZ(); ++z)
    for (int32_t y = 0; y < g.GetCountY(); ++y)
      for (int32_t x = 0; x < g.GetCountX(); ++x) {
        const std::vector<world_object *> c = grid_testing::CellObjects(g, x, y, z);
        if (std::find(c.begin(), c.end(), &o) != c.end()) out.push_back({x, y, z});
      }
  return out;
}

std::vector<world_object *> Listed(const object_array<world_object> &a) {
  return {a.begin(), a.end()};
}

// A grid of 4 x 4 x 2 cells from (0, 0, -256 px): x and y 0 to 512 px, the
// ground at z = 0 between the two layers.
spatial_grid SmallGrid() {
  return spatial_grid(Px(0), Px(0), Px(-256), 4, 4, 2);
}

// A box covers the cells from its first pixel to its last, position + size - 1 px. 129 px from 0
// end on pixel 128, in cell 1; 128 px from 128 end on 255, still in cell 1. A height of 0 on the
// ground ends at -1 px, a layer below its start, so the range is empty, while a width of 0 at 10
// px runs from 10 to 9, both in cell 0.
TEST(SpatialGrid, FilesAnObjectUnderTheCellsItsBoxCovers) {
  struct row {
    const char *what;
    int x, y, z, sx, sy, sz;
    // In x and y the range is cut to the grid. An object from 500 to 599 px would end in cell 4
    // and is cut back to 3, but one starting at 520 px starts in cell 4, past the last, and gets
    // nothing.
    cells expected;
  } rows[] = {
      {"64 px at 128 px: one cell", 128, 0, 0, 64, 64, 64, {{1, 0, 1}}},
      {"129 px wide at 0: two cells", 0, 0, 0, 129, 64, 64, {{0, 0, 1}, {1, 0, 1}}},
      {"128 px on a cell boundary: one cell", 128, 128, 0, 128, 128, 64, {{1, 1, 1}}},
      {"height 0 on the ground: no cell", 10, 10, 0, 64, 64, 0, {}},
      {"width 0 inside a cell: that cell", 10, 10, 0, 0, 64, 64, {{0, 0, 1}}},
      {"from below the ground to above it: both layers", 10, 10, -20, 64, 64, 64, {{0, 0, 0}, {0, 0, 1}}},
      {"reaching past the upper x border: the border column", 500, 10, 0, 100, 10, 10, {{3, 0, 1}}},
      {"reaching below the lower y border: the border row", 10, -50, 0, 10, 100, 10, {{0, 0, 1}}},
      {"beyond the upper x border: no cell", 520, 10, 0, 10, 10, 10, {}},
      {"below the lower x border: no cell", -40, 10, 0, 10, 10, 10, {}},
      {"above the grid: no cell", 10, 10, 300, 10, 10, 10, {}},
      {"reaching above the grid: its layer inside", 10, 10, 200, 10, 10, 100, {{0, 0, 1}}},
      {"four cells, layer by layer",
       100,
       100,
       -10,
       100,
       100,
       20,
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    spatial_grid g = SmallGrid();
    grid_scene s;
    world_object &o = s.Place(g, 0, r.x, r.y, r.z, r.sx, r.sy, r.sz);
    EXPECT_EQ(CellsHolding(g, o), r.expected);
    EXPECT_TRUE(CheckGrid(g, s.Filed));
    // The scene still lists the object afterwards, so CheckGrid would expect it in its cells;
    // CellsHolding is asked instead.
    g.Remove(o);
    EXPECT_TRUE(CellsHolding(g, o).empty());
  }
}

TEST(SpatialGrid, CellOfShiftsFromTheLowerCornerWithoutClamping) {
  spatial_grid g(Px(-4096), Px(-4096), Px(-256), 64, 64, 2);
  EXPECT_EQ(g.CellOf(Px(-4096), Px(4095), Px(0)), (grid_cell{0, 63, 1}));
  // One raw unit is 1/256 px. Just below 0 the shift rounds down, (1048576 - 1) >> 15 = 31, while
  // 0 itself gives 32.
  EXPECT_EQ(g.CellOf(fixed::FromRaw(-1), Px(0), fixed::FromRaw(-1)), (grid_cell{31, 32, 0}));
  // Positions outside come back as -1 or as the count itself, so code that indexes cells with the
  // result must limit it first.
  EXPECT_EQ(g.CellOf(Px(-4097), Px(4096), Px(256)), (grid_cell{-1, 64, 2}));
  const box3d &b = g.GetBox();
  EXPECT_EQ(b.x1, Px(4096));
  EXPECT_EQ(b.y1, Px(4096));
  EXPECT_EQ(b.z1, Px(256));
}

TEST(SpatialGrid, RemoveLeavesTheOtherObjectsInOrder) {
  spatial_grid g = SmallGrid();
  grid_scene s;
  world_object &a = s.Place(g, 0, 10, 10, 0, 10, 10, 10);
  world_object &b = s.Place(g, 0, 20, 10, 0, 200, 10, 10);
  world_object &c = s.Place(g, 0, 30, 10, 0, 10, 10, 10);
  g.Remove(b);
  EXPECT_EQ(grid_testing::CellObjects(g, 0, 0, 1), (std::vector<world_object *>{&a, &c}));
  EXPECT_TRUE(g.CellEntries(1, 0, 1).Empty());
  g.Remove(b); // no longer filed: nothing changes
  EXPECT_EQ(grid_testing::CellObjects(g, 0, 0, 1), (std::vector<world_object *>{&a, &c}));
}

TEST(SpatialGrid, MoveWithinItsCellsKeepsItsPlaceInThem) {
  spatial_grid g = SmallGrid();
  grid_scene s;
  world_object &a = s.Place(g, 0, 10, 10, 0, 10, 10, 10);
  world_object &b = s.Place(g, 0, 20, 10, 0, 10, 10, 10);
  world_object &wide = s.Place(g, 0, 100, 10, 0, 100, 10, 10); // cells 0 and 1
  // Refiling would put a and wide behind b.
  g.Move(a, Px(11), Px(10), Px(0));
  g.Move(wide, Px(120), Px(10), fixed::FromRaw(5));
  EXPECT_EQ(a.X, Px(11));
  EXPECT_EQ(wide.X, Px(120));
  EXPECT_EQ(wide.Z, fixed::FromRaw(5));
  EXPECT_EQ(grid_testing::CellObjects(g, 0, 0, 1), (std::vector<world_object *>{&a, &b, &wide}));
  // The entries carry their own copy of position and size. Although the place is kept, that copy
  // must be updated in each covered cell, which CheckGrid compares with the object.
  EXPECT_TRUE(CheckGrid(g, s.Filed));
}

TEST(SpatialGrid, MoveIntoOtherCellsRefilesTheObject) {
  spatial_grid g = SmallGrid();
  grid_scene s;
  world_object &a = s.Place(g, 0, 10, 10, 0, 10, 10, 10);
  world_object &b = s.Place(g, 0, 20, 10, 0, 10, 10, 10);
  g.Move(a, Px(120), Px(10), Px(0)); // now reaching into cell 1
  EXPECT_EQ(CellsHolding(g, a), (cells{{0, 0, 1}, {1, 0, 1}}));
  // A change of cells files the object again at the end, so it now stands behind b even in cell 0,
  // where it was before.
  EXPECT_EQ(grid_testing::CellObjects(g, 0, 0, 1), (std::vector<world_object *>{&b, &a}));
  g.Move(a, Px(300), Px(300), Px(-100));
  EXPECT_EQ(CellsHolding(g, a), (cells{{2, 2, 0}}));
  g.Move(a, Px(600), Px(10), Px(0)); // out of the grid
  EXPECT_TRUE(CellsHolding(g, a).empty());
  g.Move(a, Px(10), Px(10), Px(0)); // and back
  EXPECT_EQ(CellsHolding(g, a), (cells{{0, 0, 1}}));
  EXPECT_TRUE(CheckGrid(g, s.Filed));
}

// A cell's objects stand in slot order (active slots first) whatever order
// they were filed or moved in, so what a query meets first depends only on
// where the objects are: a world read back, which files its objects slot
// by slot, finds them in the same order.
TEST(SpatialGrid, ACellKeepsItsObjectsInSlotOrder) {
  spatial_grid g = SmallGrid();
  grid_scene s;
  world_object &other2 = s.Make(0, Px(40).Raw, Px(10).Raw, 0, Px(10).Raw, Px(10).Raw, Px(10).Raw);
  world_object &active3 = s.Make(0, Px(30).Raw, Px(10).Raw, 0, Px(10).Raw, Px(10).Raw, Px(10).Raw);
  world_object &active1 = s.Make(0, Px(20).Raw, Px(10).Raw, 0, Px(10).Raw, Px(10).Raw, Px(10).Raw);
  world_object &other1 = s.Make(0, Px(10).Raw, Px(10).Raw, 0, Px(10).Raw, Px(10).Raw, Px(10).Raw);
  other2.ID = object_table::OtherId(1);
  active3.ID = object_table::ActiveId(3);
  active1.ID = object_table::ActiveId(1);
  other1.ID = object_table::OtherId(0);
  for (world_object *o : {&other2, &active3, &active1, &other1})
    g.Insert(*o);
  const std::vector<world_object *> ordered{&active1, &active3, &other1, &other2};
  EXPECT_EQ(grid_testing::CellObjects(g, 0, 0, 1), ordered);
  // Out into another cell and back: its place again.
  g.Move(active1, Px(300), Px(300), Px(0));
  g.Move(active1, Px(20), Px(10), Px(0));
  EXPECT_EQ(grid_testing::CellObjects(g, 0, 0, 1), ordered);
  object_array<world_object> found;
  box3d all(Px(-1000), Px(-1000), Px(-1000), Px(1000), Px(1000), Px(1000));
  g.Query(all, found, 0, 0);
  EXPECT_EQ(Listed(found), ordered);
}

// The world deletes a removed object once the purge comes; were it filed
// again by a move, the grid would keep a pointer to freed memory.
TEST(SpatialGrid, MoveLeavesARemovedObjectOutOfTheCells) {
  spatial_grid g = SmallGrid();
  grid_scene s;
  world_object &a = s.Place(g, 0, 10, 10, 0, 10, 10, 10);
  g.Remove(a);
  // The flag is what holds Move back. Having no cells is not enough: in the test before, an object
  // outside the grid is filed again when it moves in.
  a.Flags |= OF_Removed;
  g.Move(a, Px(300), Px(300), Px(0));
  EXPECT_EQ(a.X, Px(300));
  EXPECT_TRUE(CellsHolding(g, a).empty());
}

TEST(SpatialGrid, QueryFindsEachObjectOnceInTheOrderTheScanMeetsIt) {
  spatial_grid g = SmallGrid();
  grid_scene s;
  world_object &row1 = s.Place(g, 0, 10, 140, 0, 10, 10, 10);
  world_object &big = s.Place(g, 0, 100, 100, -100, 300, 300, 200); // 4 x 4 cells in both layers
  world_object &row0 = s.Place(g, 0, 450, 10, 0, 10, 10, 10);
  world_object &low = s.Place(g, 0, 450, 450, -50, 10, 10, 10);
  row0.Flags |= OF_Queried; // another scan's mark does not hide it
  object_array<world_object> found;
  box3d all(Px(-1000), Px(-1000), Px(-1000), Px(1000), Px(1000), Px(1000));
  g.Query(all, found, 0, 0);
  // Layer 0 first (big in row 0, low in row 3), then layer 1 by rows.
  EXPECT_EQ(Listed(found), (std::vector<world_object *>{&big, &low, &row0, &row1}));
  EXPECT_TRUE(CheckGrid(g, s.Filed));
}

// The object takes 100 to 120 px in x and y and 0 to 20 px in z. Both overlap comparisons are
// strict, so a box starting at x = 120 misses it (120 < 120 is false) and one starting at 119
// finds it.
TEST(SpatialGrid, QueryClampsTheBoxAndTestsOverlapStrictly) {
  spatial_grid g = SmallGrid();
  grid_scene s;
  world_object &a = s.Place(g, 0, 100, 100, 0, 20, 20, 20);
  object_array<world_object> found;
  struct row {
    const char *what;
    box3d box;
    bool finds;
  } rows[] = {
      {"the whole grid", box3d(Px(-5000), Px(-5000), Px(-5000), Px(5000), Px(5000), Px(5000)), true},
      {"touching its far x side", box3d(Px(120), Px(0), Px(-256), Px(200), Px(512), Px(256)), false},
      {"a pixel into its far x side", box3d(Px(119), Px(0), Px(-256), Px(200), Px(512), Px(256)), true},
      {"ending at its near y side", box3d(Px(0), Px(0), Px(-256), Px(512), Px(100), Px(256)), false},
      {"touching its far y side", box3d(Px(0), Px(120), Px(-256), Px(512), Px(512), Px(256)), false},
      {"ending at its near x side", box3d(Px(0), Px(0), Px(-256), Px(100), Px(512), Px(256)), false},
      {"below the ground only", box3d(Px(0), Px(0), Px(-256), Px(512), Px(512), Px(0)), false},
      {"resting on its top", box3d(Px(0), Px(0), Px(20), Px(512), Px(512), Px(256)), false},
      {"a pixel into its top", box3d(Px(0), Px(0), Px(19), Px(512), Px(512), Px(256)), true},
      {"below the grid's lower x bound", box3d(Px(-300), Px(0), Px(-256), Px(-10), Px(512), Px(256)), false},
      {"above the grid's upper y bound", box3d(Px(0), Px(600), Px(-256), Px(512), Px(900), Px(256)), false},
  };
  // Taken by value, because Query narrows the box it is given and the result is checked below.
  for (row r : rows) {
    SCOPED_TRACE(r.what);
    g.Query(r.box, found, 0, 0);
    EXPECT_EQ(Listed(found), r.finds ? std::vector<world_object *>{&a} : std::vector<world_object *>{});
    const box3d &gb = g.GetBox();
    EXPECT_GE(r.box.x0, gb.x0);
    EXPECT_GE(r.box.y0, gb.y0);
    EXPECT_GE(r.box.z0, gb.z0);
    EXPECT_LE(r.box.x1, gb.x1);
    EXPECT_LE(r.box.y1, gb.y1);
    EXPECT_LE(r.box.z1, gb.z1);
  }
  // Raising x0 from -300 to 0 while x1 stays at -10 gives a box that ends before it starts. The
  // row with the same x range shows that such a query finds nothing.
  box3d below(Px(-300), Px(-20), Px(-256), Px(-10), Px(512), Px(256));
  g.Query(below, found, 0, 0);
  EXPECT_EQ(below.x0, Px(0));   // raised to the grid
  EXPECT_EQ(below.x1, Px(-10)); // and so beyond its upper corner
  EXPECT_EQ(below.y0, Px(0));
}

TEST(SpatialGrid, QuerySelectsByMaskedTypeFlags) {
  spatial_grid g = SmallGrid();
  grid_scene s; // types: 0 ground, 1 obstacle 0x22, 2 infantry active, 3 variant 0x13 active, 4 building
  std::vector<world_object *> of;
  // The objects stand at x = 10, 40, 70, 100 and 130 px. Four share cell 0 in that order and the
  // fifth lies in cell 1, so the scan order equals the index order of the expected lists.
  for (std::size_t t = 0; t < 5; ++t)
    of.push_back(&s.Place(g, t, 10 + 30 * int(t), 10, 0, 10, 10, 10));
  of[3]->Flags |= OF_Hidden; // hidden objects are found too
  object_array<world_object> found;
  struct row {
    // An object matches when its type's flags & mask equal value. Mask 0 with value 0 takes every
    // type; TF_Active with value 0 takes the types without that flag.
    uint32_t mask, value;
    std::vector<world_object *> expected;
  } rows[] = {
      {0, 0, of},
      {0xF, CLASS_Infantry, {of[2], of[3]}},
      {0xFF, 0x13, {of[3]}},
      {TF_Active, TF_Active, {of[2], of[3]}},
      {TF_Active, 0, {of[0], of[1], of[4]}},
      {0xF, 9, {}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.mask);
    box3d all(Px(0), Px(0), Px(-256), Px(512), Px(512), Px(256));
    g.Query(all, found, r.mask, r.value);
    EXPECT_EQ(Listed(found), r.expected);
  }
  EXPECT_TRUE(CheckGrid(g, s.Filed));
}

// What a query must find, by brute force over every filed object: its type
// matches, its box overlaps the clamped box, and one of the cells it is
// filed under lies under the box (an object of less than a pixel on an
// axis, or one whose last pixel crosses into the box's first cell, is
// filed elsewhere). In the order of the first such cell in the scan and
// the object's place in it.
std::vector<world_object *> BruteForce(const spatial_grid &g, const std::vector<world_object *> &filed,
                                       box3d box, uint32_t mask, uint32_t value) {
  // A box wholly beyond the upper side, 600 to 900 px in a grid ending at 512, becomes 600 to 512.
  // Its first cell 4 then comes after its last cell 3, and the scan below is empty.
  box = ClampedBox(box, g.GetBox());
  const grid_cell lo = g.CellOf(box.x0, box.y0, box.z0);
  const grid_cell hi =
      g.CellOf(box.x1 - fixed::FromRaw(256), box.y1 - fixed::FromRaw(256), box.z1 - fixed::FromRaw(256));
  std::vector<std::tuple<int32_t, int32_t, int32_t, std::size_t, world_object *>> keyed;
  for (world_object *o : filed) {
    if ((o->Type->Flags & mask) != value) continue;
    // Widened to 64 bits so that position + size cannot overflow near the ends of the 32-bit
    // range.
    const int64_t ox = o->X.Raw, oy = o->Y.Raw, oz = o->Z.Raw;
    if (!(ox < box.x1.Raw && box.x0.Raw < ox + o->SizeX.Raw && oy < box.y1.Raw &&
          box.y0.Raw < oy + o->SizeY.Raw && oz < box.z1.Raw && box.z0.Raw < oz + o->SizeZ.Raw))
      continue;
    // An object 128.5 px wide at x = 0 is filed up to 127.5 px, in column 0 alone. A box starting
    // at 128 px overlaps it but scans from column 1, so the object is not expected. Otherwise the
    // first cell met settles the order and ends all three loops.
    bool found = false;
    for (int32_t z = std::max(lo.Z, 0); !found && z <= std::min(hi.Z, g.GetCountZ() - 1); ++z)
      for (int32_t y = std::max(lo.Y, 0); !found && y <= std::min(hi.Y, g.GetCountY() - 1); ++y)
        for (int32_t x = std::max(lo.X, 0); !found && x <= std::min(hi.X, g.GetCountX() - 1); ++x)
          if (grid_testing::Covers(g, *o, x, y, z)) {
            const std::vector<world_object *> c = grid_testing::CellObjects(g, x, y, z);
            keyed.emplace_back(z, y, x, std::size_t(std::find(c.begin(), c.end(), o) - c.begin()), o);
            found = true;
          }
  }
  // Sorts by layer, row, column, then place in the cell. Two objects cannot share a place in one
  // cell, so the pointer at the end of the key does not decide the order.
  std::sort(keyed.begin(), keyed.end());
  std::vector<world_object *> out;
  for (auto &k : keyed)
    out.push_back(std::get<4>(k));
  return out;
}

// Some of its sides lie on the sides of an object, where the overlap test
// is strict.
box3d RandomBox(const spatial_grid &g, const std::vector<world_object *> &objects, std::mt19937 &rng) {
  const box3d &b = g.GetBox();
  // Draws from an eighth of the span below the grid to an eighth above it: for -1024 to 1024 px,
  // from -1280 to just under 1280 px.
  auto coord = [&](fixed lo, fixed hi) {
    const int64_t span = int64_t(hi.Raw) - lo.Raw;
    return fixed::FromRaw(
        static_cast<int32_t>(lo.Raw - span / 8 + int64_t(rng() % uint64_t(span + span / 4))));
  };
  box3d r(coord(b.x0, b.x1), coord(b.y0, b.y1), coord(b.z0, b.z1), {}, {}, {});
  const int32_t reach = rng() % 4 == 0 ? 2000 * 256 : 400 * 256;
  r.x1 = r.x0 + fixed::FromRaw(static_cast<int32_t>(rng() % uint32_t(reach)));
  r.y1 = r.y0 + fixed::FromRaw(static_cast<int32_t>(rng() % uint32_t(reach)));
  r.z1 = r.z0 + fixed::FromRaw(static_cast<int32_t>(rng() % uint32_t(600 * 256)));
  const world_object &o = *objects[rng() % objects.size()];
  // Six of the eight values put a box side exactly on a side of the object, which the query must
  // then miss; the other two change nothing. The opposite side is not adjusted, so the box may
  // come out inverted.
  switch (rng() % 8) {
  case 0:
    r.x0 = o.X + o.SizeX;
    break;
  case 1:
    r.x1 = o.X;
    break;
  case 2:
    r.y0 = o.Y + o.SizeY;
    break;
  case 3:
    r.y1 = o.Y;
    break;
  case 4:
    r.z0 = o.Z + o.SizeZ;
    break;
  case 5:
    r.z1 = o.Z;
    break;
  }
  return r;
}

TEST(SpatialGrid, QueryAgreesWithABruteForceScanOnRandomWorlds) {
  const std::pair<uint32_t, uint32_t> selections[] = {
      {0, 0}, {0xF, CLASS_Infantry}, {TF_Active, TF_Active}, {0xFF, 0x13}};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    spatial_grid g(Px(-1024), Px(-768), Px(-256), 16, 12, 2);
    grid_scene s;
    grid_testing::FillRandom(s, g, rng, 300);
    object_array<world_object> found;
    for (int round = 0; round < 4; ++round) {
      // Moves small and large, some objects taken out and put back.
      for (world_object *o : s.Filed) {
        const int kind = static_cast<int>(rng() % 4);
        if (kind == 0) g.Move(*o, o->X + fixed::FromRaw(int32_t(rng() % 2048) - 1024), o->Y, o->Z);
        if (kind == 1)
          g.Move(*o, fixed::FromRaw(int32_t(rng() % (2400 * 256)) - 1200 * 256), o->Y - Px(int(rng() % 200)),
                 o->Z + fixed::FromRaw(int32_t(rng() % 512)));
        if (kind == 2 && rng() % 8 == 0) {
          // The entries keep the size and Move takes just a position, so a new width is set
          // between Remove and Insert. It may be less than a pixel.
          g.Remove(*o);
          o->SizeX = fixed::FromRaw(int32_t(rng() % (200 * 256)));
          g.Insert(*o);
        }
      }
      // Comes before the queries because BruteForce takes an object's place within a cell from the
      // grid itself.
      ASSERT_TRUE(CheckGrid(g, s.Filed));
      for (int q = 0; q < 40; ++q) {
        const auto [mask, value] = selections[rng() % std::size(selections)];
        const box3d box = RandomBox(g, s.Filed, rng);
        box3d asked = box;
        g.Query(asked, found, mask, value);
        ASSERT_EQ(Listed(found), BruteForce(g, s.Filed, box, mask, value))
            << "round " << round << " query " << q;
      }
    }
  }
}

TEST(SpatialGrid, BuildVisibleListAgreesWithThePlainRulesOnRandomWorlds) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    spatial_grid g(Px(-1024), Px(-1024), Px(-256), 16, 16, 2);
    grid_scene s;
    grid_testing::FillRandom(s, g, rng, 400);
    object_array<world_object> visible;
    for (int v = 0; v < 20; ++v) {
      const fixed cx = fixed::FromRaw(int32_t(rng() % (2400 * 256)) - 1200 * 256);
      const fixed cy = fixed::FromRaw(int32_t(rng() % (2400 * 256)) - 1200 * 256);
      // The first view takes in the whole world, a list long enough for
      // the upper layer's runs to split many times.
      const box3d view = v == 0 ? g.GetBox()
                                : spatial_grid::ViewBox(cx, cy, 100 + int(rng() % 800),
                                                        100 + int(rng() % 600), Px(-256), Px(256));
      // The reference marks objects with OF_Queried while it works and clears those marks before
      // it returns, so the grid's own pass does not meet them.
      const std::vector<world_object *> expected = PlainVisibleList(g, view);
      g.BuildVisibleList(view, visible);
      ASSERT_EQ(Listed(visible), expected) << "view " << v;
    }
    ASSERT_TRUE(CheckGrid(g, s.Filed));
  }
}

TEST(SpatialGrid, VisibleListDrawsTheGroundFirstThenByHeightAndDepth) {
  spatial_grid g = SmallGrid();
  grid_scene s;
  // Two boxes at one height, y ranges overlapping, far lying entirely
  // beyond near in x; far's first cell comes first in the scan.
  world_object &far = s.Place(g, 0, 200, 100, 0, 40, 40, 40);   // cells (1, 0) and (1, 1)
  // Met after far, yet it goes in front: at equal height 20 < 240 and 130 < 140 hold, and its x
  // end, 60, lies before far's, 240.
  world_object &near = s.Place(g, 0, 20, 130, 0, 40, 40, 40);   // cell (0, 1)
  world_object &raised = s.Place(g, 0, 10, 10, 16, 20, 20, 20); // cell (0, 0), higher
  world_object &ground = s.Place(g, 0, 300, 300, -16, 100, 100, 16);
  object_array<world_object> visible;
  const box3d all(Px(0), Px(0), Px(-256), Px(512), Px(512), Px(256));
  g.BuildVisibleList(all, visible);
  EXPECT_EQ(Listed(visible), (std::vector<world_object *>{&ground, &near, &far, &raised}));
  // The same with the scan meeting near first.
  g.Move(far, Px(200), Px(130), Px(0));
  // near now reaches row 0 and is listed first. far then fails 200 < 60 against it and passes on
  // to raised, which is higher, so far goes between them.
  g.Move(near, Px(20), Px(100), Px(0));
  g.BuildVisibleList(all, visible);
  EXPECT_EQ(Listed(visible), (std::vector<world_object *>{&ground, &near, &far, &raised}));
  // Outside the view: nothing of the far cells.
  g.BuildVisibleList(box3d(Px(0), Px(0), Px(-256), Px(100), Px(100), Px(256)), visible);
  // The view ends at 100 px, where near begins in y, so the two do not overlap. near is listed all
  // the same, because the list takes whole cells and near is filed in cell (0, 0).
  EXPECT_EQ(Listed(visible), (std::vector<world_object *>{&near, &raised}));
}

// ---- records ---------------------------------------------------------------

using world_fixtures::BytesWritten;
using world_fixtures::ExpectEveryTruncationFails;
using world_fixtures::ReadBytes;

// Puts the low byte of each word first, so 0x0102 becomes 02 01 00 00. The unsigned shift gives
// negative words their plain bit pattern.
std::vector<uint8_t> Record(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> out;
  for (int32_t w : words)
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(uint32_t(w) >> (8 * i)));
  return out;
}

constexpr int32_t P = 256; // one pixel, raw

TEST(SpatialGridRecord, RoundTripsBoxAndCountsAndComesBackEmpty) {
  spatial_grid g(Px(-4096), Px(-2048), Px(-256), 64, 32, 2);
  grid_scene s;
  s.Place(g, 0, 0, 0, 0, 10, 10, 10);
  const std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { EXPECT_EQ(g.Write(*f), RES_Ok); });
  EXPECT_EQ(bytes, Record({3, -4096 * P, -2048 * P, -256 * P, 4096 * P, 2048 * P, 256 * P, 64, 32, 2}));
  for (bool sameCounts : {true, false}) {
    // Once with the record's x and y counts and once with others; the object filed before must be
    // gone either way.
    spatial_grid back(Px(0), Px(0), Px(0), sameCounts ? 64 : 3, sameCounts ? 32 : 3, 2);
    grid_scene other;
    other.Place(back, 0, 10, 10, 10, 10, 10, 10);
    ASSERT_EQ(ReadBytes(bytes, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
    EXPECT_EQ(back.GetCountX(), 64);
    EXPECT_EQ(back.GetCountY(), 32);
    EXPECT_EQ(back.GetCountZ(), 2);
    EXPECT_EQ(back.GetBox().x0, Px(-4096));
    EXPECT_EQ(back.GetBox().z1, Px(256));
    EXPECT_TRUE(CheckGrid(back, {}));
  }
}

// Versions 1 and 2 carry three more words after the version, which do not affect the counts here.
// Version 1 also replaces the stored x and y counts by the box's whole cells, (4096 + 4096) / 128
// = 64 instead of 5, but keeps the stored z count.
TEST(SpatialGridRecord, ReadsEveryVersionAndRefusesOthers) {
  struct row {
    const char *what;
    std::vector<uint8_t> bytes;
    int result;
    // 200 px give one column and 127 px none, and a count of 0 is accepted. From INT32_MIN to
    // INT32_MAX the raw width is 2^32 - 1, too large for 32 signed bits, and comes to 131071
    // cells.
    int32_t countX, countY, countZ;
  } rows[] = {
      {"version 1 takes x and y counts from the box",
       Record({1, 7, 8, 9, -4096 * P, -2048 * P, -256 * P, 4096 * P, 2048 * P, 256 * P, 5, 5, 2}), RES_Ok, 64,
       32, 2},
      {"version 1 rounds a partial cell down",
       Record({1, 0, 0, 0, 0, 0, 0, 200 * P, 127 * P, 256 * P, 5, 5, 1}), RES_Ok, 1, 0, 1},
      {"version 2 keeps the stored counts",
       Record({2, 7, 8, 9, -4096 * P, -2048 * P, -256 * P, 4096 * P, 2048 * P, 256 * P, 5, 6, 2}), RES_Ok, 5,
       6, 2},
      {"version 0", Record({0, 0, 0, 0, 0, 0, 0, 1, 1, 1}), RES_Version, 3, 3, 2},
      {"version 4", Record({4, 0, 0, 0, 0, 0, 0, 1, 1, 1}), RES_Version, 3, 3, 2},
      {"a negative count", Record({3, 0, 0, 0, 0, 0, 0, -1, 1, 1}), RES_Fail, 3, 3, 2},
      {"more cells than a grid may have", Record({3, 0, 0, 0, 0, 0, 0, 4096, 4096, 2}), RES_Fail, 3, 3, 2},
      {"a count beyond the axis limit", Record({3, 0, 0, 0, 0, 0, 0, GRID_MaxCount + 1, 1, 1}), RES_Fail, 3,
       3, 2},
      {"version 1 with the box upside down",
       Record({1, 0, 0, 0, 4096 * P, 0, 0, -4096 * P, 2048 * P, 256 * P, 5, 5, 2}), RES_Fail, 3, 3, 2},
      {"version 1 wider than the limit",
       Record({1, 0, 0, 0, INT32_MIN, 0, 0, INT32_MAX, 128 * P, 256 * P, 5, 5, 1}), RES_Fail, 3, 3, 2},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    // Refused records must leave these counts, which is why the failing rows expect 3, 3 and 2.
    spatial_grid g(Px(0), Px(0), Px(-256), 3, 3, 2);
    EXPECT_EQ(ReadBytes(r.bytes, [&](file_stream &f) { return g.Read(f); }), r.result);
    EXPECT_EQ(g.GetCountX(), r.countX);
    EXPECT_EQ(g.GetCountY(), r.countY);
    EXPECT_EQ(g.GetCountZ(), r.countZ);
  }
}

TEST(SpatialGridRecord, EveryTruncationIsRefusedAndLeavesTheGrid) {
  for (int version : {1, 2, 3}) {
    spatial_grid g(Px(0), Px(0), Px(-256), 3, 3, 2);
    std::vector<uint8_t> bytes =
        version == 3 ? Record({3, 0, 0, 0, 0, 0, 0, 9, 9, 2})
                     : Record({version, 0, 0, 0, 0, 0, 0, 9 * 128 * P, 9 * 128 * P, 512 * P, 9, 9, 2});
    ExpectEveryTruncationFails(bytes, [&](file_stream &f) { return g.Read(f); });
    EXPECT_EQ(g.GetCountX(), 3);
    EXPECT_EQ(g.GetBox().x1, Px(3 * 128));
    // The whole record is then accepted, so the refusals before came from the missing bytes and
    // not from its contents.
    EXPECT_EQ(ReadBytes(bytes, [&](file_stream &f) { return g.Read(f); }), RES_Ok);
    EXPECT_EQ(g.GetCountX(), 9);
  }
}

TEST(SpatialGridRecord, AGridReadWithABoxUnlikeItsCountsStaysInsideItsCells) {
  // The box (ten cells wide) and the counts (two cells) disagree: what lies
  // beyond the cells there are is filed nowhere, and nothing reaches past
  // them.
  spatial_grid g;
  ASSERT_EQ(ReadBytes(Record({3, 0, 0, 0, 1280 * P, 1280 * P, 512 * P, 2, 2, 1}),
                      [&](file_stream &f) { return g.Read(f); }),
            RES_Ok);
  grid_scene s;
  // 100 to 299 px would reach column 2 and is cut back to column 1, the last one there is.
  world_object &inside = s.Place(g, 0, 100, 100, 100, 200, 200, 50);
  world_object &beyond = s.Place(g, 0, 1000, 1000, 100, 200, 200, 500);
  EXPECT_TRUE(CheckGrid(g, s.Filed));
  object_array<world_object> found;
  box3d all(Px(0), Px(0), Px(0), Px(1280), Px(1280), Px(512));
  // Clamping does not shorten this box, since the grid's own box is just as large; the counts have
  // to stop the scan after column 1.
  g.Query(all, found, 0, 0);
  EXPECT_EQ(Listed(found), std::vector<world_object *>{&inside});
  g.BuildVisibleList(all, found);
  EXPECT_EQ(Listed(found), std::vector<world_object *>{&inside});
  g.Move(beyond, Px(1100), Px(1100), Px(0));
  g.Remove(beyond);
  g.Remove(inside);
  EXPECT_TRUE(CheckGrid(g, {}));
}

} // namespace
