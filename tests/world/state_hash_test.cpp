#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/random_table.h"
#include "engine/result.h"
#include "tests/testing/temp_dir.h"
#include "tests/world/world_support.h"
#include "tools/level_builder/headless_world.h"
#include "tools/level_builder/level_builder.h"

using namespace world_testing;

namespace {

// A busy little world: wanderers that move at random every step, and now
// and then one drops a marker that is removed again a while later.
struct busy_world {
  explicit busy_world(int shift = 0) {
    scripted_type &marker = S.AddType(2, true, 8);
    marker.OnEvent = [this](world_object &obj, int event) {
      if (event == EV_Tick && S.World.Ticks - obj.Side > 20) S.World.RemoveObject(obj);
    };
    scripted_type &wanderer = S.AddType(1, true, 16);
    wanderer.OnEvent = [this, &marker](world_object &obj, int event) {
      if (event != EV_Tick) return;
      const int dx = (GetRandom().Raw & 7) - 3, dy = (GetRandom().Raw & 7) - 3;
      S.World.Grid.Move(obj, obj.X + fixed(dx), obj.Y + fixed(dy), obj.Z);
      if ((GetRandom2().Raw & 31) == 0) {
        world_object *m = S.World.SpawnObject(marker, obj.X, obj.Y, obj.Z);
        if (m) m->Side = S.World.Ticks;
      }
    };
    for (int i = 0; i < 12; ++i)
      S.Place(wanderer, -300 + 50 * i + (i == 5 ? shift : 0), 30 * (i % 4));
  }
  // Steps from the random table's fixed position: the table is the whole
  // program's, so runs that are compared take turns, each from the start.
  void Run(int steps) {
    headless_world::SetRandomPosition(40);
    for (int i = 0; i < steps; ++i)
      S.World.Step(1);
  }
  small_world S;
};

TEST(StateHash, EqualForTheSameRunAndDifferentForAnotherInput) {
  busy_world a, b, shifted(1);
  a.Run(300);
  const uint64_t first = a.S.World.StateHash();
  EXPECT_TRUE(CheckWorld(a.S.World));
  EXPECT_GT(a.S.World.Objects.ActiveSlots(), 12u); // markers came and went
  b.Run(300);
  EXPECT_EQ(b.S.World.StateHash(), first);
  shifted.Run(300);
  EXPECT_NE(shifted.S.World.StateHash(), first);
  // One more step is another state.
  b.S.World.Step(1);
  EXPECT_NE(b.S.World.StateHash(), first);
}

TEST(StateHash, LeavesOutTheWallClockAndTheSoundChannels) {
  busy_world a, b;
  a.Run(2);
  const int position = random_index;
  b.Run(2);
  ASSERT_EQ(random_index, position);
  b.S.World.PlayTime = 99999;
  b.S.World.PlayTimeStamp = 12345;
  b.S.World.AmbientChannel = 7;
  EXPECT_EQ(a.S.World.StateHash(), b.S.World.StateHash());
  // What the world saves counts, to the last counter.
  b.S.World.Reserved[3] = 1;
  EXPECT_NE(a.S.World.StateHash(), b.S.World.StateHash());
  b.S.World.Reserved[3] = 0;
  b.S.World.AmbientSound = 2;
  EXPECT_NE(a.S.World.StateHash(), b.S.World.StateHash());
  b.S.World.AmbientSound = 0;
  // So do the random table's positions, which the next steps read.
  const uint64_t before = a.S.World.StateHash();
  const int saved = random_index2;
  random_index2 = (random_index2 + 1) & 0xFF;
  EXPECT_NE(a.S.World.StateHash(), before);
  random_index2 = saved;
  EXPECT_EQ(a.S.World.StateHash(), before);
}

// A built level run headless twice gives the same hash at every point; a
// level with one object a pixel elsewhere does not.
TEST(StateHash, HeadlessRunsOfABuiltLevel) {
  testing_support::temp_dir dir;
  for (int shift : {0, 1}) {
    level_builder built("hash", 512, 512);
    built.AddGround(1, "turf");
    built.CoverWithGround(1);
    built.AddType(KIND_Object, 2, "crate", uint32_t(TF_Active) | WithSubclass(CLASS_Obstacle, 1), 16, 16, 16);
    built.AddObject(2, 10 + shift, 20, 0);
    built.AddSide(1);
    ASSERT_EQ(built.Write(dir.Path(), shift ? "shifted.lvl" : "hash.lvl"), RES_Ok);
  }
  uint64_t hashes[3];
  for (int run = 0; run < 3; ++run) {
    headless_world h(17, 512, 512);
    ASSERT_EQ(h.Load(dir.Path(), run == 2 ? "shifted.lvl" : "hash.lvl"), RES_Ok);
    *h.World->Sides.FindSide(1)->GetCell(5, 5) = FOG_Visible;
    h.Run(39);
    EXPECT_EQ(h.World->Ticks, 39);
    EXPECT_EQ(*h.World->Sides.FindSide(1)->GetCell(5, 5), FOG_Explored | 3);
    hashes[run] = h.Hash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_NE(hashes[0], hashes[2]);
}

} // namespace
