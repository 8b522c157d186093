#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/result.h"
#include "platform/clock.h"
#include "tests/world/world_support.h"
#include "world/objects/world_object.h"
#include "world/sides/fog_map.h"
#include "world/world.h"

using namespace world_testing;

namespace {

// Who was ticked, in order, by the name each object carries in its Side.
struct tick_log {
  std::vector<int> Ticked;
  // The handler keeps a pointer to this log, so the log must stay where it is while the world is
  // stepped.
  scripted_type::handler Recorder() {
    return [this](world_object &obj, int event) {
      if (event == EV_Tick) Ticked.push_back(obj.Side);
    };
  }
};

world_object *Named(small_world &s, object_type &type, int name, int x = 0) {
  world_object *obj = s.Place(type, x, 0);
  // The name is set after the spawn, so a handler called for the spawn does not see it yet.
  if (obj) obj->Side = name;
  return obj;
}

TEST(WorldStep, TicksTheLiveActiveObjectsFromTheLastSlotDown) {
  small_world s;
  tick_log log;
  scripted_type &active = s.AddType(1, true);
  active.OnEvent = log.Recorder();
  scripted_type &passive = s.AddType(2, false);
  passive.OnEvent = log.Recorder();
  for (int name : {10, 11, 12})
    Named(s, active, name);
  Named(s, passive, 99);
  s.World.Step(1);
  // The names sit in slots 0, 1 and 2, so walking down gives 12, 11, 10. 99 is of a passive type
  // and gets no tick.
  EXPECT_EQ(log.Ticked, (std::vector<int>{12, 11, 10}));
  EXPECT_EQ(s.World.Ticks, 1);
  EXPECT_TRUE(CheckWorld(s.World));
}

TEST(WorldStep, HandlersMayAddAndRemoveObjectsDuringThePass) {
  small_world s;
  tick_log log;
  scripted_type &active = s.AddType(1, true);
  world_object *slot0 = Named(s, active, 0);
  world_object *slot1 = Named(s, active, 1);
  Named(s, active, 2);
  ASSERT_EQ(slot0->ID, object_table::ActiveId(0));
  // Slot 2 removes slot 1 and spawns an object, which takes a new slot at
  // the end and so waits for the next pass.
  active.OnEvent = [&](world_object &obj, int event) {
    if (event != EV_Tick) return;
    log.Ticked.push_back(obj.Side);
    // Ticks is still 0 while the first step runs, which limits this branch to that step.
    if (obj.Side == 2 && s.World.Ticks == 0) {
      s.World.RemoveObject(*slot1);
      Named(s, active, 3);
    }
  };
  s.World.Step(1);
  // Object 1 is removed before its slot is reached, and object 3 lands in slot 3, which a pass
  // going down from 2 does not meet.
  EXPECT_EQ(log.Ticked, (std::vector<int>{2, 0}));
  EXPECT_TRUE(CheckWorld(s.World));
  log.Ticked.clear();
  s.World.Step(1);
  EXPECT_EQ(log.Ticked, (std::vector<int>{3, 2, 0}));

  // A slot freed by the purge below the one visited is taken by a spawn
  // during the pass, and the new object is ticked in that same pass.
  s.World.RemoveObject(*slot0);
  active.OnEvent = log.Recorder();
  // 2 + 31 steps make the 33 after which a removed object is purged. A single Step(33) would run
  // only two.
  s.World.Step(2);
  for (int i = 0; i < 31; ++i)
    s.World.Step(1);
  ASSERT_EQ(s.World.Objects.ActiveSlot(0), nullptr);
  active.OnEvent = [&](world_object &obj, int event) {
    if (event != EV_Tick) return;
    log.Ticked.push_back(obj.Side);
    if (obj.Side == 3 && s.World.Objects.ActiveSlot(0) == nullptr) Named(s, active, 4);
  };
  log.Ticked.clear();
  s.World.Step(1);
  // Slot 3, then slot 2, then the refilled slot 0, which still lay ahead when the spawn was made.
  EXPECT_EQ(log.Ticked, (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(s.World.Objects.ActiveSlot(0)->Side, 4);
  EXPECT_TRUE(CheckWorld(s.World));
}

TEST(WorldStep, ARemovedObjectLeavesPlayAtOnceAndTheTableAfter33Steps) {
  small_world s;
  tick_log log;
  scripted_type &active = s.AddType(1, true);
  active.OnEvent = log.Recorder();
  world_object *obj = Named(s, active, 7);
  const int32_t id = obj->ID;
  s.World.RemoveObject(*obj);
  s.World.RemoveObject(*obj); // a second removal changes nothing
  EXPECT_EQ(obj->RefCount, 0);
  EXPECT_EQ(s.World.Objects.GetObject(id), nullptr);
  EXPECT_TRUE(CheckWorld(s.World));
  for (int step = 1; step <= 32; ++step) {
    s.World.Step(1);
    // The slot still holds the object although GetObject no longer finds it by its id.
    ASSERT_EQ(s.World.Objects.ActiveSlot(0), obj) << step;
  }
  s.World.Step(1);
  EXPECT_EQ(s.World.Objects.ActiveSlot(0), nullptr);
  EXPECT_TRUE(log.Ticked.empty());
}

TEST(WorldStep, StepRunsAtMostTwoSteps) {
  small_world s;
  const struct { int Asked, Run; } cases[] = {{0, 0}, {-3, 0}, {1, 1}, {2, 2}, {5, 2}};
  for (const auto &c : cases) {
    const int32_t before = s.World.Ticks;
    s.World.Step(c.Asked);
    EXPECT_EQ(s.World.Ticks - before, c.Run) << c.Asked;
  }
}

TEST(WorldStep, TickFollowsTheClockAndCountsThePlayTime) {
  small_world s;
  s.World.ResetTimer();
  // At 24 steps a second one step is 41666 microseconds, more than the 30 ms below.
  const int64_t unit = 1000000 / 24;
  // No unit has passed: no step, but the time counts.
  s.Clock.AdvanceMs(30);
  s.World.Tick();
  EXPECT_EQ(s.World.Ticks, 0);
  EXPECT_EQ(s.World.PlayTime, 30);
  // Five units at once: two steps, the rest dropped.
  s.Clock.AdvanceMicroseconds(5 * unit + 10);
  s.World.Tick();
  EXPECT_EQ(s.World.Ticks, 2);
  s.World.Tick();
  EXPECT_EQ(s.World.Ticks, 2);
  s.Clock.AdvanceMicroseconds(unit);
  s.World.Tick();
  EXPECT_EQ(s.World.Ticks, 3);
  // 250006 microseconds count as 250 ms. Taken singly, 208340 and 41666 would give 208 + 41 = 249,
  // so the fractions of a millisecond must carry over from one Tick to the next.
  EXPECT_EQ(s.World.PlayTime, 30 + (6 * unit + 10) / 1000);
  // A reset restarts the count from now.
  s.Clock.AdvanceMs(5000);
  s.World.ResetTimer();
  s.World.Tick();
  EXPECT_EQ(s.World.Ticks, 3);
  EXPECT_EQ(s.World.PlayTime, 30 + (6 * unit + 10) / 1000);
}

TEST(WorldStep, FogDecaysOnEveryEighthStep) {
  small_world s;
  fog_map &m = s.World.Sides.Maps.emplace_back(8, 8);
  m.SideId = 1;
  *m.GetCell(2, 2) = FOG_Visible;
  s.World.Ticks = 6;
  s.World.Step(1); // to 7
  EXPECT_EQ(*m.GetCell(2, 2), FOG_Visible);
  s.World.Step(1); // to 8
  EXPECT_EQ(*m.GetCell(2, 2), FOG_Explored | 48);
  s.World.Step(1); // to 9
  EXPECT_EQ(*m.GetCell(2, 2), FOG_Explored | 48);
  // From 15 the step reaches 16, the next multiple of 8, and the cell loses 15: 48 - 15 = 33.
  s.World.Ticks = 15;
  s.World.Step(1);
  EXPECT_EQ(*m.GetCell(2, 2), FOG_Explored | 33);
}

TEST(WorldStep, ThePathFinderIsServedAfterTheTicks) {
  small_world s;
  path_finder &finder = *s.World.PathFinder;
  path_mover *mover = finder.AllocMover();
  ASSERT_TRUE(finder.PlaceMover(mover, 1, 1));
  for (int y = 0; y < finder.Height; ++y)
    for (int x = 0; x < finder.Width; ++x)
      finder.GetCell(x, y)->Cost = 0;
  // The request is queued by a tick handler, as an order would.
  scripted_type &active = s.AddType(1, true);
  active.OnEvent = [&](world_object &, int event) {
    // Queued while the first step ticks its objects; the checks below hold only if requests are
    // served later in that same step.
    if (event == EV_Tick && s.World.Ticks == 0) finder.QueueRequest(mover, 6, 4, SEARCH_Path);
  };
  s.Place(active, 0, 0);
  s.World.Step(1);
  EXPECT_FALSE(mover->Flags & MOVER_NoPath);
  EXPECT_GT(mover->StepCount, 0);
  EXPECT_EQ(mover->TargetX, 6);
}

TEST(WorldSpawn, PlacesInsideTheBoundsAndTellsTheObjectBeforeStoringIt) {
  small_world s; // bounds -512..512 px
  scripted_type &type = s.AddType(1, false, 40);
  int events = 0;
  type.OnEvent = [&](world_object &obj, int event) {
    if (event != EV_Spawned) return;
    ++events;
    EXPECT_EQ(obj.ID, 0); // no id yet
    obj.Side = 5;         // carried into the stored copy
  };
  const struct {
    int32_t X, ExpectX;
  } cases[] = {{600, 512 - 40}, {490, 512 - 40}, {472, 472}, {-600, -512}, {0, 0}};
  // The object is 40 px wide and must fit as a whole: 490 + 40 passes 512, so it moves to 472,
  // while 472 itself just fits. The height goes the same way, 300 becoming 256 - 40 = 216.
  for (const auto &c : cases) {
    world_object *obj = s.Place(type, c.X, 0, 300);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->X, fixed(c.ExpectX)) << c.X;
    EXPECT_EQ(obj->Z, fixed(256 - 40)) << c.X;
    EXPECT_EQ(obj->Side, 5);
    EXPECT_NE(obj->ID, 0);
    EXPECT_EQ(obj->World, &s.World);
  }
  EXPECT_EQ(events, 5);
  EXPECT_TRUE(CheckWorld(s.World));

  // A kind that makes no objects spawns nothing and hears of nothing.
  scripted_type &weapon = s.AddType(2, false);
  weapon.Kind = KIND_Weapon;
  // Counts events of whatever kind, so the unchanged 5 below shows that none was sent.
  weapon.OnEvent = [&](world_object &, int) { ++events; };
  EXPECT_EQ(s.Place(weapon, 0, 0), nullptr);
  EXPECT_EQ(events, 5);
}

TEST(WorldAdd, TakesTheObjectInWithTheWorldsReferenceAsItsOnlyOne) {
  small_world s;
  scripted_type &type = s.AddType(1, false);
  auto mine = std::make_unique<world_object>();
  ASSERT_EQ(mine->Init(&type, fixed(10), fixed(20), fixed(0), nullptr), RES_Ok);
  mine->Flags |= OF_Removed;
  mine->RefCount = 5; // as a record may hold it
  world_object *given = mine.get();
  world_object *stored = s.World.AddObject(std::move(mine));
  ASSERT_EQ(stored, given);
  EXPECT_EQ(stored->World, &s.World);
  EXPECT_EQ(stored->RefCount, 1);
  EXPECT_FALSE(stored->Flags & OF_Removed);
  EXPECT_EQ(s.World.Objects.GetObject(stored->ID), stored);
  EXPECT_TRUE(CheckWorld(s.World));
  // Nothing, or an object without a type, is not taken in (and is deleted).
  EXPECT_EQ(s.World.AddObject(nullptr), nullptr);
  EXPECT_EQ(s.World.AddObject(std::make_unique<world_object>()), nullptr);
  EXPECT_TRUE(CheckWorld(s.World));
}

TEST(WorldBox, ClampBoxAndCounters) {
  small_world s;
  // Only coordinates past a limit move, here x0, z0, y1 and z1; y0 and x1 keep their values.
  box3d b(fixed(-600), fixed(-10), fixed(-300), fixed(20), fixed(700), fixed(300));
  s.World.ClampBox(b);
  EXPECT_EQ(b.x0, fixed(-512));
  EXPECT_EQ(b.y0, fixed(-10));
  EXPECT_EQ(b.z0, fixed(-256));
  EXPECT_EQ(b.x1, fixed(20));
  EXPECT_EQ(b.y1, fixed(512));
  EXPECT_EQ(b.z1, fixed(256));
  for (int i = 0; i < 4; ++i)
    s.World.Reserved[i] = i + 1;
  // Clears entries 1 and 3 and leaves 0 and 2 as they are.
  s.World.ResetCounters();
  EXPECT_EQ(s.World.Reserved[0], 1);
  EXPECT_EQ(s.World.Reserved[1], 0);
  EXPECT_EQ(s.World.Reserved[2], 3);
  EXPECT_EQ(s.World.Reserved[3], 0);
}

} // namespace
