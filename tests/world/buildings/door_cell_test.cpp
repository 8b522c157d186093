#include <gtest/gtest.h>

#include "tools/level_builder/headless_world.h"
#include "world/buildings/door_cell.h"

namespace {

// A world of 16 x 16 path cells of 16 px, from -128 px to 128 px.
struct door_world {
  door_world() : Headless(0, 256, 256) {}
  world &W() { return *Headless.World; }
  void Occupy(int cx, int cy) {
    path_mover *m = W().PathFinder->AllocMover();
    ASSERT_NE(m, nullptr);
    m->Width = m->Height = 1;
    ASSERT_TRUE(W().PathFinder->PlaceMover(m, cx, cy));
  }
  headless_world Headless;
};

fixed Raw(int32_t raw) {
  return fixed::FromRaw(raw);
}

} // namespace

TEST(DoorCell, AMoverOnTheCellUnderTheDoorPointHoldsTheDoor) {
  door_world d;
  d.Occupy(8, 8); // pixels 0 to 15 on both axes
  struct row {
    fixed X, Y;
    bool Free;
  } rows[] = {
      {fixed(0), fixed(0), false},
      {fixed(15), fixed(15), false},
      {Raw(15 * 256 + 255), fixed(3), false},
      {fixed(16), fixed(0), true},
      {fixed(-1), fixed(0), true},
      // Half a pixel left of 0 is truncated toward zero, onto pixel 0.
      {Raw(-128), Raw(-255), false},
  };
  for (const row &r : rows)
    EXPECT_EQ(IsDoorCellFree(d.W(), r.X, r.Y), r.Free) << r.X.Raw << ", " << r.Y.Raw;
}

TEST(DoorCell, APointOffTheMapTakesTheNearestEdgeCell) {
  door_world d;
  d.Occupy(15, 0);
  EXPECT_FALSE(IsDoorCellFree(d.W(), fixed(5000), fixed(-5000)));
  EXPECT_TRUE(IsDoorCellFree(d.W(), fixed(-5000), fixed(-5000)));
}
