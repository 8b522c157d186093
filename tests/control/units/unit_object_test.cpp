#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "tests/control/units/unit_fixtures.h"
#include "world/combat/combat_rules.h"
#include "world/particles/particle_object.h"

using namespace unit_fixtures;

namespace {

// Soldier and Medkit point at the library's copies, not at the types first made, so a change
// through them reaches the units spawned next. The type ids are 1 for the soldier, 2 for its
// weapon and 3 for the item, and the tests use these numbers directly.
struct Units : ::testing::Test {
  Units() {
    Soldier = &World.Hold(MakeInfantry(1));
    Soldier->WeaponType = 2;
    World.Hold(MakeWeapon(2, 100, 30));
    Medkit = &World.Hold(MakeItem(3));
  }
  unit_object &Spawn(int x, int y, int side = 1) {
    unit_object &u = World.Spawn(*Soldier, x, y);
    // The side is set after the spawn, so the spawn handler has already run without it.
    u.Side = side;
    return u;
  }

  mini_world World{64, 64};
  unit_type *Soldier;
  scripted_item *Medkit;
};

} // namespace

TEST_F(Units, ANewUnitTakesItsTypesValuesAndIdlesAsItsAnimationsAllow) {
  Soldier->StartItems.PushBack({3, {}});
  Soldier->MaxHealth = 20000;
  Soldier->Speed = 600;
  const int before = random_index;
  unit_object &u = Spawn(16, 32);
  EXPECT_EQ(u.TickCount, random_table[(before + 1) & 255]);
  EXPECT_EQ(u.Action.Current.Code, UA_Stand);
  EXPECT_EQ(u.Health, 20000);
  EXPECT_EQ(u.Speed, 600);
  EXPECT_EQ(u.Ammo, 30);
  EXPECT_EQ(u.GetAmmoPercent(), 100);
  ASSERT_EQ(u.Items.Size(), 1u);
  ASSERT_NE(u.Mover, nullptr);
  // The mover stands on the unit's cell (the world begins at -512 px).
  EXPECT_EQ(u.Mover->X, (16 + 512) / 16);
  EXPECT_EQ(u.Mover->Y, (32 + 512) / 16);
  EXPECT_EQ(u.Mover->Width, 1);
  // Its first behaviour: a sentry, but for indicators, which hide, and
  // shuttles.
  EXPECT_EQ(MindOf(u)->List.Running()->GetKind(), BEHAVIOUR_Sentry);
  for (uint32_t low : {0x58u, 0x4Bu}) {
    Soldier->Flags = (Soldier->Flags & ~0xFFu) | low;
    EXPECT_EQ(MindOf(Spawn(0, 0))->List.Running()->GetKind(),
              low == 0x58 ? BEHAVIOUR_Hide : BEHAVIOUR_Shuttle);
  }
  Soldier->Flags = (Soldier->Flags & ~0xFFu) | CLASS_Infantry;

  // Without animation 7 the unit drives straight on; without 30 either it
  // does nothing.
  for (int32_t drop : {UA_Stand, UA_DriveStraight}) {
    for (anim_record &r : Soldier->Anims)
      if (r.ID == drop) r.ID = 99;
    EXPECT_EQ(Spawn(0, 0).Action.Current.Code, drop == UA_Stand ? UA_DriveStraight : UA_None);
  }
  // A weapon id naming a type that is no weapon gives no ammunition.
  Soldier->WeaponType = 3;
  unit_object &unarmed = Spawn(0, 0);
  EXPECT_EQ(unarmed.Ammo, 0);
  unarmed.Ammo = 10;
  EXPECT_EQ(unarmed.GetAmmoPercent(), 0);
}

TEST_F(Units, TheHitEffectAppearsForDamageOnAShownUnit) {
  object_type &effect = World.Hold(MakeItem(9, 0x07));
  effect.Flags |= TF_Active;
  Soldier->HitEffectType = 9;
  unit_object &u = Spawn(0, 0);
  auto effects = [&] {
    int n = 0;
    for (size_t i = 0; i < World.Objects().ActiveSlots(); ++i)
      if (world_object *o = World.Objects().ActiveSlot(i); o && o->Type == &effect) ++n;
    return n;
  };
  u.Hit(nullptr, 0);
  EXPECT_EQ(effects(), 0);
  u.Hit(nullptr, 500);
  EXPECT_EQ(effects(), 1);
  u.Flags |= OF_Hidden;
  u.Hit(nullptr, 500);
  EXPECT_EQ(effects(), 1);

  // A particle effect lasts 15 steps, whatever its animation says.
  auto puffType = std::make_unique<particle_type>();
  puffType->TypeID = 10;
  puffType->Flags |= TF_Active;
  particle_type &puff = World.Hold(std::move(puffType));
  Soldier->HitEffectType = 10;
  unit_object &v = Spawn(0, 0);
  v.Hit(nullptr, 500);
  int puffs = 0;
  for (size_t i = 0; i < World.Objects().ActiveSlots(); ++i)
    if (particle_object *p = As<particle_object>(World.Objects().ActiveSlot(i)); p && p->Type == &puff) {
      ++puffs;
      EXPECT_EQ(p->LifeTotal, 15);
      EXPECT_EQ(p->LifeLeft, 15);
    }
  EXPECT_EQ(puffs, 1);
}

// A spawned unit stands on its path cell from the start (the stored copy
// takes the cell its original held while the spawn handler ran); a second
// unit spawned there stands off the grid.
TEST_F(Units, ASpawnedUnitHoldsItsPathCell) {
  unit_object &u = Spawn(40, 72);
  ASSERT_NE(u.Mover, nullptr);
  int cx = 40, cy = 72;
  // The pixel point is turned into a cell in place: 40 becomes (40 + 512) / 16 = 34 and 72 becomes
  // 36, both rounded down.
  World.W().PointToCell(&cx, &cy);
  EXPECT_EQ(u.Mover->X, cx);
  EXPECT_EQ(u.Mover->Y, cy);
  EXPECT_TRUE(World.Paths().IsCellOccupied(cx, cy));
  // The last argument names a mover whose own cells count as free. With another index the cell is
  // taken; with the unit's own index the same cell is free.
  EXPECT_FALSE(World.Paths().IsAreaFree(cx, cy, 1, 1, World.Paths().MoverIndex(u.Mover) + 1));
  EXPECT_TRUE(World.Paths().IsAreaFree(cx, cy, 1, 1, World.Paths().MoverIndex(u.Mover)));
}

TEST_F(Units, HitsAndAlarmsAreAnsweredByTheRunningBehaviour) {
  struct reaction_case {
    const char *Name;
    int32_t Kind, State;
    bool Busy; // the unit has a move order
    bool AttackerIsInfantry;
    bool Turns, Chases, Alerts;
  };
  for (const reaction_case &c : std::vector<reaction_case>{
           {"idle guard", BEHAVIOUR_Guard, 0, false, true, true, false, true},
           {"busy guard", BEHAVIOUR_Guard, 0, true, true, false, false, false},
           {"watching sentry", BEHAVIOUR_Sentry, 1, false, true, false, true, true},
           {"chasing roamer", BEHAVIOUR_Roam, 2, false, true, false, false, true},
           {"watching roamer hit by a variant", BEHAVIOUR_Roam, 1, false, false, false, false, false},
           {"no behaviour", 0, 0, false, true, false, false, false},
       }) {
    SCOPED_TRACE(c.Name);
    mini_world world(64, 64);
    auto &soldier = world.Hold(MakeInfantry(1));
    auto variant = std::make_unique<unit_variant_type>();
    variant->unit_type::operator=(soldier);
    variant->TypeID = 2;
    auto &raider = world.Hold(std::move(variant));
    unit_object &u = world.Spawn(soldier, 0, 0);
    unit_object &ally = world.Spawn(soldier, 100, 0);
    unit_object &far = world.Spawn(soldier, 300, 0);
    unit_object &attacker =
        world.Spawn(c.AttackerIsInfantry ? static_cast<unit_type &>(soldier) : raider, 0, 50);
    u.Side = ally.Side = far.Side = 1;
    attacker.Side = 2;
    Behave(u, c.Kind, c.State);
    // The allies watch: an alarm makes a watching sentry chase.
    for (unit_object *a : {&ally, &far, &attacker})
      Behave(*a, BEHAVIOUR_Sentry, 1);
    if (c.Busy) OrdersOf(u).SetOrder(std::make_unique<order_move>(fixed(9), fixed(9)));
    u.Facing = 0;
    u.Type->SendEvent(u, EV_Hit, EventArg(&attacker), 100);

    EXPECT_EQ(u.Facing, c.Turns ? DirectionTo(u, attacker) : 0);
    EXPECT_EQ(ChasedBy(u), c.Chases ? attacker.ID : 0);
    if (c.Chases) {
      auto *chase = dynamic_cast<order_move_to_object *>(OrdersOf(u).Current());
      ASSERT_NE(chase, nullptr);
      EXPECT_EQ(chase->ObjectID, attacker.ID);
      EXPECT_EQ(chase->Target.x, attacker.X + (attacker.SizeX >> 1));
      EXPECT_EQ(chase->Priority, ORDER_PriorityOrdinary);
    }
    // The alarm reaches the ally within 256 px of the same side only.
    EXPECT_EQ(ChasedBy(ally), c.Alerts ? attacker.ID : 0);
    EXPECT_EQ(ChasedBy(far), 0);
    EXPECT_EQ(ChasedBy(attacker), 0);
  }
}

TEST_F(Units, AnAlarmTurnsAnIdleWatchingGuardTheWayTheAllyFaces) {
  unit_object &u = Spawn(0, 0);
  unit_object &ally = Spawn(50, 0);
  unit_object &enemy = Spawn(0, 80, 2);
  ally.Facing = 99;
  Behave(u, BEHAVIOUR_Guard, 0);
  // The first argument is the ally raising the alarm, the second the one who attacked. In state 0
  // the guard ignores both.
  u.Type->SendEvent(u, EV_Alert, EventArg(&ally), EventArg(&enemy));
  EXPECT_EQ(u.Facing, 0);
  MindOf(u)->List.Running()->State = 1;
  u.Type->SendEvent(u, EV_Alert, EventArg(&ally), EventArg(&enemy));
  EXPECT_EQ(u.Facing, 99);
  EXPECT_EQ(OrdersOf(u).Current(), nullptr);
  // A sentry whose attacker is gone has no one to chase.
  Behave(u, BEHAVIOUR_Sentry, 1);
  u.Type->SendEvent(u, EV_Alert, EventArg(&ally), 0);
  EXPECT_EQ(MindOf(u)->List.Running()->State, 1);
  EXPECT_EQ(OrdersOf(u).Current(), nullptr);
}

TEST_F(Units, CarriedItemsTakenAwayByTheirHandlersAreEachSeenOnce) {
  unit_object &u = Spawn(0, 0);
  for (int i = 0; i < 5; ++i)
    u.Items.PushBack({3, {i}});
  u.Items.PushBack({77, {}}); // a type the level does not know
  std::vector<int> seen;
  Medkit->OnCarry = [&](carried_item &item, unit_object &) {
    seen.push_back(item.Data[0]);
    return 1;
  };
  // Each handler answers 1, which removes the record during the walk. Stepping on after a removal
  // would skip the next record and see just 0, 2 and 4. The unknown type has no handler to ask and
  // stays.
  u.TickItems();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_EQ(u.Items.Size(), 1u);
  EXPECT_EQ(u.Items[0].TypeID, 77);
}

TEST_F(Units, UsingAnItemTakesAwayTheRecordUsedWhateverTheHandlerDidToTheList) {
  struct use_case {
    const char *Name;
    int Used;
    // What the handler does to the list: erases the record at this index
    // (relative to the list as it is then), -1 nothing.
    int Drops;
    std::vector<int> Left;
  };
  // In the second case record 2 is used and the handler drops record 0, which moves the used one
  // to index 1. It must still be the one removed, leaving 1 and 3; erasing at the old index 2
  // would leave 1 and 2. When the handler drops the used record itself, nothing more may go.
  for (const use_case &c : std::vector<use_case>{
           {"nothing else", 2, -1, {0, 1, 3}},
           {"drops an earlier item", 2, 0, {1, 3}},
           {"drops a later item", 1, 3, {0, 2}},
           {"drops the item itself", 1, 1, {0, 2, 3}},
           {"first item drops a later one", 0, 2, {1, 3}},
       }) {
    SCOPED_TRACE(c.Name);
    unit_object &u = Spawn(0, 0);
    for (int i = 0; i < 4; ++i)
      u.Items.PushBack({3, {i}});
    Medkit->OnUse = [&](carried_item &, unit_object &user) {
      if (c.Drops >= 0) {
        EXPECT_TRUE(user.DropItem(c.Drops));
      }
      // The answer 1 says that the item is used up; with 0 it would stay in the list.
      return 1;
    };
    item_use use;
    use.User = &u;
    EXPECT_TRUE(u.UseItem(c.Used, EventArg(&use)));
    std::vector<int> left;
    for (const carried_item &item : u.Items)
      left.push_back(item.Data[0]);
    EXPECT_EQ(left, c.Left);
  }
  unit_object &u = Spawn(0, 0);
  EXPECT_FALSE(u.UseItem(0, 0));
  EXPECT_FALSE(u.UseItem(-1, 0));
  EXPECT_FALSE(u.DropItem(0));
}

TEST_F(Units, AUnitCarriesAtMostEightUsableItems) {
  object_type &gear = World.Hold(MakeItem(4, 0x16)); // carried, not usable
  unit_object &u = Spawn(0, 0);
  for (int i = 0; i < 7; ++i)
    u.Items.PushBack({3, {}});
  for (int i = 0; i < 3; ++i)
    u.Items.PushBack({gear.TypeID, {}});
  int used = 0;
  Medkit->OnUse = [&](carried_item &, unit_object &user) {
    EXPECT_EQ(&user, &u);
    ++used;
    return 0;
  };
  world_object *lying = World.SpawnObject(Medkit, fixed(20), fixed(0), fixed(0));
  ASSERT_NE(lying, nullptr);
  // Taking a usable item also uses it once, and the answer 0 keeps it. It becomes the eighth
  // usable item, behind seven medkits and three pieces of gear.
  EXPECT_TRUE(u.TakeItem(*lying));
  EXPECT_EQ(used, 1);
  EXPECT_TRUE(lying->Flags & OF_Removed);
  EXPECT_EQ(u.Items.Size(), 11u);
  // The argument counts usable items from 0 and the result is an index into the whole list: number
  // 7 lies at 10, past the gear at 7 to 9.
  EXPECT_EQ(u.FindUsableItem(7), 10);
  EXPECT_EQ(u.FindUsableItem(8), -1);
  world_object *more = World.SpawnObject(&gear, fixed(20), fixed(0), fixed(0));
  // With eight usable items the unit refuses even gear that is not usable, and the object stays on
  // the map.
  EXPECT_FALSE(u.TakeItem(*more));
  EXPECT_FALSE(more->Flags & OF_Removed);
  EXPECT_EQ(u.Items.Size(), 11u);
}

TEST_F(Units, TheSurfaceIsTheFirstObjectUnderTheUnit) {
  unit_object &u = Spawn(0, 0);
  // Only the unit itself: not ground.
  EXPECT_EQ(u.GetSurface(), 9);
  // The surface number sits above the class byte, here 3. The slab is 8 px high and placed at -8,
  // so its top meets the unit's feet at 0.
  object_type &sand = World.Hold(MakeItem(5, CLASS_Ground | (3u << 8)));
  sand.SizeX = sand.SizeY = fixed(64);
  sand.SizeZ = fixed(8);
  ASSERT_NE(World.SpawnObject(&sand, fixed(-20), fixed(-20), fixed(-8)), nullptr);
  EXPECT_EQ(u.GetSurface(), 3);
  EXPECT_EQ(FootstepCategory(3), SOUND_CategoryStepSand);
  // Nothing at all under a point above the world's floor in an empty spot.
  mini_world empty(16, 16);
  // This unit is never spawned, so the grid does not hold it and the search finds nothing, not
  // even the unit itself: 0 instead of 9.
  unit_object lone;
  lone.World = &empty.W();
  lone.X = lone.Y = fixed(10);
  lone.SizeX = lone.SizeY = fixed(4);
  EXPECT_EQ(lone.GetSurface(), 0);
}

TEST_F(Units, HidingTakesTheUnitOffThePathGridAndShowingPutsItBack) {
  unit_object &u = Spawn(40, 40);
  path_finder &paths = World.Paths();
  int cx = 40, cy = 40;
  World.W().PointToCell(&cx, &cy);
  // Showing first puts the unit on its cell, so the -1 after hiding comes from Hide.
  u.Show();
  EXPECT_EQ(paths.GetCell(cx, cy)->Occupant, paths.MoverIndex(u.Mover));
  EXPECT_TRUE(u.Hide());
  EXPECT_TRUE(u.Flags & OF_Hidden);
  EXPECT_EQ(paths.GetCell(cx, cy)->Occupant, -1);
  u.SetMover(nullptr);
  EXPECT_FALSE(u.Hide());
}

// A removed unit stands nowhere from the removal on: its cell is free for
// another unit at once and its queued request is gone, long before the
// purge deletes it.
TEST_F(Units, ARemovedUnitFreesItsPathCellAtOnce) {
  unit_object &u = Spawn(40, 40);
  path_finder &paths = World.Paths();
  const int cx = u.Mover->X, cy = u.Mover->Y;
  paths.QueueRequest(u.Mover, cx + 5, cy, SEARCH_Path);
  World.RemoveObject(u);
  EXPECT_EQ(u.Mover, nullptr);
  EXPECT_FALSE(paths.IsCellOccupied(cx, cy));
  EXPECT_EQ(paths.QueuedRequests(), 0);
  unit_object &next = Spawn(40, 40);
  ASSERT_NE(next.Mover, nullptr);
  EXPECT_EQ(paths.GetCell(cx, cy)->Occupant, paths.MoverIndex(next.Mover));
}

TEST_F(Units, EnemiesInViewAreTheHostileLiveOnesWithinTheFieldOfView) {
  // Sides 1, 2 and 3: 1 is hostile toward 2 only.
  for (int32_t side : {1, 2, 3}) {
    fog_map &m = World.W().Sides.Maps.emplace_back(4, 4);
    m.SideId = side;
  }
  // Rows and columns follow the order of the maps, so side 1 is at index 0. A relation of -1 is
  // hostile, and 0 is not.
  World.W().Sides.Relations = {{0, -1, 0}, {-1, 0, 0}, {0, 0, 0}};
  unit_object &u = Spawn(0, 0, 1);
  u.Facing = 128; // toward larger x
  unit_object &ahead = Spawn(80, 0, 2);
  // The angle is atan(60 / 80), about 37 degrees, which is 26 of the 256 steps of a full turn and
  // still inside the field of view.
  unit_object &aside = Spawn(80, 60, 2); // 26 steps off the facing
  unit_object &behind = Spawn(-80, 0, 2);
  unit_object &dead = Spawn(60, 10, 2);
  dead.Health = 0;
  unit_object &hidden = Spawn(70, -10, 2);
  hidden.Flags |= OF_Hidden;
  Spawn(90, 0, 3);  // not hostile
  Spawn(100, 0, 1); // a friend
  Spawn(0, 0, 0);   // neutral
  unit_object &far = Spawn(300, 0, 2);
  (void)far;
  object_array<world_object> seen;
  EXPECT_EQ(u.FindEnemiesInView(seen, fixed(256)), 2);
  std::vector<world_object *> list(seen.begin(), seen.end());
  EXPECT_EQ(list, (std::vector<world_object *>{&ahead, &aside}));
  // Facing away, the one behind is the one seen.
  u.Facing = 0;
  EXPECT_EQ(u.FindEnemiesInView(seen, fixed(256)), 1);
  EXPECT_EQ(seen[0], &behind);
  // A neutral unit sees nothing and leaves the list alone.
  u.Side = 0;
  EXPECT_EQ(u.FindEnemiesInView(seen, fixed(256)), 0);
  // The list still holds the find of the call before, so the returned count, not the list's size,
  // tells whether anything was seen.
  EXPECT_EQ(seen.Size(), 1u);
}
