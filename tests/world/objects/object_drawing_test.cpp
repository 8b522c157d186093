/*
 * Checks which animation frame a world object queues in the renderer's draw list, and at which
 * position. The fixture ties one type, a world and an object together; the tests change the type,
 * the object or the clock, draw through DrawAt and compare the frame index it answers. DrawAt
 * empties the list first, so an answer reflects that one call and no earlier one.
 */
#include "world/objects/world_object.h"

#include <gtest/gtest.h>

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/renderer.h"
#include "tests/world/world_fixtures.h"

using namespace world_fixtures;

namespace {

struct ObjectDrawing : ::testing::Test {
  ObjectDrawing() : Screen(nullptr, 16, 16, nullptr) {
    Screen.Width = 800;
    Screen.Height = 600;
    Type.TypeID = 1;
    Type.HotX = 10;
    Type.HotY = 20;
    for (int i = 0; i < 6; ++i)
      Type.Frames.Add("f.bmp", SPR_FormatKeyed, 0, 0, 4, 4, 0);
    Type.Anims.PushBack(anim_record(2, 0, 6, 0));
    Type.Anims.PushBack(anim_record(1, 2, 3, 0)); // frames 2, 3, 4
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from the function and
    // does not compile in a constructor.
    EXPECT_EQ(Object.Init(&Type, fixed(0), fixed(0), fixed(0), &World), RES_Ok);
  }

  // What Draw queued this frame: the frame's index in the type, or -1.
  int Drawn() {
    draw_list &items = *Screen.Current;
    if (items.Size() == 0) return -1;
    EXPECT_EQ(items.Size(), 1u);
    for (std::size_t i = 0; i < Type.Frames.Count(); ++i)
      if (items[0].Image == &Type.Frames[i]) return int(i);
    ADD_FAILURE() << "a sprite of no frame";
    return -1;
  }
  int DrawAt(int32_t tick) {
    Screen.Current->Clear();
    World.Ticks = tick;
    Object.Draw(Screen, 300, 400);
    return Drawn();
  }

  renderer Screen;
  object_type Type;
  test_world World;
  world_object Object;
};

TEST_F(ObjectDrawing, PassiveObjectsFollowTheWorldClockThroughAnimationOne) {
  // The frame is 2 + Tick % 3: tick 301 leaves 1 and gives 3, and so does INT32_MAX, as 2147483647
  // % 3 is 1.
  struct tick_case {
    int32_t Tick;
    int Frame;
  } cases[] = {{0, 2}, {1, 3}, {2, 4}, {3, 2}, {301, 3}, {INT32_MAX, 3}};
  for (const tick_case &c : cases) {
    EXPECT_EQ(DrawAt(c.Tick), c.Frame) << c.Tick;
    EXPECT_EQ(Object.Frame, c.Frame) << c.Tick;
  }
  // At the screen point minus the hot spot, as a world item.
  const draw_item &item = (*Screen.Current)[0];
  EXPECT_EQ(item.X, 290);
  EXPECT_EQ(item.Y, 380);
  EXPECT_EQ(item.ID, 0);
}

TEST_F(ObjectDrawing, ActiveObjectsAndShortAnimationsKeepTheirFrame) {
  Type.Flags |= TF_Active;
  Object.Frame = 5;
  EXPECT_EQ(DrawAt(1), 5);
  Type.Flags &= ~TF_Active;
  // Taken as an animation, one frame from 2 on would give 2; the answer 5 shows that such a record
  // leaves the frame alone.
  FindAnimRecord(Type.Anims, 1)->FrameCount = 1;
  EXPECT_EQ(DrawAt(1), 5);
  Type.Anims.Clear();
  EXPECT_EQ(DrawAt(2), 5);
}

TEST_F(ObjectDrawing, HiddenObjectsAdvanceButAreNotDrawn) {
  Object.Flags |= OF_Hidden;
  EXPECT_EQ(DrawAt(1), -1);
  EXPECT_EQ(Object.Frame, 3);
}

TEST_F(ObjectDrawing, FramesOutsideTheTypesFramesDrawNothing) {
  Type.Flags |= TF_Active;
  for (int32_t frame : {-1, 6, 1000, INT32_MIN}) {
    Object.Frame = frame;
    EXPECT_EQ(DrawAt(0), -1) << frame;
  }
  // An animation that runs past the frames draws its frames that exist.
  Type.Flags &= ~TF_Active;
  // Ticks 0, 1 and 2 now ask for frames 4, 5 and 6, while the type's last index is 5.
  FindAnimRecord(Type.Anims, 1)->FirstFrame = 4;
  EXPECT_EQ(DrawAt(0), 4);
  EXPECT_EQ(DrawAt(1), 5);
  EXPECT_EQ(DrawAt(2), -1);
  FindAnimRecord(Type.Anims, 1)->FirstFrame = -3;
  EXPECT_EQ(DrawAt(0), -1);
}

TEST_F(ObjectDrawing, TheEffectsGoWithTheFrame) {
  effect_track track;
  track.SetEffect(CreateEffect(EFFECT_Brightness));
  Object.Effects.PushBack(track);
  Object.Effects.PushBack(effect_track()); // no effect: passed over
  // Fatal on failure, since the next line indexes item 0, which an empty list lacks.
  ASSERT_EQ(DrawAt(0), 2);
  EXPECT_EQ((*Screen.Current)[0].EffectCount(), 1u);
}

} // namespace
