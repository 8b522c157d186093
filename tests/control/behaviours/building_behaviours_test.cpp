#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/trig_tables.h"
#include "tests/control/behaviours/behaviour_fixtures.h"
#include "tests/control/behaviours/combat_fixtures.h"
#include "tests/control/units/unit_fixtures.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/combat/combat_rules.h"

using namespace unit_fixtures;

namespace {

// A house type's id is 10 plus its capacity, so the capacities 0 to 3 used here give 10 to 13,
// clear of the soldier and weapon ids.
constexpr int32_t FIXTURE_Soldier = 1, FIXTURE_Gun = 2, FIXTURE_SureGun = 3, FIXTURE_House = 10;

seat_record Place(int x, int y, uint32_t mask, uint8_t facing = 0) {
  return seat_record::At(x, y, facing, mask, 8);
}

// A world of 1024 x 1024 px with sides 1 and 2 hostile toward each other,
// soldiers that see 200 px with a gun of 150 px (or one whose shots always
// hit), and houses of 64 x 64 px at the origin whose one door lies 80 px
// south of their corner (its facing 64: out toward larger y) and whose two
// firing places look west (facing 0) and east (128).
struct town {
  town() {
    combat_fixtures::MakeEnemies(World.W());
    unit_type &soldier = World.Hold(MakeInfantry(FIXTURE_Soldier));
    soldier.WeaponType = FIXTURE_Gun;
    soldier.SightRange = fixed(200).Raw;
    soldier.Speed = 600;
    World.Hold(MakeWeapon(FIXTURE_Gun, 150));
    World.Hold(combat_fixtures::MakeSureShotWeapon(FIXTURE_SureGun, 150, 30000));
  }
  building_object &House(int32_t capacity, int x = 0, int y = 0) {
    auto t = std::make_unique<building_type>();
    t->SetDefaults();
    t->TypeID = FIXTURE_House + capacity;
    t->Flags |= TF_Active;
    t->SizeX = t->SizeY = fixed(64);
    t->SizeZ = fixed(32);
    t->Capacity = capacity;
    t->Seats.PushBack(Place(32, 80, SEAT_Door, 64));
    t->Seats.PushBack(Place(0, 32, SEAT_Firing, 0));
    t->Seats.PushBack(Place(60, 32, SEAT_Firing, 128));
    object_type *type = World.FindType(t->TypeID);
    if (!type) type = &World.Hold(std::move(t));
    building_object *b = As<building_object>(World.SpawnObject(type, fixed(x), fixed(y), fixed(0)));
    EXPECT_NE(b, nullptr);
    return *b;
  }
  unit_object &Soldier(int x, int y, int32_t side = 1) {
    unit_object &u = World.Spawn(*World.FindType(FIXTURE_Soldier), x, y);
    u.Side = side;
    return u;
  }
  behaviour_enter_building &Enter(unit_object &u, const building_object &b, int32_t state = ENTER_ChooseDoor,
                                  int32_t entrance = BEHAVIOUR_NoSeat) {
    Behave(u, BEHAVIOUR_EnterBuilding, state);
    auto &enter = static_cast<behaviour_enter_building &>(*MindOf(u)->List.Running());
    enter.Target = b.ID;
    enter.Entrance = entrance;
    return enter;
  }
  // Puts the unit inside the building as a garrison that entered.
  behaviour_garrison &Garrison(unit_object &u, building_object &b, int32_t seat = BEHAVIOUR_NoSeat) {
    Behave(u, BEHAVIOUR_Garrison, GARRISON_Entering);
    auto &g = static_cast<behaviour_garrison &>(*MindOf(u)->List.Running());
    g.Building = b.ID;
    World.Step();
    EXPECT_TRUE(Hidden(u));
    EXPECT_TRUE(b.Holds(u.ID));
    g.Seat = seat;
    return g;
  }
  // Steps until the condition holds, at most n: whether it came to hold.
  bool StepUntil(int n, const std::function<bool()> &holds) {
    for (int i = 0; i < n; ++i) {
      if (holds()) return true;
      World.Step();
    }
    return holds();
  }
  static bool Hidden(const unit_object &u) { return (u.Flags & OF_Hidden) != 0; }
  int32_t Running(unit_object &u) {
    behaviour *b = MindOf(u)->List.Running();
    return b ? b->GetKind() : 0;
  }
  behaviour_garrison *GarrisonOf(unit_object &u) {
    return dynamic_cast<behaviour_garrison *>(MindOf(u)->List.Running());
  }
  point2d DoorPoint(const building_object &b) const { return point2d(b.X + fixed(32), b.Y + fixed(80)); }

  mini_world World{64, 64};
};

// Each test gets a world of its own. The town stays a separate struct so that a test can also
// build several in turn.
struct BuildingBehaviours : ::testing::Test, town {};

} // namespace

TEST_F(BuildingBehaviours, AUnitWalksToTheDoorEntersHiddenAndGivesTheBuildingItsSide) {
  building_object &house = House(2);
  unit_object &u = Soldier(-250, 200);
  Enter(u, house);
  ASSERT_TRUE(StepUntil(1500, [&] { return Hidden(u); }));
  EXPECT_TRUE(house.Holds(u.ID));
  EXPECT_EQ(house.Side, 1);
  ASSERT_NE(GarrisonOf(u), nullptr);
  EXPECT_EQ(GarrisonOf(u)->Building, house.ID);
  EXPECT_FALSE(u.Mover && u.Mover->Placed) << "off the path grid inside";
  // The distance is raw: 4096 / 256 is 16 px, the width of one path cell.
  EXPECT_LE(DistanceToPoint(u, DoorPoint(house).x, DoorPoint(house).y).Raw, 4096);
}

TEST_F(BuildingBehaviours, TwoUnitsAtTheDoorOfABuildingWithRoomForOneInOneStepAreNotBothTaken) {
  building_object &house = House(1);
  // With the door at (32, 80), both stand within 16 px of it. Starting in the walking state with
  // entrance 0 skips the choice of a door, so both hand over in the first step.
  unit_object &a = Soldier(26, 74), &b = Soldier(34, 74);
  // Both stand at the door and hand over to garrisons in the same step.
  Enter(a, house, ENTER_Walking, 0);
  Enter(b, house, ENTER_Walking, 0);
  World.Step();
  ASSERT_EQ(Running(a), BEHAVIOUR_Garrison);
  ASSERT_EQ(Running(b), BEHAVIOUR_Garrison);
  // Becoming a garrison does not yet grant a place: room is settled when the garrison enters, and
  // the one refused must give up its behaviour.
  World.Steps(3);
  EXPECT_EQ(house.Occupants.Size(), 1u);
  EXPECT_NE(Hidden(a), Hidden(b));
  unit_object &outside = Hidden(a) ? b : a;
  EXPECT_FALSE(house.Holds(outside.ID));
  EXPECT_NE(Running(outside), BEHAVIOUR_Garrison);
}

TEST_F(BuildingBehaviours, AFullBuildingOrOneOfNoRoomLeavesTheUnitIdleOutsideAndItsEnterEnds) {
  for (int32_t capacity : {1, 0}) {
    SCOPED_TRACE(capacity);
    // Capacity 1 puts the house at x 0 and capacity 0 at x -300, which keeps the two apart in the
    // world they share.
    building_object &house = House(capacity, capacity * 300 - 300, 0);
    // The house for one is filled beforehand; the house for none is full from the start.
    if (capacity > 0) Garrison(Soldier(300, 300), house);
    unit_object &u = Soldier(capacity * 300 - 300, 200);
    Enter(u, house);
    ASSERT_TRUE(StepUntil(1500, [&] { return Running(u) != BEHAVIOUR_EnterBuilding; }));
    EXPECT_FALSE(Hidden(u));
    EXPECT_FALSE(house.Holds(u.ID));
    EXPECT_EQ(OrdersOf(u).CurrentKind(), ORDER_Idle);
    EXPECT_LE(DistanceToPoint(u, DoorPoint(house).x, DoorPoint(house).y).Raw, 4096) << "it stops at the door";
    // The count matches the capacity in both cases: the earlier occupant alone, or nobody.
    EXPECT_EQ(int64_t(house.Occupants.Size()), capacity);
  }
}

TEST_F(BuildingBehaviours, AnEnemyHeldBuildingIsAttackedUntilItsOccupantsAreDeadThenEntered) {
  building_object &house = House(2);
  unit_object &held = Soldier(300, 300, 2);
  Garrison(held, house);
  ASSERT_EQ(house.Side, 2);
  unit_object &u = Soldier(-150, 150);
  // Only this soldier gets the other gun; the type, and so the occupant, keeps the ordinary one.
  u.WeaponType = FIXTURE_SureGun;
  Enter(u, house);
  World.Step();
  ASSERT_EQ(Running(u), BEHAVIOUR_Attack);
  EXPECT_EQ(static_cast<behaviour_attack *>(MindOf(u)->List.Running())->Target, house.ID);
  // The last entry of the list is the one that runs, so the attack is laid on top and the enter
  // resumes once it is gone, without being given again.
  ASSERT_EQ(MindOf(u)->List.Count(), 2);
  EXPECT_EQ(MindOf(u)->List.At(0)->GetKind(), BEHAVIOUR_EnterBuilding) << "the enter waits below the attack";

  // The shots on the building pass to the one inside until it dies; the
  // building turns neutral, the attack ends and the enter goes on.
  ASSERT_TRUE(StepUntil(3000, [&] { return held.Health < 1; }));
  // The side follows from the occupant list, which may catch up a few steps after the death.
  ASSERT_TRUE(StepUntil(3, [&] { return house.Side == 0; }));
  EXPECT_FALSE(house.Holds(held.ID));
  ASSERT_TRUE(StepUntil(1500, [&] { return Hidden(u); }));
  EXPECT_TRUE(house.Holds(u.ID));
  EXPECT_EQ(house.Side, 1);
  EXPECT_EQ(house.Occupants.Size(), 1u);
}

TEST_F(BuildingBehaviours, OccupantsThatDieAreDroppedAndTheirGarrisonsEnd) {
  building_object &house = House(3);
  unit_object &a = Soldier(300, 300), &b = Soldier(320, 300);
  Garrison(a, house);
  Garrison(b, house);
  ASSERT_EQ(house.Occupants.Size(), 2u);
  // Both neighbours in the list die before the same step, so a removal pass that skipped the entry
  // after a dropped one would leave the second inside.
  a.Health = 0;
  b.Health = 0;
  World.Step();
  EXPECT_TRUE(house.Occupants.Empty());
  EXPECT_EQ(house.Side, 0);
  EXPECT_NE(Running(a), BEHAVIOUR_Garrison);
  EXPECT_NE(Running(b), BEHAVIOUR_Garrison);
}

TEST_F(BuildingBehaviours, LeavingWaitsWhileAMoverHoldsTheDoorCellThenWalksOutAlongTheDoorsFacing) {
  building_object &house = House(2);
  unit_object &u = Soldier(300, 300);
  behaviour_garrison &g = Garrison(u, house);
  const point2d door = DoorPoint(house);
  // A soldier standing on the door's path cell.
  unit_object &blocker = Soldier(door.x.ToInt(), door.y.ToInt(), 1);
  // A passive behaviour keeps the blocker from walking off the door.
  Behave(blocker, BEHAVIOUR_Trigger, 0);
  int cx = door.x.ToInt(), cy = door.y.ToInt();
  // The conversion overwrites cx and cy, turning pixels into path cells.
  World.W().PointToCell(&cx, &cy);
  ASSERT_TRUE(World.Paths().PlaceMover(blocker.Mover, cx, cy));
  g.State = GARRISON_Leaving;
  // 200 steps span three tries at the door, at ticks 64 apart, and each must fail.
  World.Steps(200);
  EXPECT_TRUE(Hidden(u)) << "the door cell is held";
  EXPECT_EQ(Running(u), BEHAVIOUR_Garrison);

  // Only the hold on the cell is given up; the blocker still stands there, so it is the path grid
  // that decides whether the door is free.
  World.Paths().UnplaceMover(blocker.Mover);
  int32_t tickOut = 0;
  ASSERT_TRUE(StepUntil(70, [&] {
    // The count has already moved on when the condition is tested, so the tick that acted is one
    // less: a unit found outside at 257 left at 256. The limit of 70 steps is enough to include
    // one such tick.
    tickOut = u.TickCount - 1;
    return !Hidden(u);
  }));
  EXPECT_EQ(tickOut % 64, 0) << "a garrison tries a door every 64 ticks";
  EXPECT_FALSE(house.Holds(u.ID));
  EXPECT_EQ(u.X, door.x);
  EXPECT_EQ(u.Y, door.y);
  EXPECT_EQ(u.Z, fixed(0));
  ASSERT_EQ(Running(u), BEHAVIOUR_Move);
  auto &out = static_cast<behaviour_move &>(*MindOf(u)->List.Running());
  // The expected x uses the same cosine table entry as the walk, so it holds whatever that entry
  // is; y gets the full distance, 80 + 64 = 144.
  EXPECT_EQ(out.Point.x, door.x + fixed::FromRaw(64 * CosineTable[64]));
  EXPECT_EQ(out.Point.y, door.y + fixed(64)) << "64 px along facing 64";
  EXPECT_TRUE(u.Mover && u.Mover->Placed);
  // The building gives up its side in its own update, so one more step is needed.
  World.Step();
  EXPECT_EQ(house.Side, 0) << "emptied, the building turns neutral";
}

TEST_F(BuildingBehaviours, AGarrisonTakesAFiringPlaceEvery128TicksAndFiresOnlyAlongItsFacing) {
  struct row {
    const char *What;
    int EnemyX, EnemyY;
    bool Fires;
  } rows[] = {
      // The places look west (from x 0) and east (from x 60).
      {"west of the building", -100, 30, true},
      {"north of it", 30, -140, false},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.What);
    building_object &house = House(2);
    unit_object &u = Soldier(300, 300);
    behaviour_garrison &g = Garrison(u, house);
    // Rules on a garrison are never evaluated: this one would kill it.
    g.Rules.push_back(behaviour_fixtures::Countdown(0, {behaviour_fixtures::Action(ACT_Kill)}));
    unit_object &enemy = Soldier(r.EnemyX, r.EnemyY, 2);
    Behave(enemy, BEHAVIOUR_Trigger, 0);
    // A garrison without a place keeps its x, so the first change of x marks the tick at which it
    // was seated.
    const fixed at = u.X;
    int32_t tickSeated = 0;
    ASSERT_TRUE(StepUntil(130, [&] {
      tickSeated = u.TickCount - 1;
      return u.X != at;
    }));
    EXPECT_EQ(tickSeated % 128, 0);
    ASSERT_NE(g.Seat, BEHAVIOUR_NoSeat);
    const seat_record &place = house.BuildingType()->Seats[std::size_t(g.Seat)];
    EXPECT_EQ(u.X, house.X + place.OffsetX);
    EXPECT_EQ(u.Y, house.Y + place.OffsetY);
    EXPECT_EQ(u.Z, house.Z + place.OffsetZ);
    EXPECT_EQ(u.Facing, place.Facing);
    bool fired = false;
    // 400 steps span at least three changes of place, so the place that fires need not be the one
    // checked above.
    for (int i = 0; i < 400 && !fired; ++i) {
      World.Step();
      auto *fire = dynamic_cast<order_attack *>(OrdersOf(u).Current());
      fired = fire && fire->TargetID == enemy.ID;
    }
    EXPECT_EQ(fired, r.Fires);
    EXPECT_GT(u.Health, 0);
    // The rows share one world, so each must clear its objects before the next puts a house on the
    // same spot.
    World.RemoveObject(u);
    World.RemoveObject(enemy);
    World.RemoveObject(house);
  }
}

// A garrison checks its enemy's side again at every step it fires: one
// that came over to the garrison's side is not fired at any more.
TEST_F(BuildingBehaviours, AGarrisonStopsFiringAtAnEnemyThatCameOverToItsSide) {
  building_object &house = House(2);
  unit_object &u = Soldier(300, 300);
  behaviour_garrison &g = Garrison(u, house);
  unit_object &enemy = Soldier(-100, 30, 2);
  Behave(enemy, BEHAVIOUR_Trigger, 0);
  auto firingAt = [&] {
    auto *fire = dynamic_cast<order_attack *>(OrdersOf(u).Current());
    return fire && fire->TargetID == enemy.ID;
  };
  ASSERT_TRUE(StepUntil(600, firingAt));
  ASSERT_EQ(g.State, GARRISON_Firing);
  enemy.Side = u.Side;
  World.Step();
  EXPECT_EQ(g.State, GARRISON_Inside);
  EXPECT_FALSE(firingAt());
}

TEST_F(BuildingBehaviours, SeatAndEntranceIndicesOutsideTheTableCountAsNone) {
  // The table has three entries, so 3 is the first index past its end.
  for (int32_t bad : {3, 99, -2, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(bad);
    building_object &house = House(3);
    // A walking enter with a spoiled door chooses a door again.
    unit_object &walker = Soldier(-200, 200);
    Enter(walker, house, ENTER_Walking, bad);
    World.Step();
    auto *enter = dynamic_cast<behaviour_enter_building *>(MindOf(walker)->List.Running());
    ASSERT_NE(enter, nullptr);
    // Index 0 is the house's only door, so a new choice must come to it.
    EXPECT_EQ(enter->Entrance, 0);
    EXPECT_EQ(OrdersOf(walker).CurrentKind(), ORDER_Move);
    // A garrison with a spoiled seat takes a real one at its next change.
    unit_object &inside = Soldier(300, 300);
    behaviour_garrison &g = Garrison(inside, house, bad);
    // Only the firing places will do; the door at index 0 is no seat.
    EXPECT_TRUE(StepUntil(130, [&] { return g.Seat == 1 || g.Seat == 2; }));
    World.RemoveObject(walker);
    World.RemoveObject(inside);
    World.RemoveObject(house);
  }
}

TEST_F(BuildingBehaviours, AGarrisonWhoseBuildingIdCameToNameAnotherBuildingEnds) {
  building_object &house = House(2);
  unit_object &u = Soldier(300, 300);
  Garrison(u, house);
  const int32_t id = house.ID;
  World.RemoveObject(house);
  // The world is not stepped between the removal and the new house, so when the garrison next runs
  // its id already names a living building of the same type, one that does not hold the unit.
  for (int i = 0; i < 40; ++i)
    World.Objects().Purge();
  building_object &other = House(2, 200, -200);
  ASSERT_EQ(other.ID, id) << "the new building takes the freed slot";
  World.Step();
  EXPECT_NE(Running(u), BEHAVIOUR_Garrison);
  EXPECT_TRUE(other.Occupants.Empty());
  EXPECT_EQ(other.Side, 0);
}

TEST_F(BuildingBehaviours, TheUnloadActionLetsTheFirstOccupantsOfABuildingOut) {
  struct row {
    int32_t Count;
    std::vector<bool> Leaving; // of the three occupants, in order of entry
  } rows[] = {
      {0, {false, false, false}},
      {2, {true, false, false}}, // the second runs no garrison but counts
      {-1, {true, false, true}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.Count);
    building_object &house = House(3);
    std::vector<unit_object *> inside;
    for (int i = 0; i < 3; ++i) {
      inside.push_back(&Soldier(300 + 20 * i, 300));
      Garrison(*inside.back(), house);
    }
    // The second unit loses its garrison but stays on the occupant list, so a count of 2 is spent
    // on the first and second and never reaches the third.
    Behave(*inside[1], BEHAVIOUR_Trigger, 0);
    unit_object &by = Soldier(-300, -300);
    World.Step();
    // The action is run directly and the states are read without a step between, before any
    // garrison can act on them and leave.
    behaviour_fixtures::Action(ACT_Unload, house.ID, r.Count).Run(*MindOf(by));
    std::vector<bool> leaving;
    for (unit_object *u : inside)
      leaving.push_back(GarrisonOf(*u) && GarrisonOf(*u)->State == GARRISON_Leaving);
    EXPECT_EQ(leaving, r.Leaving);
    for (unit_object *u : inside)
      World.RemoveObject(*u);
    World.RemoveObject(by);
    World.RemoveObject(house);
  }
}

TEST(BuildingBehavioursRun, ASquadEntersFightsFromInsideAndLeavesTheSameWayTwice) {
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    // The random position is shared by both passes, so it is reset before the town is built;
    // otherwise the second pass would start from where the first ended.
    headless_world::SetRandomPosition(0);
    town f;
    building_object &house = f.House(3);
    std::vector<unit_object *> squad;
    for (int i = 0; i < 3; ++i) {
      squad.push_back(&f.Soldier(-120 + 40 * i, 160));
      f.Enter(*squad.back(), house);
    }
    // Enemies to the west, in sight of the western firing place.
    for (int i = 0; i < 2; ++i)
      f.Soldier(-150 - 30 * i, 20 + 20 * i, 2);
    f.World.Steps(1500);
    EXPECT_EQ(house.Occupants.Size(), squad.size()) << "the squad is inside";
    // A member that no longer runs a garrison is passed over.
    for (unit_object *u : squad)
      if (behaviour_garrison *g = f.GarrisonOf(*u)) g->State = GARRISON_Leaving;
    // 400 steps give each garrison at least six tries at the one door they share.
    f.World.Steps(400);
    EXPECT_TRUE(house.Occupants.Empty()) << "and out again";
    hash = f.World.StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}
