#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/result.h"
#include "tests/control/vehicles/vehicle_fixtures.h"

using namespace vehicle_fixtures;

namespace {

constexpr int32_t FIXTURE_DriverType = 1, FIXTURE_RiderType = 2, FIXTURE_CarType = 10;

// A world with a driver and a soldier who cannot drive, and a vehicle type
// of the subclass asked for, with one door seat 10 px ahead of the centre.
struct VehicleTick : ::testing::Test {
  vehicle_object &Vehicle(uint32_t subclass, int x = 0, int y = 0, int32_t capacity = 4) {
    static int32_t next = FIXTURE_CarType;
    vehicle_type &t = World.Hold(MakeVehicle(++next, subclass, capacity, {Place(10, 0, 0, SEAT_Door)}));
    vehicle_object *v = As<vehicle_object>(&World.Spawn(t, x, y));
    EXPECT_NE(v, nullptr);
    Behave(*v, BEHAVIOUR_Trigger, 0);
    return *v;
  }
  unit_object &Soldier(int32_t type, int side = 1) {
    unit_object &u = World.Spawn(*World.FindType(type), 200, 200);
    u.Side = side;
    return u;
  }

  // Must stay above Driver and Rider, whose initialisers already call World.Hold.
  mini_world World{64, 64};
  unit_type &Driver = World.Hold(MakeSoldier(FIXTURE_DriverType, 0x13));
  unit_type &Rider = World.Hold(MakeSoldier(FIXTURE_RiderType, 0x33));
};

} // namespace

TEST_F(VehicleTick, OnlyADriverAboardLetsTheVehicleMoveAndFire) {
  struct crew_case {
    const char *Name;
    // The upper half of a byte is the subclass: 0x13 is subclass 1 and 0x73 subclass 7, which can
    // drive, while 0x33 is subclass 3, which can't. One driver among riders is enough, whatever
    // the boarding order.
    std::vector<uint32_t> Crew; // flags bytes of the soldiers aboard
    bool Driven;
  } cases[] = {
      {"subclass 1", {0x13}, true},  {"subclass 7", {0x73}, true},
      {"subclass 3", {0x33}, false}, {"a rider, then a driver", {0x33, 0x13}, true},
      {"nobody", {}, false},
  };
  int32_t typeId = 20;
  for (const crew_case &c : cases) {
    SCOPED_TRACE(c.Name);
    vehicle_object &car = Vehicle(VEHICLE_Car);
    car.Side = 1;
    for (uint32_t byte : c.Crew) {
      unit_object &u = World.Spawn(World.Hold(MakeSoldier(++typeId, byte)), 300, 300);
      u.Side = 1;
      PutAboard(car, u, UNIT_NoSeat);
    }
    // Given in every case, so that an idle order after the step shows that the tick replaced the
    // move, not that there was nothing to do.
    OrdersOf(car).SetOrder(std::make_unique<order_move>(fixed(400), fixed(400)));
    World.Step();
    EXPECT_EQ(car.Abilities & (CAP_Move | CAP_Attack), c.Driven ? CAP_Move | CAP_Attack : 0u);
    EXPECT_EQ(car.Abilities & CAP_Leave, CAP_Leave);
    // Without a driver the car is held in an idle order.
    EXPECT_EQ(OrdersOf(car).CurrentKind(), c.Driven ? ORDER_Move : ORDER_Idle);
  }
}

TEST_F(VehicleTick, CrewSitOnTheirSeatsTurnedWithTheHull) {
  // The seat's offset turned by the hull's facing (x' = x cos - y sin,
  // y' = x sin + y cos) from the centre, the seat's facing added.
  struct seat_case {
    int X, Y;
    uint8_t Hull, SeatFacing;
    double WantX, WantY; // px from the vehicle's centre
    uint8_t WantFacing;
  } cases[] = {
      {10, 0, 0, 0, 10, 0, 0},      {10, 0, 64, 0, 0, 10, 64},     {0, 10, 64, 5, -10, 0, 69},
      {10, 0, 128, 0, -10, 0, 128}, {10, 4, 192, 100, 4, -10, 36}, {1, 0, 0, 0, 1, 0, 0},
  };
  for (const seat_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " facing " << int(c.Hull));
    vehicle_type &t =
        World.Hold(MakeVehicle(40 + c.Hull + c.X, VEHICLE_Car, 2, {Place(c.X, c.Y, c.SeatFacing)}));
    vehicle_object &car = *As<vehicle_object>(&World.Spawn(t, -100, 60));
    unit_object &u = Soldier(FIXTURE_DriverType);
    PutAboard(car, u, 0);
    car.Facing = c.Hull;
    World.Step();
    const double cx = (car.X.Raw + car.SizeX.Raw / 2) / 256.0, cy = (car.Y.Raw + car.SizeY.Raw / 2) / 256.0;
    // The unit's corner, not its centre, goes to the seat point.
    EXPECT_NEAR(u.X.Raw / 256.0 - cx, c.WantX, 0.1);
    EXPECT_NEAR(u.Y.Raw / 256.0 - cy, c.WantY, 0.1);
    EXPECT_EQ(u.Facing, c.WantFacing);
    EXPECT_EQ(u.Z, fixed(0));
  }
}

TEST_F(VehicleTick, OnlyASeatHeldInThisVehicleMovesTheUnit) {
  // A seat index outside the seats, and a passenger's seat in another
  // vehicle, leave the unit where it is; it stays aboard.
  vehicle_object &other = Vehicle(VEHICLE_Car, 300, 300);
  struct seat_case {
    const char *Name;
    // The fixture's vehicles have one seat, index 0, so 5 is out of range.
    int32_t Seat;
    bool Elsewhere;
  } cases[] = {{"beyond the seats", 5, false}, {"in another vehicle", 0, true}};
  for (const seat_case &c : cases) {
    SCOPED_TRACE(c.Name);
    vehicle_object &car = Vehicle(VEHICLE_Car);
    unit_object &u = Soldier(FIXTURE_DriverType);
    PutAboard(car, u, c.Seat);
    // Changed after boarding, so the car's crew list still names the unit while the unit's own
    // record names the other vehicle. The seat index itself is valid, which leaves the vehicle
    // mismatch as the reason not to move it.
    if (c.Elsewhere) PassengerOf(u)->Vehicle = other.ID;
    const fixed x = u.X, y = u.Y;
    World.Step();
    EXPECT_EQ(u.X, x);
    EXPECT_EQ(u.Y, y);
    EXPECT_EQ(car.Crew().Size(), 1u);
  }
}

TEST_F(VehicleTick, AWreckKillsItsCrewTwoHundredHealthAStep) {
  vehicle_object &car = Vehicle(VEHICLE_Car);
  unit_object &tough = Soldier(FIXTURE_DriverType);
  unit_object &weak = Soldier(FIXTURE_DriverType);
  PutAboard(car, tough, 0);
  PutAboard(car, weak, 0);
  // More than one step's harm but less than two, so this soldier outlives the first hit and dies
  // of the second.
  tough.Health = 60000;
  weak.Health = 25600; // 100 health units
  car.Health = 0;
  // The order slot gives the wreck its dying order in this step: the crew
  // is not hurt yet.
  World.Step();
  EXPECT_EQ(OrdersOf(car).CurrentKind(), ORDER_Die);
  EXPECT_EQ(tough.Health, 60000);
  World.Step();
  // 200 health at 256 raw units each is 51200, which leaves 8800. The weak soldier had only 25600,
  // and his health stops at 0 instead of going negative. He still counts as crew here because the
  // list is pruned on the following tick.
  EXPECT_EQ(tough.Health, 60000 - 51200);
  EXPECT_EQ(weak.Health, 0);
  ASSERT_EQ(car.Crew().Size(), 2u);
  // The dead one is dropped from the crew at the next tick.
  World.Step();
  EXPECT_EQ(tough.Health, 0);
  ASSERT_EQ(car.Crew().Size(), 1u);
  EXPECT_EQ(car.Crew()[0], tough.ID);
  World.Step();
  EXPECT_TRUE(car.Crew().Empty());
}

TEST_F(VehicleTick, EmptyVehiclesTurnNeutralByTheirSubclass) {
  struct empty_case {
    uint32_t Subclass;
    // Turning neutral and falling idle are separate results: a mount loses its side but keeps its
    // order, while a shuttle and subclass 6 keep both.
    bool Neutral, Idle;
  } cases[] = {
      {VEHICLE_Car, true, true},       {VEHICLE_Carrier, true, true}, {VEHICLE_Tank, true, true},
      {VEHICLE_Shuttle, false, false}, {VEHICLE_Mount, true, false},  {6, false, false},
  };
  for (const empty_case &c : cases) {
    SCOPED_TRACE(c.Subclass);
    vehicle_object &v = Vehicle(c.Subclass);
    v.Side = 2;
    // A side other than 0 and an order other than idle are set first, so that either change can be
    // seen.
    OrdersOf(v).SetOrder(std::make_unique<order_hold_point>());
    World.Step();
    EXPECT_EQ(v.Side, c.Neutral ? 0 : 2);
    EXPECT_EQ(OrdersOf(v).CurrentKind(), c.Idle ? ORDER_Idle : ORDER_HoldPoint);
  }
}

TEST_F(VehicleTick, AVehicleLeftByItsLastCrewKeepsItsSideUntilItsNextTick) {
  vehicle_object &tank = Vehicle(VEHICLE_Tank);
  unit_object &u = Soldier(FIXTURE_DriverType, 3);
  PutAboard(tank, u, 0);
  World.Step();
  // The test never gives the tank a side, so the 3 comes from the soldier aboard.
  EXPECT_EQ(tank.Side, 3);
  tank.LetOff(u.ID);
  EXPECT_EQ(tank.Side, 3);
  World.Step();
  EXPECT_EQ(tank.Side, 0);
  EXPECT_EQ(OrdersOf(tank).CurrentKind(), ORDER_Idle);
}

TEST_F(VehicleTick, TheTurretTurnsBackOnlyWhileDriving) {
  struct turret_case {
    uint8_t Start;
    bool Driving;
    std::vector<uint8_t> Steps;
  } cases[] = {
      {2, true, {0, 0}},       {130, true, {133, 136}}, {252, true, {255, 0}},    {4, true, {1, 0}},
      {127, true, {124, 121}}, {0, true, {0}},          {130, false, {130, 130}},
  };
  for (const turret_case &c : cases) {
    SCOPED_TRACE(int(c.Start));
    vehicle_object &tank = Vehicle(VEHICLE_Tank, -400, -400);
    PutAboard(tank, Soldier(FIXTURE_DriverType), UNIT_NoSeat);
    if (c.Driving) tank.Action.SetAction(tank, unit_action(UA_Walk, fixed(400).Raw, fixed(400).Raw), true);
    tank.Turret = c.Start;
    for (uint8_t want : c.Steps) {
      World.Step();
      EXPECT_EQ(tank.Turret, want);
    }
  }
}

TEST_F(VehicleTick, IdsThatNameAnotherKindOrSideAreNoCrew) {
  // Ids outlive their objects: after the purge a slot's id names whatever
  // took the slot. Such an object is neither seated nor hurt by a wreck.
  vehicle_object &car = Vehicle(VEHICLE_Car);
  car.Side = 1;
  unit_object &enemy = Soldier(FIXTURE_DriverType, 2);
  vehicle_object &other = Vehicle(VEHICLE_Car, 200, -200);
  other.Side = 1;
  // Both get complete passenger records for this car with a valid seat, so only their side or
  // their kind can keep them out of the crew.
  for (unit_object *u : {&enemy, static_cast<unit_object *>(&other)}) {
    Behave(*u, BEHAVIOUR_Passenger, PASSENGER_Riding);
    PassengerOf(*u)->Vehicle = car.ID;
    PassengerOf(*u)->Seat = 0;
  }
  unit_object &friendly = Soldier(FIXTURE_DriverType, 1);
  array<int32_t> ids;
  for (int32_t id : {enemy.ID, other.ID, friendly.ID})
    ids.PushBack(id);
  // Writes the ids straight into the crew list, since the case needs entries that don't belong
  // there.
  car.SetCrew(ids);
  car.Health = 0;
  const fixed x = enemy.X, y = enemy.Y;
  // The first step gives the wreck its dying order and the second hurts the crew, so two are
  // needed before unhurt and hurt can be told apart.
  World.Steps(2);
  ASSERT_EQ(car.Crew().Size(), 1u);
  EXPECT_EQ(car.Crew()[0], friendly.ID);
  EXPECT_EQ(enemy.X, x);
  EXPECT_EQ(enemy.Y, y);
  EXPECT_EQ(enemy.Health, Driver.MaxHealth);
  EXPECT_EQ(other.Health, other.UnitType()->MaxHealth);
  EXPECT_LT(friendly.Health, Driver.MaxHealth);
  EXPECT_EQ(car.CrewMember(0), &friendly);
  EXPECT_EQ(car.CrewMember(1), nullptr);
}

TEST_F(VehicleTick, TakingAboardNeverPassesTheCapacity) {
  vehicle_object &car = Vehicle(VEHICLE_Car, 0, 0, 2);
  unit_object &a = Soldier(FIXTURE_DriverType), &b = Soldier(FIXTURE_DriverType),
              &c = Soldier(FIXTURE_DriverType);
  EXPECT_TRUE(car.TakeAboard(a));
  // One of the two places is still free, so the refusal comes from the soldier being aboard
  // already, not from lack of room.
  EXPECT_FALSE(car.TakeAboard(a));
  EXPECT_TRUE(car.TakeAboard(b));
  EXPECT_FALSE(car.HasRoom());
  EXPECT_FALSE(car.TakeAboard(c));
  EXPECT_FALSE(car.TakeAboard(car));
  EXPECT_EQ(car.Crew().Size(), 2u);
  EXPECT_TRUE(car.LetOff(a.ID));
  EXPECT_FALSE(car.LetOff(a.ID));
  EXPECT_TRUE(car.TakeAboard(c));
  ASSERT_EQ(car.Crew().Size(), 2u);
  // The gap left by the first soldier closes and the newcomer goes to the end, so crew indexes
  // shift when someone leaves.
  EXPECT_EQ(car.Crew()[0], b.ID);
  EXPECT_EQ(car.Crew()[1], c.ID);
}

TEST_F(VehicleTick, ARandomSeatAmongThoseThatAllowTheUse) {
  vehicle_type &t = World.Hold(MakeVehicle(
      60, VEHICLE_Car, 4,
      {Place(0, 0, 0, SEAT_Door), Place(1, 0, 0, SEAT_Firing), Place(2, 0, 0, SEAT_Door | SEAT_Firing)}));
  vehicle_object &car = *As<vehicle_object>(&World.Spawn(t, 0, 0));
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 256; ++i)
    ++seen[size_t(car.FindRandomSeat(SEAT_Door)) % 3];
  EXPECT_GT(seen[0], 0);
  EXPECT_EQ(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  std::vector<int> any(3, 0);
  for (int i = 0; i < 256; ++i)
    ++any[size_t(car.FindRandomSeat(0))];
  for (int n : any)
    EXPECT_GT(n, 0);
  EXPECT_EQ(car.FindRandomSeat(0x8), -1);
  EXPECT_EQ(Vehicle(VEHICLE_Car).FindRandomSeat(SEAT_Firing), -1);
}

TEST_F(VehicleTick, OnlyVehicleTypesMakeVehicles) {
  vehicle_object v;
  EXPECT_EQ(v.Init(&Driver, fixed(0), fixed(0), fixed(0), &World.W()), RES_Fail);
  vehicle_stand_in_type standIn;
  EXPECT_EQ(v.Init(&standIn, fixed(0), fixed(0), fixed(0), &World.W()), RES_Fail);
  vehicle_type fresh;
  fresh.SetDefaults();
  EXPECT_EQ(Class(fresh.Flags), CLASS_Vehicle);
  EXPECT_EQ(fresh.CrewCover, VEHICLE_DefaultCrewCover);
  EXPECT_EQ(fresh.DamageThreshold, 2560);
  // A vehicle's mover covers 5 x 5 path cells.
  vehicle_object &car = Vehicle(VEHICLE_Car);
  ASSERT_NE(car.Mover, nullptr);
  EXPECT_EQ(car.Mover->Width, 5);
  // No channel is held until the vehicle drives; -1 marks that, as 0 is a valid channel.
  EXPECT_EQ(car.EngineChannel, -1);
}
