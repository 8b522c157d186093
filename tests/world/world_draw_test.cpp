#include <gtest/gtest.h>

#include <vector>

#include "graphics/renderer.h"
#include "tests/world/world_support.h"
#include "world/world.h"

using namespace world_testing;

namespace {

struct WorldDraw : ::testing::Test {
  WorldDraw() : Screen(nullptr, 16, 16, nullptr) {
    Screen.Width = 800;
    Screen.Height = 600;
  }

  // A type with one frame and its hot spot, so that its objects draw.
  scripted_type &Drawable(int32_t id, int32_t size) {
    scripted_type &t = S.AddType(id, true, size);
    t.Frames.Add("f.bmp", SPR_FormatKeyed, 0, 0, 4, 4, 0);
    t.HotX = 3;
    t.HotY = 5;
    t.GraphicsLoaded = 1; // nothing to load: the frames are only queued
    return t;
  }

  // Where the items of the frame were queued, in drawing order.
  std::vector<std::pair<int, int>> Queued() {
    std::vector<std::pair<int, int>> at;
    for (std::size_t i = 0; i < Screen.Current->Size(); ++i)
      at.emplace_back((*Screen.Current)[i].X, (*Screen.Current)[i].Y);
    return at;
  }

  small_world S;
  renderer Screen;
};

TEST_F(WorldDraw, ProjectsIsometrically) {
  const struct {
    int32_t Cx, Cy, Cz, X, Y, Z, Sx, Sy;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 400, 204},       // the camera point is the view's centre
      {0, 0, 0, 100, 0, 0, 486, 254},     // +x: right and down
      {0, 0, 0, 0, 100, 0, 314, 254},     // +y: left and down
      {0, 0, 0, 0, 0, 10, 400, 194},      // +z: up
      {0, 0, 0, -100, -100, 0, 400, 104}, // toward the viewer's top
      {100, 0, 0, 100, 0, 0, 399, 204},   // the truncations of the game's arithmetic
      {0, 0, 20, 0, 0, 0, 400, 224},
  };
  for (const auto &c : cases) {
    S.World.Draw(Screen, fixed(c.Cx), fixed(c.Cy), fixed(c.Cz), 800, 408);
    int sx, sy;
    S.World.ScreenPoint(fixed(c.X), fixed(c.Y), fixed(c.Z), &sx, &sy);
    EXPECT_EQ(sx, c.Sx) << c.X << "," << c.Y << "," << c.Z;
    EXPECT_EQ(sy, c.Sy) << c.X << "," << c.Y << "," << c.Z;
  }
}

TEST_F(WorldDraw, DrawsTheVisibleObjectsInDepthOrderAtTheirPoints) {
  scripted_type &type = Drawable(1, 16);
  // Upper layer: a lower Z is drawn first whatever the place.
  world_object *high = S.Place(type, -50, -50, 40);
  world_object *low = S.Place(type, 50, 50, 0);
  // Lower layer (below z = 0): before everything above.
  world_object *ground = S.Place(type, 0, 0, -100);
  world_object *hidden = S.Place(type, 10, 10, 0);
  hidden->Flags |= OF_Hidden;
  world_object *gone = S.Place(type, 20, 20, 0);
  S.World.RemoveObject(*gone);
  S.World.Draw(Screen, fixed(0), fixed(0), fixed(0), 800, 408);
  ASSERT_EQ(S.World.Visible.Size(), 4u);
  EXPECT_EQ(S.World.Visible[0], ground);
  // The two at Z 0 in the order of the grid's rules; the hidden one is
  // listed but draws nothing.
  EXPECT_TRUE((S.World.Visible[1] == low && S.World.Visible[2] == hidden) ||
              (S.World.Visible[1] == hidden && S.World.Visible[2] == low));
  EXPECT_EQ(S.World.Visible[3], high);
  for (world_object *obj : S.World.Visible)
    EXPECT_FALSE(obj->Flags & OF_Queried);
  std::vector<std::pair<int, int>> expect;
  for (world_object *obj : {ground, low, high}) {
    int sx, sy;
    S.World.ScreenPoint(obj->X, obj->Y, obj->Z, &sx, &sy);
    expect.emplace_back(sx - 3, sy - 5);
  }
  EXPECT_EQ(Queued(), expect);
  EXPECT_EQ(S.World.ViewWidth, 800);
  EXPECT_EQ(S.World.ViewHeight, 408);
  EXPECT_TRUE(CheckWorld(S.World));
}

TEST_F(WorldDraw, OnlyWhatIsNearTheViewIsListed) {
  small_world big(4096);
  scripted_type &type = big.AddType(1, false, 16);
  world_object *near = big.Place(type, 100, 0);
  big.Place(type, 1900, 1900);
  big.World.Draw(Screen, fixed(0), fixed(0), fixed(0), 800, 408);
  ASSERT_EQ(big.World.Visible.Size(), 1u);
  EXPECT_EQ(big.World.Visible[0], near);
  // An empty view of an empty world draws nothing.
  S.World.Draw(Screen, fixed(0), fixed(0), fixed(0), 800, 408);
  EXPECT_EQ(S.World.Visible.Size(), 0u);
}

} // namespace
