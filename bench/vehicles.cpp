// Vehicles driving with their crews in a world of the standard size (512 x
// 512 path cells, open ground): world steps per second with 100 (and 400)
// manned vehicles, each a driver and a rider aboard, driving to random
// goals and given a new one when a drive ends (path requests included),
// beside real time (24 steps a second) and the goal of ten times real time
// for 100 vehicles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "control/behaviours/behaviour.h"
#include "control/orders/movement_orders.h"
#include "control/units/unit_mind.h"
#include "engine/trig_tables.h"
#include "tools/level_builder/headless_world.h"
#include "world/vehicles/vehicle_object.h"

namespace {

// The animations a soldier and a vehicle play.
void GiveActions(unit_type &t) {
  int32_t first = 0;
  for (int32_t code : {UA_Stand, UA_Lie, UA_Walk, UA_DieStanding, UA_DieLying, UA_DriveStraight}) {
    dir_anim_record r(code);
    r.FirstFrame = first;
    r.FrameCount = 16;
    r.Speed = ANIM_Cycle / 8;
    t.Anims.PushBack(r);
    first += 16;
  }
}

struct scene {
  explicit scene(int count) {
    BuildTrigTables();
    unit_type soldier;
    soldier.TypeID = 1;
    soldier.SetName("driver");
    soldier.SizeX = soldier.SizeY = fixed(12);
    soldier.SizeZ = fixed(24);
    soldier.Flags = uint32_t(TF_Active) | CLASS_Infantry | (1u << 4);
    GiveActions(soldier);
    Soldier = static_cast<unit_type *>(W().Types.Add(soldier));
    vehicle_type jeep;
    jeep.SetDefaults();
    jeep.TypeID = 2;
    jeep.SetName("jeep");
    jeep.SizeX = jeep.SizeY = fixed(48);
    jeep.SizeZ = fixed(24);
    jeep.Flags = uint32_t(TF_Active) | CLASS_Vehicle | (VEHICLE_Car << 4);
    jeep.Capabilities = CAP_Move | CAP_Attack;
    jeep.Speed = 5120;
    jeep.Capacity = 4;
    GiveActions(jeep);
    seat_record front, back;
    front.OffsetX = fixed(-8);
    front.Mask = SEAT_Door;
    back.OffsetX = fixed(8);
    back.Mask = SEAT_Door | SEAT_Firing;
    jeep.Seats.PushBack(front);
    jeep.Seats.PushBack(back);
    Jeep = static_cast<vehicle_type *>(W().Types.Add(jeep));
    for (int i = 0; i < count; ++i) {
      vehicle_object *v =
          As<vehicle_object>(W().SpawnObject(*Jeep, RandomPoint().x, RandomPoint().y, fixed(0)));
      MindOf(*v)->List.Clear();
      MindOf(*v)->List.Append(CreateBehaviour(BEHAVIOUR_Trigger));
      for (int seat = 0; seat < 2; ++seat) {
        unit_object *u = As<unit_object>(W().SpawnObject(*Soldier, v->X, v->Y, fixed(0)));
        u->Side = 1;
        behaviour_list &list = MindOf(*u)->List;
        list.Clear();
        auto p = std::make_unique<behaviour_passenger>();
        p->Vehicle = v->ID;
        list.Append(std::move(p));
      }
      Vehicles.push_back(v);
    }
    // Everyone aboard, then under way.
    for (int i = 0; i < 240; ++i)
      Step();
  }
  world &W() { return *Headless.World; }
  point2d RandomPoint() {
    const int32_t span = WORLD_StandardSizeXY - 256;
    std::uniform_int_distribution<int32_t> d(-span / 2, span / 2);
    return point2d(fixed(d(Rng)), fixed(d(Rng)));
  }
  point2d CellCorner(point2d p) {
    const box3d &b = W().Bounds;
    return point2d(b.x0 + fixed::FromRaw(int32_t((int64_t(p.x.Raw) - b.x0.Raw) / 4096 * 4096)),
                   b.y0 + fixed::FromRaw(int32_t((int64_t(p.y.Raw) - b.y0.Raw) / 4096 * 4096)));
  }
  // One step, then a new goal for every manned vehicle whose drive ended.
  void Step() {
    W().Step(1);
    for (vehicle_object *v : Vehicles)
      if (!v->Crew().Empty() && MindOf(*v)->Orders.CurrentKind() != ORDER_Move) {
        // Arrived as a drive arrives: within 32 px of the corner of the
        // goal's path cell (the goal point itself may lie 16 px beyond).
        const point2d g = CellCorner(Goals[v]);
        const int64_t near = 32 * 256;
        if (std::abs(int64_t(v->X.Raw) - g.x.Raw) < near && std::abs(int64_t(v->Y.Raw) - g.y.Raw) < near)
          ++Arrived;
        ++Drives;
        Goals[v] = RandomPoint();
        MindOf(*v)->Orders.SetOrder(std::make_unique<order_move>(Goals[v]));
      }
  }

  headless_world Headless{std::make_unique<unit_minds>()};
  unit_type *Soldier = nullptr;
  vehicle_type *Jeep = nullptr;
  std::vector<vehicle_object *> Vehicles;
  std::map<vehicle_object *, point2d> Goals;
  // Drives begun, and those that ended at their goal.
  int64_t Drives = 0, Arrived = 0;
  std::mt19937 Rng{11};
};

scene &Driving(int count) {
  static std::map<int, std::unique_ptr<scene>> scenes;
  auto &s = scenes[count];
  if (!s) s = std::make_unique<scene>(count);
  return *s;
}

template <int Count> void BM_DrivingVehicles(benchmark::State &state) {
  scene &s = Driving(Count);
  const int64_t drives = s.Drives, arrived = s.Arrived;
  for (auto _ : state)
    s.Step();
  std::size_t manned = 0;
  for (vehicle_object *v : s.Vehicles)
    manned += v->Crew().Size() == 2;
  state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Per thousand steps: drives begun, and drives that reached their goal;
  // then the vehicles with both crew aboard.
  state.counters["drives/1k"] = double(s.Drives - drives) * 1000 / double(state.iterations());
  state.counters["arrived/1k"] = double(s.Arrived - arrived) * 1000 / double(state.iterations());
  state.counters["manned"] = double(manned);
}
BENCHMARK_TEMPLATE(BM_DrivingVehicles, 100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_TEMPLATE(BM_DrivingVehicles, 400)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nWorld steps per second (real time is %g, the goal for 100 vehicles %g):\n",
              WORLD_StepsPerSecond, WORLD_StepsPerSecond * 10);
  for (int n : {100, 400}) {
    auto it = reporter.Times.find("BM_DrivingVehicles<" + std::to_string(n) + ">");
    if (it == reporter.Times.end()) continue;
    const double perSecond = 1e3 / it->second; // the times are in ms
    // Before vehicles stopped for movers anywhere in their next footprint
    // and moves held up asked again: 9 % of the drives begun reached their
    // goal, with 100 and with 400 vehicles.
    const scene &s = Driving(n);
    std::printf("  %4d vehicles with crews: %8.0f steps/s, %6.1f x real time; %lld drives begun, %.0f %% "
                "reached their goal (the goal is 80 %%, before 9 %%)\n",
                n, perSecond, perSecond / WORLD_StepsPerSecond, static_cast<long long>(s.Drives),
                s.Drives ? 100.0 * double(s.Arrived) / double(s.Drives) : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
