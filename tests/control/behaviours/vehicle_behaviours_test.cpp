#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "control/behaviours/trigger_rule.h"
#include "control/orders/combat_orders.h"
#include "tests/control/behaviours/behaviour_fixtures.h"
#include "tests/control/vehicles/vehicle_fixtures.h"
#include "world/combat/combat_rules.h"

using behaviour_fixtures::Action;
using namespace vehicle_fixtures;

namespace {

constexpr int32_t FIXTURE_Soldier = 1, FIXTURE_Gun = 2, FIXTURE_Car = 3, FIXTURE_Seater = 4;

// Sides 1 and 2, hostile toward each other; soldiers of side 1 with a gun
// that shoots straight; a car with room for `Room` whose one door lies
// 40 px behind its centre (toward larger y when it faces 0) and whose
// firing seat lies 10 px ahead of it.
struct VehicleBehaviours : ::testing::Test {
  VehicleBehaviours() {
    for (int32_t side : {1, 2}) {
      fog_map &m = World.W().Sides.Maps.emplace_back(4, 4);
      m.SideId = side;
    }
    World.W().Sides.Relations = {{0, -1}, {-1, 0}};
    unit_type &soldier = World.Hold(MakeSoldier(FIXTURE_Soldier, 0x13));
    soldier.WeaponType = FIXTURE_Gun;
    soldier.SightRange = fixed(200).Raw;
    World.Hold(MakeWeapon(FIXTURE_Gun, 150));
  }
  vehicle_object &Car(int32_t room, int x = 0, int y = 0) {
    vehicle_type &t = World.Hold(MakeVehicle(FIXTURE_Car + 10 * room, VEHICLE_Car, room,
                                             {Place(0, 70, 64, SEAT_Door), Place(-10, 0, 0, SEAT_Firing)}));
    vehicle_object &v = *As<vehicle_object>(&World.Spawn(t, x, y));
    Behave(v, BEHAVIOUR_Trigger, 0);
    return v;
  }
  unit_object &Soldier(int x, int y, int32_t side = 1) {
    unit_object &u = World.Spawn(*World.FindType(FIXTURE_Soldier), x, y);
    u.Side = side;
    return u;
  }
  void Board(unit_object &u, const vehicle_object &v, int32_t state = 0) {
    Behave(u, BEHAVIOUR_Board, state);
    static_cast<behaviour_board *>(MindOf(u)->List.Running())->Target = v.ID;
  }
  // Steps until the condition holds, at most n: whether it came to hold.
  bool StepUntil(int n, const std::function<bool()> &holds) {
    for (int i = 0; i < n; ++i) {
      if (holds()) return true;
      World.Step();
    }
    return holds();
  }
  bool Hidden(const unit_object &u) const { return (u.Flags & OF_Hidden) != 0; }
  bool Aboard(const vehicle_object &v, const unit_object &u) const {
    for (int32_t id : v.Crew())
      if (id == u.ID) return true;
    return false;
  }
  // The kind of the unit's running behaviour; 0 for none.
  int32_t Running(unit_object &u) {
    behaviour *b = MindOf(u)->List.Running();
    return b ? b->GetKind() : 0;
  }
  // Runs a rule's action for the unit (whose control part knows it from
  // its first step on).
  void RunAction(unit_object &by, const trigger_action &a) {
    World.Step();
    a.Run(*MindOf(by));
  }

  mini_world World{64, 64};
};

} // namespace

TEST_F(VehicleBehaviours, ASoldierWalksUpBoardsAndDrivesTheVehicle) {
  vehicle_object &car = Car(2);
  unit_object &u = Soldier(-200, 150);
  Board(u, car);
  ASSERT_TRUE(StepUntil(1200, [&] { return Hidden(u); }));
  EXPECT_TRUE(Aboard(car, u));
  EXPECT_EQ(car.Side, 1);
  ASSERT_NE(PassengerOf(u), nullptr);
  EXPECT_EQ(PassengerOf(u)->Vehicle, car.ID);
  // The only door seat.
  EXPECT_EQ(PassengerOf(u)->Seat, 0);
  EXPECT_FALSE(u.Mover && u.Mover->Placed);
  World.Step();
  // A driver aboard: the car moves and fires.
  EXPECT_EQ(car.Abilities & (CAP_Move | CAP_Attack), CAP_Move | CAP_Attack);
}

TEST_F(VehicleBehaviours, TwoSoldiersReachingAVehicleWithRoomForOneInOneStepAreNotBothTaken) {
  vehicle_object &car = Car(1);
  unit_object &a = Soldier(10, 60), &b = Soldier(30, 60);
  // Both stand within reach and hand over to passengers in the same step.
  Board(a, car, 1);
  Board(b, car, 1);
  World.Steps(3);
  ASSERT_EQ(car.Crew().Size(), 1u);
  EXPECT_NE(Hidden(a), Hidden(b));
  unit_object &outside = Hidden(a) ? b : a;
  EXPECT_EQ(PassengerOf(outside), nullptr);
  EXPECT_FALSE(Aboard(car, outside));
}

TEST_F(VehicleBehaviours, AFullVehicleLeavesTheSoldierIdleBesideIt) {
  vehicle_object &car = Car(1);
  PutAboard(car, Soldier(300, 300), UNIT_NoSeat);
  unit_object &u = Soldier(20, 60);
  Board(u, car, 1);
  World.Step();
  EXPECT_EQ(car.Crew().Size(), 1u);
  EXPECT_FALSE(Hidden(u));
  EXPECT_EQ(OrdersOf(u).CurrentKind(), ORDER_Idle);
  EXPECT_NE(Running(u), BEHAVIOUR_Board);
}

TEST_F(VehicleBehaviours, AnEnemyHeldVehicleIsAttackedFirst) {
  vehicle_object &car = Car(2);
  unit_object &enemy = Soldier(300, 300, 2);
  PutAboard(car, enemy, UNIT_NoSeat);
  unit_object &u = Soldier(20, 60);
  Board(u, car, 1);
  World.Step();
  behaviour_list &list = MindOf(u)->List;
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->GetKind(), BEHAVIOUR_Board);
  ASSERT_EQ(list.Running()->GetKind(), BEHAVIOUR_Attack);
  EXPECT_EQ(static_cast<behaviour_attack *>(list.Running())->Target, car.ID);
  // A passenger does not get into a vehicle that another side holds.
  unit_object &late = Soldier(20, 70);
  Behave(late, BEHAVIOUR_Passenger, PASSENGER_GettingIn);
  PassengerOf(late)->Vehicle = car.ID;
  World.Step();
  EXPECT_FALSE(Hidden(late));
  EXPECT_FALSE(Aboard(car, late));
}

TEST_F(VehicleBehaviours, GettingOutWaitsForAFreeDoorCellAndWalksOutAlongTheDoor) {
  vehicle_object &car = Car(2);
  unit_object &u = Soldier(300, 300);
  PutAboard(car, u, 1);
  // The door point: the centre (24, 24) plus (0, 70) px with the car facing 0.
  const point2d door = car.SeatPoint(car.VehicleType()->Seats[0]);
  EXPECT_EQ(door.x, fixed(24));
  EXPECT_EQ(door.y, fixed(94));
  // A soldier stands on the door's path cell.
  unit_object &blocker = Soldier(24, 94);
  Behave(blocker, BEHAVIOUR_Trigger, 0);
  int cx = 24, cy = 94;
  World.W().PointToCell(&cx, &cy);
  ASSERT_TRUE(World.Paths().PlaceMover(blocker.Mover, cx, cy));
  RunAction(u, Action(ACT_Unload, 0, -1));
  // The unload names the unit itself, which is no vehicle: nothing.
  EXPECT_EQ(PassengerOf(u)->State, PASSENGER_Riding);
  RunAction(u, Action(ACT_Unload, car.ID, -1));
  EXPECT_EQ(PassengerOf(u)->State, PASSENGER_Leaving);
  World.Steps(96);
  EXPECT_TRUE(Hidden(u));
  EXPECT_TRUE(Aboard(car, u));
  World.Paths().UnplaceMover(blocker.Mover);
  // Doors are tried on every 32nd tick.
  ASSERT_TRUE(StepUntil(33, [&] { return !Hidden(u); }));
  EXPECT_FALSE(Aboard(car, u));
  EXPECT_EQ(u.X, fixed(24));
  EXPECT_EQ(u.Y, fixed(94));
  EXPECT_EQ(u.Facing, 64);
  ASSERT_NE(MindOf(u)->List.Running(), nullptr);
  auto *out = dynamic_cast<behaviour_move *>(MindOf(u)->List.Running());
  ASSERT_NE(out, nullptr);
  // 64 px on along the door's facing (the sine of 64 is 1).
  EXPECT_NEAR(out->Point.x.Raw / 256.0, 24, 1);
  EXPECT_NEAR(out->Point.y.Raw / 256.0, 94 + 64, 1);
  EXPECT_TRUE(u.Mover && u.Mover->Placed);
}

// A door 10 px behind the centre lies under the car's own 5 x 5 cells: the
// rider steps out on the nearest free cell beside the car (the cell left of
// the door's row), or the next nearest when a soldier stands there.
TEST_F(VehicleBehaviours, ADoorUnderTheVehicleLetsTheRiderOutOnTheNearestFreeCell) {
  const struct {
    bool Blocked;
    int DX, DY; // the cell the rider takes, from the car's top-left cell
  } cases[] = {{false, -1, 2}, {true, -1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Blocked);
    mini_world w{64, 64};
    vehicle_type &t = w.Hold(MakeVehicle(FIXTURE_Car, VEHICLE_Car, 2, {Place(0, 10, 64, SEAT_Door)}));
    vehicle_object &car = *As<vehicle_object>(&w.Spawn(t, 0, 0));
    Behave(car, BEHAVIOUR_Trigger, 0);
    unit_type &soldier = w.Hold(MakeSoldier(FIXTURE_Soldier, 0x13));
    unit_object &u = w.Spawn(soldier, 300, 300);
    u.Side = 1;
    PutAboard(car, u, 0);
    const int fx = car.Mover->X, fy = car.Mover->Y;
    if (c.Blocked) {
      const point2d at = w.CellPoint(fx - 1, fy + 2);
      unit_object &blocker = w.Spawn(soldier, at.x.ToInt(), at.y.ToInt());
      Behave(blocker, BEHAVIOUR_Trigger, 0);
    }
    w.Step();
    Action(ACT_Unload, car.ID, -1).Run(*MindOf(u));
    for (int i = 0; i < 40 && (u.Flags & OF_Hidden); ++i)
      w.Step();
    ASSERT_FALSE(u.Flags & OF_Hidden);
    EXPECT_FALSE(Aboard(car, u));
    const point2d out = w.CellPoint(fx + c.DX, fy + c.DY);
    EXPECT_EQ(u.X, out.x);
    EXPECT_EQ(u.Y, out.y);
    ASSERT_TRUE(u.Mover && u.Mover->Placed);
    EXPECT_EQ(u.Mover->X, fx + c.DX);
    EXPECT_EQ(u.Mover->Y, fy + c.DY);
  }
}

TEST_F(VehicleBehaviours, UnloadCountsCrewMembersThatAreNoPassengers) {
  struct unload_case {
    int32_t Count;
    std::vector<bool> Leaving; // of the second and third crew member
  } cases[] = {
      {2, {true, false}}, {0, {false, false}}, {-1, {true, true}}, {1, {false, false}}, {5, {true, true}}};
  for (const unload_case &c : cases) {
    SCOPED_TRACE(c.Count);
    vehicle_object &car = Car(4, 200, -200);
    std::vector<unit_object *> crew;
    for (int i = 0; i < 3; ++i) {
      crew.push_back(&Soldier(300, 300));
      PutAboard(car, *crew.back(), UNIT_NoSeat);
    }
    // The first rides on without a passenger's behaviour.
    Behave(*crew[0], BEHAVIOUR_Trigger, 0);
    RunAction(*crew[0], Action(ACT_Unload, car.ID, c.Count));
    for (int i = 1; i < 3; ++i)
      EXPECT_EQ(PassengerOf(*crew[size_t(i)])->State,
                c.Leaving[size_t(i - 1)] ? PASSENGER_Leaving : PASSENGER_Riding)
          << i;
  }
}

TEST_F(VehicleBehaviours, APassengerFiresFromAFiringSeatAtEnemiesInItsArc) {
  struct arc_case {
    const char *Name;
    int EnemyX, EnemyY;
    bool Fires;
  } cases[] = {
      // Facing 0 looks toward smaller x.
      {"ahead", -80, 0, true},
      {"behind", 120, 0, false},
      {"out of reach", -180, 0, false},
  };
  for (const arc_case &c : cases) {
    SCOPED_TRACE(c.Name);
    mini_world &w = World;
    vehicle_object &car = Car(2);
    unit_object &u = Soldier(300, 300);
    PutAboard(car, u, 1);
    unit_object &enemy = Soldier(c.EnemyX, c.EnemyY, 2);
    Behave(enemy, BEHAVIOUR_Trigger, 0);
    bool fired = false;
    for (int i = 0; i < 64 && !fired; ++i) {
      w.Step();
      fired = PassengerOf(u) && PassengerOf(u)->State == PASSENGER_Firing &&
              OrdersOf(u).CurrentKind() == ORDER_Attack;
    }
    EXPECT_EQ(fired, c.Fires);
    w.RemoveObject(enemy);
    w.RemoveObject(car);
    w.RemoveObject(u);
    w.Step();
  }
}

// As a garrison does, a passenger checks its enemy's side again at every
// step it fires: one that came over to the passenger's side is not fired at
// any more.
TEST_F(VehicleBehaviours, APassengerStopsFiringAtAnEnemyThatCameOverToItsSide) {
  vehicle_object &car = Car(2);
  unit_object &u = Soldier(300, 300);
  PutAboard(car, u, 1);
  unit_object &enemy = Soldier(-80, 0, 2);
  Behave(enemy, BEHAVIOUR_Trigger, 0);
  auto firingAt = [&] {
    auto *fire = dynamic_cast<order_attack *>(OrdersOf(u).Current());
    return fire && fire->TargetID == enemy.ID;
  };
  for (int i = 0; i < 64 && !firingAt(); ++i)
    World.Step();
  ASSERT_TRUE(firingAt());
  ASSERT_EQ(PassengerOf(u)->State, PASSENGER_Firing);
  enemy.Side = u.Side;
  World.Step();
  EXPECT_EQ(PassengerOf(u)->State, PASSENGER_Riding);
  EXPECT_FALSE(firingAt());
}

TEST_F(VehicleBehaviours, PassengersChangeSeatsEvery128TicksUnlessThereIsOnlyOne) {
  vehicle_type &two = World.Hold(MakeVehicle(
      50, VEHICLE_Car, 2, {Place(0, 40, 0, SEAT_Door | SEAT_Firing), Place(-10, 0, 0, SEAT_Firing)}));
  vehicle_type &one = World.Hold(MakeVehicle(51, VEHICLE_Car, 2, {Place(0, 40, 0, SEAT_Door | SEAT_Firing)}));
  vehicle_object &a = *As<vehicle_object>(&World.Spawn(two, -200, 0));
  vehicle_object &b = *As<vehicle_object>(&World.Spawn(one, 200, 0));
  unit_object &ua = Soldier(300, 300), &ub = Soldier(300, 300);
  PutAboard(a, ua, 0);
  PutAboard(b, ub, 0);
  std::set<int32_t> seatsA, seatsB;
  for (int i = 0; i < 1024; ++i) {
    World.Step();
    seatsA.insert(PassengerOf(ua)->Seat);
    seatsB.insert(PassengerOf(ub)->Seat);
  }
  EXPECT_EQ(seatsA, (std::set<int32_t>{0, 1}));
  EXPECT_EQ(seatsB, (std::set<int32_t>{0}));
}

TEST_F(VehicleBehaviours, APassengerOfAVehicleThatIsGoneOrNoVehicleEnds) {
  vehicle_object &car = Car(2);
  unit_object &u = Soldier(300, 300);
  PutAboard(car, u, UNIT_NoSeat);
  unit_object &other = Soldier(100, 100);
  // Its vehicle id names a soldier.
  PassengerOf(u)->Vehicle = other.ID;
  World.Step();
  EXPECT_EQ(PassengerOf(u), nullptr);
  // A board behaviour aimed at a removed vehicle ends too.
  unit_object &b = Soldier(-100, -100);
  Board(b, car);
  World.RemoveObject(car);
  World.Step();
  EXPECT_NE(Running(b), BEHAVIOUR_Board);
}

TEST_F(VehicleBehaviours, OnlyInfantryGetsIn) {
  vehicle_object &car = Car(2);
  vehicle_object &other = Car(3, 200, 200);
  other.Side = 1;
  Behave(other, BEHAVIOUR_Passenger, PASSENGER_GettingIn);
  PassengerOf(other)->Vehicle = car.ID;
  World.Step();
  EXPECT_FALSE(Hidden(other));
  EXPECT_TRUE(car.Crew().Empty());
  EXPECT_EQ(car.Side, 0);
}
