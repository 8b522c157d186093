// The minimap's scale and projections, and its repaint from the world.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/hud/minimap_geometry.h"
#include "graphics/display_format.h"
#include "tests/frontend/hud/hud_world.h"
#include "world/combat/combat_rules.h"

using namespace hud_fixtures;

namespace {

uint16_t PixelOf(const sprite &s, int x, int y) {
  uint16_t v;
  std::memcpy(&v, s.Data.get() + 2 * (std::size_t(y) * std::size_t(s.Width) + std::size_t(x)), 2);
  return v;
}

sprite CopyOf(const sprite &s) {
  sprite c(s);
  return c;
}

} // namespace

TEST(MinimapScale, StandardWorldWithA208By128Picture) {
  hud_world level;
  const minimap_scale s = MinimapScale(level.W().Bounds, 208, 128);
  ASSERT_TRUE(s.Valid());
  EXPECT_EQ(s.B, 8192);
  EXPECT_EQ(s.A, 8192 * 221 / 128);
  EXPECT_EQ(s.SX, 68);
  EXPECT_EQ(s.SY, 64);
  // The picture's centre is the world's centre.
  const point2d centre = MinimapToWorld(s, 104, 64);
  EXPECT_EQ(centre.x.Raw, 0);
  EXPECT_EQ(centre.y.Raw, 0);
  const minimap_extent rect = ViewRectSize(s, 800, 600);
  EXPECT_EQ(rect.W, 11);
  EXPECT_EQ(rect.H, 9);
  // The view rectangle of a camera at the centre is centred on the picture.
  const minimap_pixel at = ViewRectPlace(s, rect, fixed(0), fixed(0));
  EXPECT_EQ(at.Column, 104 - 5);
  EXPECT_EQ(at.Row, 64 - 4);
}

// The middle of each edge of the picture lies at a corner of the world's
// diamond, within one step of the scale (68 screen pixels, some 80 world
// pixels); projected back it lands on the pixel it came from or the one
// before (the two projections round differently).
TEST(MinimapScale, EdgesOfThePictureAreTheCornersOfTheWorld) {
  hud_world level;
  const minimap_scale s = MinimapScale(level.W().Bounds, 208, 128);
  const box3d &b = level.W().Bounds;
  const struct {
    int A, Bp;
    fixed X, Y;
  } cases[] = {{0, 64, b.x0, b.y1},   // left: the screen-left corner
               {207, 64, b.x1, b.y0}, // right
               {104, 0, b.x0, b.y0},  // top
               {104, 127, b.x1, b.y1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel " << c.A << ", " << c.Bp);
    const point2d p = MinimapToWorld(s, c.A, c.Bp);
    EXPECT_NEAR(p.x.ToInt(), c.X.ToInt(), 80);
    EXPECT_NEAR(p.y.ToInt(), c.Y.ToInt(), 80);
    const minimap_pixel back = WorldToMinimap(s, p.x, p.y, fixed(0));
    EXPECT_NEAR(back.Column, c.A, 1);
    EXPECT_EQ(back.Row, c.Bp);
  }
}

// A picture of size 0, or one larger than the world measures, has no
// scale: nothing divides by 0 and the view rectangle has no size.
TEST(MinimapScale, PicturesWithoutAScale) {
  hud_world level;
  const box3d &b = level.W().Bounds;
  const struct { int W, H; } cases[] = {{0, 0}, {0, 128}, {208, 0}, {20000, 128}, {208, 9000}, {-5, 10}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    const minimap_scale s = MinimapScale(b, c.W, c.H);
    EXPECT_FALSE(s.Valid());
    const minimap_extent rect = ViewRectSize(s, 800, 600);
    EXPECT_EQ(rect.W, 0);
    EXPECT_EQ(rect.H, 0);
  }
  box3d flat = b;
  flat.x1 = flat.x0;
  flat.y1 = flat.y0;
  EXPECT_FALSE(MinimapScale(flat, 208, 128).Valid());
}

TEST(DrawMiniMap, DotsForOwnLiveShownUnitsOnly) {
  hud_world level(208, 128);
  world &w = level.W();
  const uint16_t grey = 0x8410, yellow = DisplayFormat().Color(255, 255, 0);
  const minimap_scale s = MinimapScale(w.Bounds, 208, 128);
  struct placed {
    world_object *Obj;
    bool Dot;
  };
  std::vector<placed> objects = {
      {&level.Unit(TYPE_Rifleman, 0, 0), true},
      {level.Builder.AddObject(TYPE_Tank, 1000, -1000, 0, 1), true},
      {level.Builder.AddObject(TYPE_House, -1500, 1500, 0, 1), true},
      {&level.Unit(TYPE_Rifleman, 2000, 2000, 2), false},          // hostile
      {&level.Unit(TYPE_Medic, -2000, 0, 0), false},               // neutral
      {level.Builder.AddObject(TYPE_Crate, 0, 2000, 0, 1), false}, // an item
  };
  unit_object &hidden = level.Unit(TYPE_Rifleman, 3000, 0);
  hidden.Flags |= OF_Hidden;
  unit_object &dead = level.Unit(TYPE_Rifleman, 0, -3000);
  dead.Health = 0;
  unit_object &removed = level.Unit(TYPE_Medic, -3000, -500);
  w.RemoveObject(removed);
  objects.push_back({&hidden, false});
  objects.push_back({&dead, false});

  sprite picture = CopyOf(w.MiniMap);
  const uint32_t before = picture.Version;
  ASSERT_TRUE(DrawMiniMap(picture, w));
  EXPECT_NE(picture.Version, before);
  for (const placed &p : objects) {
    const minimap_pixel at = WorldToMinimap(s, p.Obj->X, p.Obj->Y, p.Obj->Z);
    SCOPED_TRACE(testing::Message() << "object of type " << p.Obj->Type->TypeID << " at " << at.Column << ", "
                                    << at.Row);
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        EXPECT_EQ(PixelOf(picture, at.Column + dx, at.Row + dy), p.Dot ? yellow : grey);
  }
  const minimap_pixel removedAt = WorldToMinimap(s, removed.X, removed.Y, removed.Z);
  EXPECT_EQ(PixelOf(picture, removedAt.Column, removedAt.Row), grey);
}

// Transparent pixels of the stored image stay transparent under a dot and
// are never painted; pixels outside the world's diamond keep what the
// picture held.
TEST(DrawMiniMap, KeepsTransparentPixelsAndWhatLiesOutsideTheWorld) {
  hud_world level(208, 128);
  world &w = level.W();
  const minimap_scale s = MinimapScale(w.Bounds, 208, 128);
  unit_object &u = level.Unit(TYPE_Rifleman, 0, 0);
  const minimap_pixel at = WorldToMinimap(s, u.X, u.Y, u.Z);
  // A hole under the dot's first pixel.
  std::memset(w.MiniMap.Data.get() + 2 * (std::size_t(at.Row) * 208 + std::size_t(at.Column)), 0, 2);
  sprite picture = CopyOf(w.MiniMap);
  // The picture's corner lies outside the diamond: whatever it holds stays.
  const uint16_t mark = 0x1111;
  std::memcpy(picture.Data.get(), &mark, 2);
  ASSERT_TRUE(DrawMiniMap(picture, w));
  EXPECT_EQ(PixelOf(picture, at.Column, at.Row), 0);
  EXPECT_EQ(PixelOf(picture, at.Column + 1, at.Row), DisplayFormat().Color(255, 255, 0));
  EXPECT_EQ(PixelOf(picture, 0, 0), mark);
  // Inside the diamond the stored image comes back over an old dot.
  level.W().RemoveObject(u);
  ASSERT_TRUE(DrawMiniMap(picture, w));
  EXPECT_EQ(PixelOf(picture, at.Column + 1, at.Row), 0x8410);
}

TEST(DrawMiniMap, PaintsNothingWhenItCannot) {
  const struct {
    const char *Name;
    int PictureW, PictureH;
    bool DropSide, EmptyStored;
  } cases[] = {{"the player's side has no entry", 208, 128, true, false},
               {"the stored image has no pixels", 208, 128, false, true},
               {"the sizes differ", 100, 50, false, false},
               {"a picture of size 0", 0, 0, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    hud_world level(208, 128);
    world &w = level.W();
    level.Unit(TYPE_Rifleman, 0, 0);
    sprite picture;
    picture.Init("", c.PictureW, c.PictureH, 0, 0, SPR_ColorKey, 0, true);
    if (c.DropSide) w.OwnSide = 7;
    if (c.EmptyStored) w.MiniMap.FreeBitData();
    const uint32_t before = picture.Version;
    EXPECT_FALSE(DrawMiniMap(picture, w));
    EXPECT_EQ(picture.Version, before);
    for (uint64_t p = 0; p < picture.PixelCount(); ++p)
      ASSERT_EQ(picture.Data[2 * p] | picture.Data[2 * p + 1], 0);
  }
}
