#include <gtest/gtest.h>

#include <cstdlib>

#include "control/orders/movement_orders.h"
#include "control/units/unit_mind.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "tests/testing/temp_dir.h"
#include "tools/level_builder/headless_world.h"
#include "tools/level_builder/level_builder.h"
#include "world/units/unit_object.h"

namespace {

// A level of two soldiers, one of them ordered to walk, written by the
// level builder: what a level file and a save game hold of units.
void BuildLevel(const std::string &dir) {
  BuildTrigTables();
  level_builder built(std::make_unique<unit_minds>(), "squad", 1024, 1024);
  object_type *type =
      built.AddType(KIND_Unit, 1, "soldier", uint32_t(TF_Active) | CLASS_Infantry, 12, 12, 24);
  ASSERT_NE(type, nullptr);
  for (int32_t code : {UA_Stand, UA_Lie, UA_Walk, UA_Crawl, UA_DieStanding}) {
    dir_anim_record r(code);
    r.FrameCount = 16;
    r.Speed = ANIM_Cycle / 8;
    type->Anims.PushBack(r);
  }
  built.AddSide(1);
  // Ground everywhere, so that every path cell may be crossed.
  built.AddGround(2, "turf");
  built.CoverWithGround(2);
  unit_object *walker = As<unit_object>(built.AddObject(1, -100, -100, 0, 1));
  ASSERT_NE(walker, nullptr);
  ASSERT_NE(As<unit_object>(built.AddObject(1, 50, 60, 0, 1)), nullptr);
  MindOf(*walker)->Orders.SetOrder(std::make_unique<order_move>(fixed(200), fixed(150)));
  walker->Ammo = 7;
  ASSERT_EQ(built.Write(dir, "squad.lvl"), RES_Ok);
}

unit_object *FirstUnit(world &w) {
  for (std::size_t i = 0; i < w.Objects.ActiveSlots(); ++i)
    if (unit_object *u = As<unit_object>(w.Objects.ActiveSlot(i))) return u;
  return nullptr;
}

} // namespace

TEST(UnitLevels, UnitsOfALevelLoadWithTheirOrdersAndMoversAndRunTheSameTwice) {
  testing_support::temp_dir dir;
  BuildLevel(dir.Path());
  uint64_t hashes[2];
  for (int run = 0; run < 2; ++run) {
    headless_world h(std::make_unique<unit_minds>(), 5, 1024, 1024);
    ASSERT_EQ(h.Load(dir.Path(), "squad.lvl"), RES_Ok);
    unit_object *walker = FirstUnit(*h.World);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->Ammo, 7);
    ASSERT_NE(walker->Mover, nullptr);
    EXPECT_EQ(MindOf(*walker)->Orders.CurrentKind(), ORDER_Move);
    EXPECT_EQ(MindOf(*walker)->List.Running()->GetKind(), BEHAVIOUR_Sentry);
    h.Run(2000);
    // Under way toward its goal.
    EXPECT_GT(walker->X.Raw, fixed(-100).Raw);
    EXPECT_GT(walker->Y.Raw, fixed(-100).Raw);
    hashes[run] = h.Hash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

// A built level's units stand on their path cells, as spawned units do: a
// standing soldier holds its cell against the others' paths.
TEST(UnitLevels, TheUnitsOfABuiltLevelHoldTheirPathCells) {
  testing_support::temp_dir dir;
  BuildLevel(dir.Path());
  headless_world h(std::make_unique<unit_minds>(), 5, 1024, 1024);
  ASSERT_EQ(h.Load(dir.Path(), "squad.lvl"), RES_Ok);
  int units = 0;
  for (std::size_t i = 0; i < h.World->Objects.ActiveSlots(); ++i) {
    unit_object *u = As<unit_object>(h.World->Objects.ActiveSlot(i));
    if (!u) continue;
    ++units;
    ASSERT_NE(u->Mover, nullptr);
    EXPECT_TRUE(u->Mover->Placed);
    int cx = u->X.ToInt(), cy = u->Y.ToInt();
    h.World->PointToCell(&cx, &cy);
    const path_cell *cell = h.World->PathFinder->GetCell(cx, cy);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Occupant, h.World->PathFinder->MoverIndex(u->Mover));
  }
  EXPECT_EQ(units, 2);
}
