#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/orders/movement_orders.h"
#include "tests/control/vehicles/vehicle_fixtures.h"

using namespace vehicle_fixtures;

namespace {

struct outcome {
  uint64_t Hash;
  int Aboard;      // soldiers hidden in a vehicle at the end
  int Driven;      // vehicles that left their start by more than 100 px
  int WreckedCrew; // dead soldiers
};

// Three cars and a tank; six soldiers board them, the vehicles are sent to
// points across the map once manned, and halfway one car is wrecked with
// its crew aboard.
outcome Scene() {
  mini_world w(128, 128);
  w.Hold(MakeSoldier(1, 0x13));
  w.Hold(MakeVehicle(2, VEHICLE_Car, 2, {Place(0, 40, 64, SEAT_Door), Place(-8, 0, 0, SEAT_Firing)}));
  w.Hold(MakeVehicle(3, VEHICLE_Tank, 3,
                     {Place(0, 40, 64, SEAT_Door | SEAT_Firing), Place(8, 8, 0, SEAT_Firing)}));
  std::vector<vehicle_object *> vehicles;
  std::vector<unit_object *> soldiers;
  const int starts[4][2] = {{-600, -600}, {-200, -600}, {200, -600}, {600, -600}};
  for (int i = 0; i < 4; ++i) {
    vehicle_object *v = AsVehicle(&w.Spawn(*w.FindType(i == 3 ? 3 : 2), starts[i][0], starts[i][1]));
    Behave(*v, BEHAVIOUR_Trigger, 0);
    vehicles.push_back(v);
  }
  for (int i = 0; i < 6; ++i) {
    unit_object &u = w.Spawn(*w.FindType(1), starts[i % 4][0] - 40 + 20 * i, -450);
    u.Side = 1;
    Behave(u, BEHAVIOUR_Board, 0);
    static_cast<behaviour_board *>(MindOf(u)->List.Running())->Target = vehicles[size_t(i % 4)]->ID;
    soldiers.push_back(&u);
  }
  std::vector<bool> sent(4, false);
  for (int step = 0; step < 900; ++step) {
    w.Step();
    for (int i = 0; i < 4; ++i)
      if (!sent[size_t(i)] && !vehicles[size_t(i)]->Crew().Empty()) {
        OrdersOf(*vehicles[size_t(i)])
            .SetOrder(std::make_unique<order_move>(fixed(starts[i][0] / 2), fixed(600)));
        sent[size_t(i)] = true;
      }
    if (step == 500) vehicles[0]->Health = 0;
  }
  outcome o{w.StateHash(), 0, 0, 0};
  for (unit_object *u : soldiers) {
    o.Aboard += (u->Flags & OF_Hidden) != 0 && u->Health > 0;
    o.WreckedCrew += u->Health <= 0;
  }
  for (int i = 0; i < 4; ++i)
    o.Driven += vehicles[size_t(i)]->Y > fixed(starts[i][1] + 100);
  return o;
}

} // namespace

TEST(VehicleScene, VehiclesDrivingWithCrewsGoTheSameWayTwice) {
  const outcome a = Scene(), b = Scene();
  EXPECT_EQ(a.Hash, b.Hash);
  // The scene did what it is for: crews aboard, vehicles driven, a wreck's
  // crew dead.
  EXPECT_GE(a.Aboard, 3);
  EXPECT_GE(a.Driven, 3);
  EXPECT_GE(a.WreckedCrew, 1);
}
