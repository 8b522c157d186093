#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/audio/sound_list.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "tests/control/units/unit_fixtures.h"
#include "world/combat/combat_rules.h"

using namespace unit_fixtures;

namespace {

// Type 1 is the soldier, type 2 its weapon with range 100 and a shot delay of 3, type 3 an item.
// Both units share the soldier type, so changing Soldier in a test affects Unit and Target alike,
// while Ammo, Health and WeaponType are set per unit.
struct Orders : ::testing::Test {
  Orders() {
    Soldier = &World.Hold(MakeInfantry(1));
    Soldier->WeaponType = 2;
    Soldier->Capabilities = CAP_Lie;
    World.Hold(MakeWeapon(2, 100, 30, 3));
    Medkit = &World.Hold(MakeItem(3));
    Unit = &World.Spawn(*Soldier, 0, 0);
    Target = &World.Spawn(*Soldier, 50, 0);
    Unit->Side = Target->Side = 1;
  }
  order_slot &Slot() { return OrdersOf(*Unit); }
  // The reference is taken before the move, because o is null afterwards. It stays usable only
  // while the slot still holds this order, so a test must not read it once the order has ended or
  // been replaced.
  template <typename T> T &Give(std::unique_ptr<T> o) {
    T &given = *o;
    EXPECT_TRUE(Slot().SetOrder(std::move(o)));
    return given;
  }
  // One order step of the unit's tick.
  void Update(int n = 1) {
    for (int i = 0; i < n; ++i)
      Slot().Update(*Unit);
  }

  mini_world World{64, 64};
  unit_type *Soldier;
  scripted_item *Medkit;
  unit_object *Unit;
  unit_object *Target;
};

// The order starts in State 1 and by default uses the unit's own weapon; ATTACK_Second makes it
// look up the one named by the unit's type.
std::unique_ptr<order_attack> Attack(int32_t target, int32_t weapon = ATTACK_Primary) {
  auto o = std::make_unique<order_attack>();
  o->State = 1;
  o->TargetID = target;
  o->Weapon = weapon;
  return o;
}

} // namespace

TEST_F(Orders, AUnitWhoseHealthIsGoneDiesOnceDroppingItsItems) {
  Soldier->Sounds.PushBack(World.Sounds().Add("cry.wav", SOUND_CategoryDeath));
  object_type &gear = World.Hold(MakeItem(4, 0x27));
  Unit->Items.PushBack({Medkit->TypeID, {}});
  Unit->Items.PushBack({gear.TypeID, {}});
  Unit->Items.PushBack({Medkit->TypeID, {}});
  Give(std::make_unique<order_move>(fixed(100), fixed(0)));
  Unit->Health = 0;
  const int before = random_index;
  Update();
  EXPECT_EQ(Slot().CurrentKind(), ORDER_Die);
  EXPECT_EQ(random_index, (before + 1) & 255); // one cry
  ASSERT_EQ(Unit->Items.Size(), 1u);
  EXPECT_EQ(Unit->Items[0].TypeID, gear.TypeID);
  EXPECT_EQ(Unit->Action.Current.Code, UA_DieStanding);
  // Dying is never replaced by an ordinary order, nor given again.
  EXPECT_FALSE(Slot().SetOrder(std::make_unique<order_idle>()));
  order *dying = Slot().Current();
  Update(5);
  EXPECT_EQ(Slot().Current(), dying);
  EXPECT_EQ(random_index, (before + 1) & 255);
}

TEST_F(Orders, RegenerationComesEvery32ndTickWhileStandingIdle) {
  Unit->Regen = 55;
  struct regen_case {
    int32_t Tick, Action, Health, After;
  };
  for (const regen_case &c : std::vector<regen_case>{{64, UA_Stand, 1000, 1005},
                                                     {65, UA_Stand, 1000, 1000},
                                                     {32, UA_Lie, 1000, 1000},
                                                     {0, UA_Stand, 25598, 25600}}) {
    Unit->TickCount = c.Tick;
    Unit->Action.Current.Code = c.Action;
    Unit->Health = c.Health;
    Update();
    EXPECT_EQ(Unit->Health, c.After) << c.Tick << " " << c.Action;
  }
}

// The limit is 25600 / 4 = 6400 and the comparison is strict: at 6400 the soldier keeps the
// ability, at 6399 it loses it. Losing it forces a standing soldier down and replaces its order
// with idle, but one already lying keeps its hold order. Recovering the ability does not make a
// lying soldier stand.
TEST_F(Orders, ASoldierBelowAQuarterOfItsHealthLiesDownAndMayNotStandUp) {
  struct lie_case {
    int32_t Health;
    int32_t LyingBefore;
    bool Ability;
    int32_t LyingAfter;
    bool Idles; // a new idle order was given
  };
  for (const lie_case &c : std::vector<lie_case>{{6400, 0, true, 0, false},
                                                 {6399, 0, false, 1, true},
                                                 {6399, 1, false, 1, false},
                                                 {6400, 1, true, 1, false},
                                                 {25600, 0, true, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.Health << " lying " << c.LyingBefore);
    Slot().Clear();
    Give(std::make_unique<order_hold_point>());
    Unit->Health = c.Health;
    Unit->Lying = c.LyingBefore;
    // CAP_Lie is left out before each step, so finding it afterwards proves that Update granted
    // it.
    Unit->Abilities = CAP_Move;
    Update();
    EXPECT_EQ(bool(Unit->Abilities & CAP_Lie), c.Ability);
    EXPECT_EQ(Unit->Lying, c.LyingAfter);
    EXPECT_EQ(Slot().CurrentKind(), c.Idles ? ORDER_Idle : ORDER_HoldPoint);
  }
  // A type that may not lie never lies down.
  Soldier->Capabilities = 0;
  Unit->Lying = 0;
  Unit->Health = 100;
  Update();
  EXPECT_EQ(Unit->Lying, 0);
}

// With Ticks at 3 the order survives three updates and is removed by the fourth.
TEST_F(Orders, WaitingEndsOnTheTickAfterItsTicksRunOut) {
  auto wait = std::make_unique<order_wait>();
  wait->State = 1;
  wait->Ticks = 3;
  Give(std::move(wait));
  for (int tick = 1; tick <= 3; ++tick) {
    Update();
    EXPECT_EQ(Slot().CurrentKind(), ORDER_Wait) << tick;
  }
  Update();
  EXPECT_EQ(Slot().Current(), nullptr);
}

TEST_F(Orders, AnAttackEndsWithoutAmmunitionRangeOrAWeaponOfThatName) {
  struct attack_case {
    const char *Name;
    int32_t Ammo;
    int32_t Gap;      // raw fixed between the two boxes
    int32_t WeaponId; // of the unit
    bool Goes;
  };
  for (const attack_case &c : std::vector<attack_case>{
           {"in range", 5, 25600, 2, true},
           {"one past the range", 5, 25601, 2, false},
           {"no ammunition", 0, 1000, 2, false},
           {"no weapon", 5, 1000, 77, false},
           {"a weapon id of another kind", 5, 1000, 1, false},
       }) {
    SCOPED_TRACE(c.Name);
    // The target is placed from the unit's right edge, so the gap between the boxes is exactly
    // c.Gap. Range 100 equals 25600 raw units, and that distance is still in range while 25601 is
    // not.
    World.Grid().Move(*Target, Unit->X + Unit->SizeX + fixed::FromRaw(c.Gap), fixed(0), fixed(0));
    ASSERT_EQ(ObjectDistance(*Unit, *Target).Raw, c.Gap);
    Unit->Ammo = c.Ammo;
    Unit->WeaponType = c.WeaponId;
    Give(Attack(Target->ID));
    Update();
    EXPECT_EQ(Slot().Current() != nullptr, c.Goes);
    Slot().Clear();
  }
  // The second weapon is the type's.
  Unit->WeaponType = 77;
  Soldier->Params[PARAM_SecondWeapon] = 2;
  Give(Attack(Target->ID, ATTACK_Second));
  Update();
  EXPECT_EQ(Slot().CurrentKind(), ORDER_Attack);
}

TEST_F(Orders, TheFirstShotWaitsOneShotDelayFacingTheTarget) {
  Unit->Ammo = 5;
  Give(Attack(Target->ID));
  // A shot delay of 3: the cooldown starts at 3 and falls each tick.
  for (int tick = 1; tick <= 3; ++tick) {
    EXPECT_NE(Unit->Action.Current.Code, UA_Fire) << tick;
    Update();
  }
  EXPECT_EQ(Unit->Facing, DirectionTo(*Unit, *Target));
  EXPECT_EQ(Unit->Action.Current.Code, UA_Fire);
  EXPECT_EQ(Unit->Action.Current.P1, Target->ID);
  // The target dead: finished.
  Target->Health = 0;
  Update();
  EXPECT_EQ(Slot().Current(), nullptr);
}

TEST_F(Orders, ATurretTurnsThreeStepsATickSnapsTheRestAndFiresWhenOnTarget) {
  vehicle_stand_in_type tankType;
  tankType.unit_type::operator=(*Soldier);
  tankType.Flags = (tankType.Flags & ~0xFFu) | 0x3B;
  vehicle_stand_in tank;
  ASSERT_EQ(tank.Init(&tankType, fixed(-40), fixed(-30), fixed(0), &World.W()), RES_Ok);
  tank.Ammo = 5;
  tank.WeaponType = 2;
  const uint8_t d = DirectionTo(tank, *Target);
  tank.Facing = uint8_t(d - 5);
  ASSERT_NE(tank.Control, nullptr);
  order_slot &slot = OrdersOf(tank);
  ASSERT_TRUE(slot.SetOrder(Attack(Target->ID)));
  std::vector<int> turret, fired;
  for (int tick = 0; tick < 3; ++tick) {
    slot.Update(tank);
    turret.push_back(tank.Turret);
    fired.push_back(tank.Action.Current.Code == UA_Fire);
  }
  EXPECT_EQ(turret, (std::vector<int>{3, 5, 5}));
  EXPECT_EQ(fired, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(tank.Facing, uint8_t(d - 5));
  // An error the other way turns it back.
  tank.Turret = 20;
  slot.Update(tank);
  EXPECT_EQ(tank.Turret, 17);
}

TEST_F(Orders, LayingAMineTakesFourRoundsAfterTheDelay) {
  object_type &mine = World.Hold(MakeItem(6, 0x3A));
  Soldier->Params[PARAM_MineDelay] = 3;
  Soldier->Params[PARAM_MineType] = 6;
  Unit->Side = 4;
  auto count = [&] {
    int n = 0;
    for (size_t i = 0; i < World.Objects().OtherSlots(); ++i)
      if (world_object *o = World.Objects().OtherSlot(i); o && o->Type == &mine && !(o->Flags & OF_Removed))
        ++n;
    return n;
  };
  Unit->Ammo = 2;
  Give(std::make_unique<order_lay_mine>(point2d(fixed(30), fixed(30))));
  Update();
  EXPECT_EQ(Unit->Action.Pending.Code, UA_Mine);
  Update(2);
  EXPECT_EQ(count(), 0);
  Update();
  EXPECT_EQ(Slot().Current(), nullptr);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(Unit->Ammo, 0);
  world_object *laid = World.Objects().OtherSlot(0);
  EXPECT_EQ(laid->Side, 4);
  EXPECT_EQ(laid->X, fixed(30));

  // Without ammunition, or with no mine type named, nothing is laid.
  Give(std::make_unique<order_lay_mine>(point2d(fixed(0), fixed(30))));
  Update();
  EXPECT_EQ(Slot().Current(), nullptr);
  Unit->Ammo = 8;
  Soldier->Params[PARAM_MineType] = 99;
  Give(std::make_unique<order_lay_mine>(point2d(fixed(0), fixed(30))));
  Update(4);
  EXPECT_EQ(Slot().Current(), nullptr);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(Unit->Ammo, 8);

  // Clearing it takes the delay too.
  auto clear = std::make_unique<order_clear_mine>();
  clear->State = 1;
  clear->MineID = laid->ID;
  Give(std::move(clear));
  Update(4);
  EXPECT_EQ(Slot().Current(), nullptr);
  EXPECT_EQ(count(), 0);
}

TEST_F(Orders, AnInterruptedMiningStartsOver) {
  World.Hold(MakeItem(6, 0x3A));
  Soldier->Params[PARAM_MineDelay] = 5;
  Soldier->Params[PARAM_MineType] = 6;
  Unit->Ammo = 4;
  auto &lay = Give(std::make_unique<order_lay_mine>(point2d(fixed(30), fixed(30))));
  Update();
  ASSERT_EQ(lay.State, 2);
  // Dropping the pending mining action stands for an interruption; the next update notices it and
  // puts the order back from state 2 to state 1.
  Unit->Action.Pending = unit_action();
  Update();
  EXPECT_EQ(lay.State, 1);
}

TEST_F(Orders, TreatingEndsWhenTheTargetChangesSideOrIsWhole) {
  Target->Health = 1000;
  auto treat = std::make_unique<order_treat>();
  treat->TargetID = Target->ID;
  treat->Side = 1;
  Give(std::move(treat));
  Update();
  EXPECT_EQ(Unit->Action.Pending.Code, UA_Treat);
  EXPECT_EQ(Unit->Action.Pending.P1, Target->ID);
  Target->Side = 3;
  Update();
  EXPECT_EQ(Slot().Current(), nullptr);
  auto repair = std::make_unique<order_repair>();
  repair->TargetID = Target->ID;
  repair->Side = 3;
  Target->Health = Soldier->MaxHealth;
  Give(std::move(repair));
  Update();
  EXPECT_EQ(Slot().Current(), nullptr);
}

TEST_F(Orders, IdleKeepsAPostureAndDriveKeepsDriving) {
  Unit->Action.Current.Code = UA_Fire;
  Give(std::make_unique<order_idle>());
  Update();
  EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
  Unit->Lying = 1;
  Update();
  EXPECT_EQ(Unit->Action.Pending.Code, UA_Lie);
  Slot().Clear();
  Give(std::make_unique<order_drive>());
  Update();
  EXPECT_EQ(Unit->Action.Pending.Code, UA_DriveStraight);
  EXPECT_NE(Slot().Current(), nullptr);
  // Holding and tracking.
  Slot().Clear();
  auto track = std::make_unique<order_track_object>();
  track->ObjectID = Target->ID;
  auto &held = Give(std::move(track));
  Update();
  EXPECT_EQ(held.Point.x, Target->X + (Target->SizeX >> 1));
  World.RemoveObject(*Target);
  Update();
  EXPECT_EQ(Slot().Current(), nullptr);
}

TEST_F(Orders, CountersReadAtTheirLimitsEndTheirOrdersWithoutOverflowing) {
  object_type &mineType = World.Hold(MakeItem(6, 0x3A));
  Soldier->Params[PARAM_MineType] = 6;
  world_object *mine = World.SpawnObject(&mineType, fixed(20), fixed(20), fixed(0));
  ASSERT_NE(mine, nullptr);
  // What a record may hold: the orders' own counters and the ammunition
  // at the ends of their range.
  auto wait = [] {
    auto o = std::make_unique<order_wait>();
    o->State = 2;
    o->Ticks = INT32_MIN;
    return std::unique_ptr<order>(std::move(o));
  };
  auto lay = [] {
    auto o = std::make_unique<order_lay_mine>(point2d(fixed(30), fixed(30)));
    o->State = 2;
    o->Delay = INT32_MIN;
    return std::unique_ptr<order>(std::move(o));
  };
  auto clear = [&] {
    auto o = std::make_unique<order_clear_mine>();
    o->State = 2;
    o->MineID = mine->ID;
    o->Delay = INT32_MIN;
    return std::unique_ptr<order>(std::move(o));
  };
  auto move = [] {
    auto o = std::make_unique<order_move>(fixed(200), fixed(0));
    o->Requests = INT32_MAX;
    return std::unique_ptr<order>(std::move(o));
  };
  struct limit_case {
    const char *Name;
    std::function<std::unique_ptr<order>()> Make;
    int32_t Ammo, AmmoAfter;
  } cases[] = {
      {"a wait at the smallest count", wait, 5, 5},
      {"a mine laid at the smallest delay and ammunition", lay, INT32_MIN, 0},
      {"a mine cleared at the smallest delay", clear, 5, 5},
      {"a move at the largest count of requests", move, 5, 5},
  };
  for (const limit_case &c : cases) {
    SCOPED_TRACE(c.Name);
    Slot().Clear();
    Unit->Ammo = c.Ammo;
    EXPECT_TRUE(Slot().SetOrder(c.Make()));
    Update();
    EXPECT_EQ(Slot().Current(), nullptr);
    EXPECT_EQ(Unit->Ammo, c.AmmoAfter);
  }
  EXPECT_EQ(World.Objects().GetObject(mine->ID), nullptr);
}
