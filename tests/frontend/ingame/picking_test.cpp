#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/sprites/sprite.h"
#include "tests/frontend/ingame/ingame_fixture.h"
#include "world/types/object_type.h"
#include "world/world.h"

using namespace ingame_testing;

namespace {

// The index of the object in the world's visible list; -1 when absent.
int VisibleIndex(world &w, const world_object *obj) {
  auto at = std::find(w.Visible.begin(), w.Visible.end(), obj);
  return at == w.Visible.end() ? -1 : int(at - w.Visible.begin());
}

TEST(Picking, ObjectAtTestsTheFrameBoxStrictlyAndItsOpaquePixels) {
  pitch p;
  world_object *soldier = p.Unit(TYPE_Soldier, 0, 0);
  ASSERT_NE(soldier, nullptr);
  // One pixel of the frame is see-through: (2, 3) inside the frame.
  sprite *frame = soldier->Type->FrameSprite(soldier->Frame);
  ASSERT_NE(frame, nullptr);
  frame->Flags |= SPR_ColorKey;
  const uint16_t key = frame->KeyColor();
  std::memcpy(frame->Data.get() + 2 * (3 * frame->Width + 2), &key, 2);
  p.Draw();
  const struct {
    int X, Y;
    bool Hit;
  } cases[] = {
      {316, 236, false}, // the left edge
      {320, 232, false}, // the top edge
      {324, 236, false}, // the right edge
      {320, 240, false}, // the bottom edge
      {317, 233, true},  // one pixel inside
      {323, 239, true},  // the last pixel inside
      {318, 235, false}, // the see-through pixel
      {320, 236, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(p.View->ObjectAt(c.X, c.Y) == soldier, c.Hit) << c.X << "," << c.Y;
}

TEST(Picking, OverlappingHiddenAndSceneryObjects) {
  pitch p;
  world_object *a = p.Unit(TYPE_Soldier, 0, 0);
  world_object *b = p.Unit(TYPE_Soldier, 2, 2);
  world_object *hidden = p.Unit(TYPE_Soldier, 1, 1);
  hidden->Flags |= OF_Hidden;
  world_object *tree = p.Object(TYPE_Tree, -1, -1);
  p.Draw();
  object_array<world_object> hits;
  world_object *top = p.View->ObjectAt(320, 236, hits);
  // Both soldiers are hit, in drawing order; the one drawn later answers.
  ASSERT_EQ(hits.Size(), 2u);
  EXPECT_LT(VisibleIndex(p.W, hits[0]), VisibleIndex(p.W, hits[1]));
  EXPECT_EQ(top, hits[1]);
  EXPECT_TRUE((top == a || top == b));
  // The hidden unit is never picked, the tree never by ObjectAt ...
  for (world_object *hit : hits)
    EXPECT_TRUE(hit != hidden && hit != tree);
  // ... but the rectangle collects the tree (and never the hidden unit).
  object_array<world_object> found;
  p.View->ObjectsInRect({300, 200, 340, 260}, found);
  EXPECT_NE(std::find(found.begin(), found.end(), tree), found.end());
  EXPECT_EQ(std::find(found.begin(), found.end(), hidden), found.end());
}

TEST(Picking, RectangleCollectsByScreenCentreOnly) {
  pitch p;
  world_object *soldier = p.Unit(TYPE_Soldier, 0, 0);
  p.Draw();
  // The frame's centre is (320, 236).
  const struct {
    screen_rect Rect;
    bool Found;
  } cases[] = {
      {{320, 236, 320, 236}, true},  // edges included
      {{318, 234, 330, 250}, true},  // the centre but not the whole frame
      {{321, 200, 400, 300}, false}, // right of the centre
      {{0, 0, 319, 479}, false},     {{0, 237, 639, 479}, false},
  };
  for (const auto &c : cases) {
    object_array<world_object> found;
    const int n = p.View->ObjectsInRect(c.Rect, found);
    EXPECT_EQ(n == 1 && found[0] == soldier, c.Found) << c.Rect.X1 << "," << c.Rect.Y1;
  }
}

TEST(Picking, EmptyViewAndEmptyFramesPickNothing) {
  pitch p;
  world_object *soldier = p.Unit(TYPE_Soldier, 0, 0);
  p.View->W = p.View->H = 0;
  p.Draw();
  object_array<world_object> found;
  p.View->ObjectsInRect({-1000, -1000, 1000, 1000}, found);
  EXPECT_EQ(p.View->ObjectAt(0, 0), nullptr);
  // A frame of no size is never hit, yet has a centre.
  p.View->W = PITCH_Width;
  p.View->H = PITCH_Height;
  p.Draw();
  soldier->Type->FrameSprite(soldier->Frame)->Width = 0;
  EXPECT_EQ(p.View->ObjectAt(320, 236), nullptr);
  EXPECT_EQ(p.View->ObjectsInRect({0, 0, 639, 479}, found), 1);
}

TEST(Picking, WorldPointAndCameraBounds) {
  pitch p;
  // The view's centre is the camera point; one pixel right is +147 x and
  // -147 y in fixed units, one pixel down +256 on both.
  point2d c = p.View->WorldPoint(320, 240);
  EXPECT_EQ(c.x.Raw, 0);
  EXPECT_EQ(c.y.Raw, 0);
  c = p.View->WorldPoint(321, 241);
  EXPECT_EQ(c.x.Raw, 147 + 256);
  EXPECT_EQ(c.y.Raw, -147 + 256);
  EXPECT_TRUE(p.View->MoveCamera(fixed(5000), fixed(-5000)));
  EXPECT_EQ(p.View->CameraX, p.W.Bounds.x1);
  EXPECT_EQ(p.View->CameraY, p.W.Bounds.y0);
  EXPECT_FALSE(p.View->MoveCamera(fixed(5000), fixed(-5000)));
}

} // namespace
