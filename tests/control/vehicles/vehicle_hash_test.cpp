#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/orders/movement_orders.h"
#include "tests/control/vehicles/vehicle_fixtures.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/particles/particle_object.h"
#include "world/particles/particle_type.h"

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
    vehicle_object *v = As<vehicle_object>(&w.Spawn(*w.FindType(i == 3 ? 3 : 2), starts[i][0], starts[i][1]));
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

struct mixed_outcome {
  uint64_t Hash;
  int Aboard;    // soldiers hidden in the car at the end
  int Inside;    // occupants of the house at the end
  int Particles; // the most particles alive at one time
};

// A car boarded by two soldiers and sent across the map, a house that two
// others walk into and hold, and a smoking fire (an emitter of short-lived
// particles) beside them.
mixed_outcome MixedScene() {
  headless_world::SetRandomPosition(0);
  mini_world w(128, 128);
  w.Hold(MakeSoldier(1, 0x13));
  w.Hold(MakeVehicle(2, VEHICLE_Car, 2, {Place(0, 40, 64, SEAT_Door), Place(-8, 0, 0, SEAT_Firing)}));
  auto house = std::make_unique<building_type>();
  house->SetDefaults();
  house->TypeID = 3;
  house->Flags |= TF_Active;
  house->SizeX = house->SizeY = fixed(64);
  house->SizeZ = fixed(32);
  house->Capacity = 2;
  house->Seats.PushBack(Place(32, 80, 64, SEAT_Door));
  house->Seats.PushBack(Place(0, 32, 0, SEAT_Firing));
  w.Hold(std::move(house));
  auto smoke = std::make_unique<particle_type>();
  smoke->TypeID = 4;
  smoke->Flags |= TF_Active;
  w.Hold(std::move(smoke));
  auto fire = std::make_unique<emitter_type>();
  fire->TypeID = 5;
  fire->Flags |= TF_Active;
  fire->ParticleType = 4;
  fire->Count = 12;
  fire->OnTicks = 6;
  fire->OffTicks = 10;
  fire->EmitAxis.Set(fixed(0), fixed(0), fixed(1));
  fire->SpeedMin = fixed(1);
  fire->SpeedMax = fixed(3);
  fire->SpeedCone = fixed(30);
  fire->LifeMin = 10;
  fire->LifeMax = 40;
  w.Hold(std::move(fire));

  vehicle_object *car = As<vehicle_object>(&w.Spawn(*w.FindType(2), -400, -400));
  Behave(*car, BEHAVIOUR_Trigger, 0);
  building_object *home = As<building_object>(w.SpawnObject(w.FindType(3), fixed(300), fixed(300), fixed(0)));
  w.SpawnObject(w.FindType(5), fixed(100), fixed(-100), fixed(0));
  std::vector<unit_object *> riders, holders;
  for (int i = 0; i < 2; ++i) {
    unit_object &u = w.Spawn(*w.FindType(1), -440 + 40 * i, -300);
    u.Side = 1;
    Behave(u, BEHAVIOUR_Board, 0);
    static_cast<behaviour_board *>(MindOf(u)->List.Running())->Target = car->ID;
    riders.push_back(&u);
    unit_object &h = w.Spawn(*w.FindType(1), 300 + 40 * i, 450);
    h.Side = 1;
    Behave(h, BEHAVIOUR_EnterBuilding, ENTER_ChooseDoor);
    auto &enter = static_cast<behaviour_enter_building &>(*MindOf(h)->List.Running());
    enter.Target = home->ID;
    enter.Entrance = BEHAVIOUR_NoSeat;
    holders.push_back(&h);
  }
  mixed_outcome o{0, 0, 0, 0};
  bool sent = false;
  for (int step = 0; step < 1200; ++step) {
    w.Step();
    if (!sent && car->Crew().Size() == riders.size()) {
      OrdersOf(*car).SetOrder(std::make_unique<order_move>(fixed(-400), fixed(600)));
      sent = true;
    }
    int alive = 0;
    for (size_t i = 0; i < w.Objects().ActiveSlots(); ++i)
      if (world_object *obj = w.Objects().ActiveSlot(i);
          obj && !(obj->Flags & OF_Removed) && obj->Type && obj->Type->GetKind() == KIND_Particle)
        ++alive;
    o.Particles = std::max(o.Particles, alive);
  }
  o.Hash = w.StateHash();
  for (unit_object *u : riders)
    o.Aboard += (u->Flags & OF_Hidden) != 0;
  o.Inside = int(home->Occupants.Size());
  return o;
}

} // namespace

TEST(VehicleScene, VehiclesAGarrisonAndParticlesGoTheSameWayTwice) {
  const mixed_outcome a = MixedScene(), b = MixedScene();
  EXPECT_EQ(a.Hash, b.Hash);
  EXPECT_EQ(a.Aboard, 2);
  EXPECT_EQ(a.Inside, 2);
  EXPECT_GT(a.Particles, 0);
}

TEST(VehicleScene, VehiclesDrivingWithCrewsGoTheSameWayTwice) {
  const outcome a = Scene(), b = Scene();
  EXPECT_EQ(a.Hash, b.Hash);
  // The scene did what it is for: crews aboard, vehicles driven, a wreck's
  // crew dead.
  EXPECT_GE(a.Aboard, 3);
  EXPECT_GE(a.Driven, 3);
  EXPECT_GE(a.WreckedCrew, 1);
}
