#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/orders/movement_orders.h"
#include "tests/control/vehicles/vehicle_fixtures.h"

using namespace vehicle_fixtures;

namespace {

// Where a vehicle starts and where it is sent, in path cells (its
// footprint's top-left cell).
struct drive {
  int FromX, FromY, ToX, ToY;
};

// A car (5 x 5 path cells) with its driver aboard, its footprint's top-left
// on the cell; the world holds the soldier type 1 and the car type 2.
vehicle_object &MannedCar(mini_world &w, int cx, int cy) {
  const point2d at = w.CellPoint(cx, cy);
  vehicle_object &v = *As<vehicle_object>(&w.Spawn(*w.FindType(2), at.x.ToInt(), at.y.ToInt()));
  unit_object &driver = w.Spawn(*w.FindType(1), at.x.ToInt(), at.y.ToInt());
  driver.Side = 1;
  PutAboard(v, driver, 0);
  return v;
}

bool Near(const unit_object &u, point2d p) {
  return std::abs(int64_t(u.X.Raw) - p.x.Raw) < 8192 && std::abs(int64_t(u.Y.Raw) - p.y.Raw) < 8192;
}

struct encounter_outcome {
  uint64_t Hash = 0;
  int Arrived = 0; // vehicles whose order ended within 32 px of the goal
  int Steps = 0;   // until every order had ended
};

// Manned vehicles on a 64 x 64 cell map whose walls the test lays, each
// sent along its drive at once; stepped until every move order has ended
// (at most 6,000 steps).
encounter_outcome Encounter(const std::vector<drive> &drives, void (*walls)(mini_world &)) {
  headless_world::SetRandomPosition(3);
  mini_world w(64, 64);
  walls(w);
  w.Hold(MakeSoldier(1, 0x13));
  w.Hold(MakeVehicle(2, VEHICLE_Car, 1, {Place(0, 40, 64, SEAT_Door)}));
  std::vector<std::pair<vehicle_object *, point2d>> cars;
  for (const drive &d : drives)
    cars.push_back({&MannedCar(w, d.FromX, d.FromY), w.CellPoint(d.ToX, d.ToY)});
  w.Step();
  for (auto &[v, goal] : cars)
    OrdersOf(*v).SetOrder(std::make_unique<order_move>(goal.x, goal.y));
  encounter_outcome o;
  for (; o.Steps < 6000; ++o.Steps) {
    bool moving = false;
    for (auto &[v, goal] : cars)
      moving = moving || OrdersOf(*v).CurrentKind() == ORDER_Move;
    if (!moving) break;
    w.Step();
  }
  for (auto &[v, goal] : cars)
    o.Arrived += OrdersOf(*v).CurrentKind() != ORDER_Move && Near(*v, goal);
  o.Hash = w.StateHash();
  return o;
}

// A corridor 15 cells (three vehicles) wide from west to east.
void Corridor(mini_world &w) {
  w.Wall(0, 0, 63, 24);
  w.Wall(0, 40, 63, 63);
}

// Two such corridors crossing in the middle of the map.
void Junction(mini_world &w) {
  for (auto [x0, y0] : {std::pair{0, 0}, {40, 0}, {0, 40}, {40, 40}})
    w.Wall(x0, y0, x0 + 23, y0 + 23);
}

} // namespace

TEST(VehicleEncounters, VehiclesMeetingHeadOnOrAtAJunctionAllArriveTheSameWayTwice) {
  const struct {
    const char *Name;
    void (*Walls)(mini_world &);
    std::vector<drive> Drives;
  } cases[] = {
      {"head-on in a corridor", Corridor, {{4, 30, 55, 30}, {55, 30, 4, 30}}},
      {"crossing at a junction",
       Junction,
       {{2, 26, 57, 26}, {57, 33, 2, 33}, {26, 2, 26, 57}, {33, 57, 33, 2}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const encounter_outcome a = Encounter(c.Drives, c.Walls), b = Encounter(c.Drives, c.Walls);
    EXPECT_EQ(a.Arrived, int(c.Drives.size())) << a.Steps;
    EXPECT_EQ(a.Hash, b.Hash);
  }
}

// A soldier that holds a path but never walks it stands in the car's way:
// the car, told each time that the mover ahead is under way, waited for it
// for ever; now it asks for a new path after a while and drives round.
TEST(VehicleEncounters, AVehicleHeldUpByAMoverThatNeverMovesOnAsksAgainAndArrives) {
  mini_world w(64, 64);
  Corridor(w);
  w.Hold(MakeSoldier(1, 0x13));
  w.Hold(MakeVehicle(2, VEHICLE_Car, 1, {Place(0, 40, 64, SEAT_Door)}));
  vehicle_object &car = MannedCar(w, 4, 30);
  w.Step();
  const point2d goal = w.CellPoint(50, 30);
  OrdersOf(car).SetOrder(std::make_unique<order_move>(goal.x, goal.y));
  w.Steps(2);
  ASSERT_GT(car.Mover->StepCount, 20);
  const path_step ahead = car.Mover->Path[12];
  const point2d at = w.CellPoint(ahead.X + 2, ahead.Y + 2);
  unit_object &stander = w.Spawn(*w.FindType(1), at.x.ToInt(), at.y.ToInt());
  Behave(stander, BEHAVIOUR_Trigger, 0);
  ASSERT_TRUE(w.Paths().QueueRequest(stander.Mover, 60, 38, SEARCH_Path));
  int steps = 0;
  bool held = false;
  for (; steps < 4000 && OrdersOf(car).CurrentKind() == ORDER_Move; ++steps) {
    w.Step();
    if (auto *m = dynamic_cast<order_move *>(OrdersOf(car).Current())) held = held || m->Blocked > 0;
  }
  EXPECT_TRUE(held);
  EXPECT_LT(steps, 4000);
  EXPECT_TRUE(Near(car, goal));
  EXPECT_NE(stander.Mover->Path, nullptr); // it never moved on
}
