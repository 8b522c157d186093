/*
 * Checks how a world turns the objects standing on it into a move cost and a height per cell, and
 * how pixel positions map to those cells. The first tests hand CellCost a list of objects
 * directly, so the list's order alone decides which object counts last. The update test spawns
 * objects instead and lets UpdateMoveCosts fill the path finder's cells and UpdateHeights a
 * separate height grid. Each small world is 256 px wide with its origin in the middle, and 10000
 * is the cost of a blocked or empty cell.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/result.h"
#include "tests/world/world_support.h"
#include "world/types/ground_type.h"
#include "world/world.h"

using namespace world_testing;

namespace {

// Objects of the flags, standing in one 16 px cell, in the order given.
struct cell_scene {
  explicit cell_scene(small_world &s) : S(s) {}
  // Each object gets a type of its own, because the flags that decide the cost belong to the type,
  // while hiding is set on the single object. Objects keeps the order of the calls.
  world_object *Add(uint32_t flags, bool hidden = false) {
    scripted_type &type = S.AddType(NextId++, false, 16, flags);
    world_object *obj = S.Place(type, 0, 0);
    if (hidden) obj->Flags |= OF_Hidden;
    Objects.PushBack(obj);
    return obj;
  }
  small_world &S;
  object_array<world_object> Objects;
  int32_t NextId = 1;
};

// Parts left out are 0, so Kind(CLASS_Building) is a building of subclass 0 and surface 0.
uint32_t Kind(uint32_t cls, uint32_t sub = 0, uint32_t surface = 0) {
  return WithSurface(WithSubclass(cls, sub), surface);
}

// The cost starts at 10000 and each visible object that has a say replaces it: free ground then
// rough ground gives 0, then 200, while the reverse order ends at 0. HiddenAt is an index into
// Flags; its default of -1 matches no object.
TEST(MoveCosts, CellCostTakesTheLastObjectThatSetsIt) {
  struct cost_case {
    const char *What;
    std::vector<uint32_t> Flags;
    int32_t Cost;
    int HiddenAt = -1;
  };
  const uint32_t free = Kind(CLASS_Ground, 2, 3), swamp = Kind(CLASS_Ground, 2, 5);
  const cost_case cases[] = {
      {"nothing", {}, 10000},
      {"units and items only", {Kind(CLASS_Infantry), Kind(CLASS_Item)}, 10000},
      {"ground of a free surface", {free}, 0},
      {"ground of surface 5", {swamp}, 10000},
      {"ground of surface 15", {Kind(CLASS_Ground, 2, 15)}, 10000},
      {"ground of another subclass", {Kind(CLASS_Ground, 3, 3)}, 10000},
      {"rough ground after the ground", {free, Kind(CLASS_Obstacle, 3)}, 200},
      {"the ground after rough ground", {Kind(CLASS_Obstacle, 3), free}, 0},
      {"a wall after the ground", {free, Kind(CLASS_Obstacle, 1)}, 10000},
      {"a fence after the ground", {free, Kind(CLASS_Obstacle, 2)}, 10000},
      {"obstacles that leave the cost", {free, Kind(CLASS_Obstacle, 0), Kind(CLASS_Obstacle, 4)}, 0},
      {"a building on the ground", {free, Kind(CLASS_Building)}, 10000},
      {"ammunition on the ground", {free, Kind(CLASS_Ammo)}, 10000},
      {"a hidden building", {free, Kind(CLASS_Building)}, 0, 1},
      {"hidden ground", {free}, 10000, 0},
      {"a unit on the ground", {free, Kind(CLASS_Infantry)}, 0},
  };
  for (const cost_case &c : cases) {
    // A fresh world for each case, since the scene numbers its types from 1 again.
    small_world s(256);
    cell_scene scene(s);
    for (size_t i = 0; i < c.Flags.size(); ++i)
      scene.Add(c.Flags[i], static_cast<int>(i) == c.HiddenAt);
    EXPECT_EQ(s.World.CellCost(scene.Objects, 0, 0), c.Cost) << c.What;
  }
}

TEST(MoveCosts, GroundOfQuartersCostsByTheCellsParity) {
  small_world s(256);
  ground_type proto;
  proto.SetDefaults();
  proto.TypeID = 1;
  const uint8_t quarters[4] = {0, 5, 6, 0}; // (0,0) free, (0,1) and (1,0) blocked, (1,1) free
  std::memcpy(proto.Quarters, quarters, 4);
  auto &ground = static_cast<ground_type &>(*s.World.Types.Add(proto));
  object_array<world_object> one;
  one.PushBack(s.World.SpawnObject(ground, fixed(0), fixed(0), fixed(-2)));
  // The same object is asked about each time, so only the cell's coordinates change the result:
  // (2, 2) is even in both and reads as (0, 0), while (3, 2) reads as (1, 0) and is blocked.
  const struct {
    int Cx, Cy, Cost;
  } cases[] = {{0, 0, 0}, {0, 1, 10000}, {1, 0, 10000}, {1, 1, 0}, {2, 2, 0}, {3, 2, 10000}};
  for (const auto &c : cases)
    EXPECT_EQ(s.World.CellCost(one, c.Cx, c.Cy), c.Cost) << c.Cx << "," << c.Cy;
}

TEST(MoveCosts, UpdatesTouchOnlyTheCellsUnderTheRectangle) {
  small_world s(256); // 16 x 16 cells from -128 px
  scripted_type &ground = s.AddType(1, false, 256, Kind(CLASS_Ground, 2, 0));
  ground.SizeZ = fixed(1);
  s.World.SpawnObject(ground, fixed(-128), fixed(-128), fixed(-100));
  scripted_type &tower = s.AddType(2, false, 48, CLASS_Building);
  tower.SizeZ = fixed(130); // two 64 px units
  s.World.SpawnObject(tower, fixed(-128), fixed(-128), fixed(0));
  path_finder &finder = *s.World.PathFinder;
  // Neither 1 here nor 9 below is a value the updates produce in this scene, so a cell that still
  // holds it was not touched.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      finder.GetCell(x, y)->Cost = 1;
  s.World.Heights.Fill(9);
  // From x = 0 to 32 px and y = 0 to 16 px above the lower corner: cells
  // 0 and 1 of row 0, not 2.
  const rect2d rect(fixed(-128), fixed(-128), fixed(-96), fixed(-112));
  s.World.UpdateMoveCosts(rect);
  s.World.UpdateHeights(rect);
  EXPECT_EQ(finder.GetCell(0, 0)->Cost, 10000);
  EXPECT_EQ(finder.GetCell(1, 0)->Cost, 10000);
  // The tower covers this cell too (48 / 16 = 3 columns), so an update running one column too far
  // would show as 10000 here and as height 2 below.
  EXPECT_EQ(finder.GetCell(2, 0)->Cost, 1);
  EXPECT_EQ(finder.GetCell(0, 1)->Cost, 1);
  EXPECT_EQ(s.World.Heights.At(0, 0), 2);
  EXPECT_EQ(s.World.Heights.At(1, 0), 2);
  EXPECT_EQ(s.World.Heights.At(2, 0), 9);
  // Over the whole map: the tower's three cells are blocked and tall, the
  // rest is open ground (the ground piece is 1 px thick: height 0).
  const rect2d all(s.World.Bounds.x0, s.World.Bounds.y0, s.World.Bounds.x1, s.World.Bounds.y1);
  s.World.UpdateMoveCosts(all);
  s.World.UpdateHeights(all);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool under = x < 3 && y < 3;
      ASSERT_EQ(finder.GetCell(x, y)->Cost, under ? 10000 : 0) << x << "," << y;
      ASSERT_EQ(s.World.Heights.At(x, y), under ? 2 : 0) << x << "," << y;
    }
  // Rectangles far outside or upside down change nothing and end at once.
  s.World.UpdateMoveCosts(rect2d(fixed(-100000), fixed(-100000), fixed(100000), fixed(-100000)));
  s.World.UpdateMoveCosts(rect2d(fixed(100), fixed(100), fixed(-100), fixed(-100)));
  EXPECT_EQ(finder.GetCell(0, 0)->Cost, 10000);
}

TEST(MoveCosts, PointsToCells) {
  small_world s(256); // from -128 px, 16 cells of 16 px
  s.World.PathFinder->GetCell(3, 2)->Cost = 77;
  EXPECT_EQ(s.World.GetMoveCost(fixed(-128 + 3 * 16), fixed(-128 + 2 * 16 + 15)), 77);
  // The cell is found by division toward zero: up to 16 px before the
  // lower edge still count as column 0, further out is outside.
  EXPECT_EQ(s.World.GetMoveCost(fixed(-129), fixed(-128 + 2 * 16)), 0);
  // -145 + 128 = -17, and -17 / 16 gives -1, which is outside; -129 above gives -1 / 16 = 0.
  EXPECT_EQ(s.World.GetMoveCost(fixed(-145), fixed(0)), 10000);
  // 256 / 16 = 16 is one past the last column, 15.
  EXPECT_EQ(s.World.GetMoveCost(fixed(128), fixed(0)), 10000);
  const struct {
    int X, Y, Cx, Cy;
  } cases[] = {
      {-128, -128, 0, 0},   {-113, -112, 0, 1}, {0, 0, 8, 8},
      {127, 127, 15, 15},   {-5000, 10, 0, 8}, // left of the world: column 0
      {5000, -5000, 15, 0},
  };
  // Unlike GetMoveCost, these conversions pull outside points to the nearest edge cell: x = 5000
  // becomes column 15.
  for (const auto &c : cases) {
    int x = c.X, y = c.Y;
    s.World.PointToCell(&x, &y);
    EXPECT_EQ(x, c.Cx) << c.X;
    EXPECT_EQ(y, c.Cy) << c.Y;
    // PointToCell wrote the cell over the point, so the pixels must be set again.
    x = c.X;
    y = c.Y;
    s.World.PointToHeightCell(&x, &y);
    EXPECT_EQ(x, c.Cx) << c.X;
    EXPECT_EQ(y, c.Cy) << c.Y;
  }
}

} // namespace
