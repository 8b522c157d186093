// Writes the seed corpus of the unit control fuzzers, and the unit,
// weapon and vehicle types of the type fuzzer, with the program's own writers:
// tests/fuzz/corpus/<reader>/<n>. Built by hand after tools/fuzz.sh
// has run, from the same sources as the control fuzzers:
//   clang++-14 -std=c++20 -fsanitize=address,undefined -I. tests/fuzz/make_control_seeds.cpp \
//       tests/fuzz/reader_stubs.cpp tests/fuzz/object_stubs.cpp \
//       <engine_sources and object_sources of tools/fuzz.sh> build/fuzz/InterfaceTexts.cpp \
//       build/fuzz/graphics.a -lz
#include "control/behaviours/behaviour_list.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "control/orders/order_slot.h"
#include "control/units/unit_mind.h"
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/timer.h"
#include "engine/trig_tables.h"
#include "tests/fuzz/fuzz_units.h"
#include "tests/graphics/memory_stream.h"
#include "world/units/unit_object.h"
#include "world/vehicles/vehicle_object.h"

#include <filesystem>
#include <fstream>

using sprite_fixtures::BytesWritten;

namespace {

template <typename Fn> void Put(const std::string &dir, const std::string &name, Fn write) {
  std::vector<uint8_t> bytes = BytesWritten(write);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}
template <typename Fn> void Put(const std::string &dir, int n, Fn write) {
  Put(dir, std::to_string(n), write);
}

} // namespace

int main(int argc, char **argv) {
  std::string out = argc > 1 ? argv[1] : "tests/fuzz/corpus";
  // One slot record of every order kind, and an empty slot.
  for (int32_t kind = ORDER_None; kind <= ORDER_LastKind; ++kind) {
    order_slot slot;
    if (kind != ORDER_None) slot.SetOrder(CreateOrder(kind));
    if (auto *move = dynamic_cast<order_move *>(slot.Current())) {
      move->Target.Set(fixed(40), fixed(-12));
      move->State = MOVE_Request;
    }
    Put(out + "/orders", kind, [&](file_stream *f) { slot.Write(*f); });
  }
  // A move held up by a mover in its way: its record of version 4.
  {
    order_slot slot;
    slot.SetOrder(CreateOrder(ORDER_Move));
    auto *move = static_cast<order_move *>(slot.Current());
    move->Target.Set(fixed(40), fixed(-12));
    move->State = MOVE_Request;
    move->Blocked = 5;
    Put(out + "/orders", ORDER_LastKind + 1, [&](file_stream *f) { slot.Write(*f); });
  }
  // A list of every behaviour kind, each with a rule; an empty list; and
  // rules of both record versions' layout with and without actions.
  behaviour_list list;
  for (int32_t kind = BEHAVIOUR_Guard; kind <= BEHAVIOUR_LastKind; ++kind) {
    std::unique_ptr<behaviour> b = CreateBehaviour(kind);
    trigger_rule rule;
    rule.Kind = TEST_Countdown;
    rule.Params[0] = kind;
    trigger_action end;
    end.Kind = ACT_End;
    rule.Actions.push_back(end);
    b->Rules.push_back(rule);
    if (auto *patrol = dynamic_cast<behaviour_patrol *>(b.get())) patrol->Route.resize(2);
    list.Append(std::move(b));
  }
  list.WaitCount = 3;
  Put(out + "/behaviours", 0, [&](file_stream *f) { list.Write(*f); });
  Put(out + "/behaviours", 1, [&](file_stream *f) { behaviour_list().Write(*f); });
  // The older records of the fighting and shuttling kinds as level files
  // hold them (a guard of version 3, a roam and a sentry of version 1, a
  // shuttle of version 1), each a kind code, its version, an empty base and
  // its fields.
  const std::vector<std::vector<int32_t>> older = {{BEHAVIOUR_Guard, 3, 1, 0, 2, 41},
                                                   {BEHAVIOUR_Roam, 1, 1, 0, 2, 256, 512, 150},
                                                   {BEHAVIOUR_Sentry, 1, 1, 0, 2, 41, 256, 512, 7},
                                                   {BEHAVIOUR_Shuttle, 1, 1, 0}};
  Put(out + "/behaviours", 2, [&](file_stream *f) {
    WriteI32(f, 1);
    WriteI32(f, int32_t(older.size()));
    for (const auto &words : older)
      for (int32_t w : words)
        WriteI32(f, w);
    WriteI32(f, 0);
  });
  // The fighting kinds in the middle of a fight: targets, homes, a shuttle
  // away, a patrol fighting.
  behaviour_list fighting;
  for (int32_t kind : {BEHAVIOUR_Guard, BEHAVIOUR_Attack, BEHAVIOUR_Attack2, BEHAVIOUR_Roam, BEHAVIOUR_Sentry,
                       BEHAVIOUR_Shuttle, BEHAVIOUR_Patrol}) {
    std::unique_ptr<behaviour> b = CreateBehaviour(kind);
    b->State = 2;
    if (auto *roam = dynamic_cast<behaviour_roam *>(b.get())) {
      roam->Target = 41;
      roam->Home.Set(fixed(30), fixed(-40));
    }
    if (auto *sentry = dynamic_cast<behaviour_sentry *>(b.get())) sentry->Target = 41;
    if (auto *shuttle = dynamic_cast<behaviour_shuttle *>(b.get())) shuttle->Timer = 300;
    if (auto *patrol = dynamic_cast<behaviour_patrol *>(b.get())) {
      patrol->State = WALK_Fighting;
      patrol->Target = 41;
      patrol->Route = {point2d(fixed(10), fixed(10)), point2d(fixed(-10), fixed(20))};
      patrol->Waypoint = 1;
    }
    fighting.Append(std::move(b));
  }
  fighting.WaitCount = 1;
  Put(out + "/behaviours", 3, [&](file_stream *f) { fighting.Write(*f); });
  // The support kinds part way through their work, their fields set.
  behaviour_list working;
  for (int32_t kind :
       {BEHAVIOUR_PickUp, BEHAVIOUR_Treat, BEHAVIOUR_Repair, BEHAVIOUR_LayMine, BEHAVIOUR_ClearMines}) {
    std::unique_ptr<behaviour> b = CreateBehaviour(kind);
    b->State = kind == BEHAVIOUR_ClearMines ? CLEAR_WalkToMine : SUPPORT_Working;
    if (auto *lay = dynamic_cast<behaviour_lay_mine *>(b.get())) lay->Point = point2d(fixed(-70), fixed(5));
    if (auto *clear = dynamic_cast<behaviour_clear_mines *>(b.get())) {
      clear->Point = point2d(fixed(12), fixed(-300));
      clear->Mine = int32_t(0x80000002u);
    }
    working.Append(std::move(b));
  }
  Put(out + "/behaviours", "support", [&](file_stream *f) { working.Write(*f); });
  trigger_rule rule = list.At(0)->Rules[0];
  Put(out + "/rules", 0, [&](file_stream *f) { rule.Write(*f); });
  rule.Actions.clear();
  rule.Negate = 1;
  Put(out + "/rules", 1, [&](file_stream *f) { rule.Write(*f); });
  // Units of the fuzzer's world: one standing with an item and a move
  // order, one lying wounded in the middle of a fire action.
  BuildTrigTables();
  timer_list timers;
  unit_minds minds;
  world w(world_services{.Timers = timers, .UnitControls = &minds}, 1024, 1024);
  fuzz_units::Populate(w);
  unit_object *a = As<unit_object>(w.SpawnObject(*w.FindType(1), fixed(10), fixed(20), fixed(0)));
  a->Items.PushBack({3, {1, 2, 3, 4}});
  MindOf(*a)->Orders.SetOrder(std::make_unique<order_move>(fixed(200), fixed(-100)));
  Put(out + "/units", 0, [&](file_stream *f) { a->Write(*f); });
  unit_object *b = As<unit_object>(w.SpawnObject(*w.FindType(1), fixed(-50), fixed(0), fixed(0)));
  b->Lying = 1;
  b->Health = 3000;
  b->Action.SetAction(*b, unit_action(UA_FireLying, a->ID), true);
  Put(out + "/units", 1, [&](file_stream *f) { b->Write(*f); });
  // Vehicles of the fuzzer's world: an empty tank, and one manned by the
  // two soldiers above with its turret turned and its crew seated.
  vehicle_object *empty = As<vehicle_object>(w.SpawnObject(*w.FindType(4), fixed(200), fixed(200), fixed(0)));
  Put(out + "/vehicles", 0, [&](file_stream *f) { empty->Write(*f); });
  vehicle_object *tank = As<vehicle_object>(w.SpawnObject(*w.FindType(4), fixed(-200), fixed(100), fixed(0)));
  for (unit_object *u : {a, b}) {
    u->Side = 1;
    tank->Side = 1;
    tank->TakeAboard(*u);
    behaviour_list &riders = MindOf(*u)->List;
    riders.Clear();
    auto p = std::make_unique<behaviour_passenger>();
    p->Vehicle = tank->ID;
    p->State = PASSENGER_Riding;
    p->Seat = u == a ? 0 : 1;
    riders.Append(std::move(p));
  }
  tank->Turret = 130;
  tank->Facing = 70;
  Put(out + "/vehicles", 1, [&](file_stream *f) { tank->Write(*f); });
  // Units at their support work, each in a state that walks, works or
  // searches at the next step: picking up the unit before, treating and
  // repairing it, laying a mine and clearing the mines around a point.
  {
    auto pick = std::make_unique<behaviour_pick_up>();
    pick->Target = b->ID;
    pick->State = 1;
    auto treat = std::make_unique<behaviour_treat>();
    treat->Target = b->ID;
    treat->State = 2;
    auto repair = std::make_unique<behaviour_repair>();
    repair->Target = a->ID;
    auto lay = std::make_unique<behaviour_lay_mine>();
    lay->Point = point2d(fixed(30), fixed(30));
    lay->State = 1;
    auto clear = std::make_unique<behaviour_clear_mines>();
    clear->Point = point2d(fixed(-40), fixed(10));
    clear->State = 3;
    clear->Mine = a->ID;
    std::unique_ptr<behaviour> support[] = {std::move(pick), std::move(treat), std::move(repair),
                                            std::move(lay), std::move(clear)};
    for (int i = 0; i < 5; ++i) {
      unit_object *worker =
          As<unit_object>(w.SpawnObject(*w.FindType(1), fixed(20 * i), fixed(-30), fixed(0)));
      worker->Ammo = 4;
      MindOf(*worker)->List.Clear();
      MindOf(*worker)->List.Append(std::move(support[i]));
      Put(out + "/units", "support_" + std::to_string(i), [&](file_stream *f) { worker->Write(*f); });
    }
  }
  // The unit, variant and weapon types for the type fuzzer: a kind code,
  // then the record.
  unit_type *soldier = static_cast<unit_type *>(w.FindType(1));
  soldier->StartItems.PushBack({3, {1, 0, 0, 0}});
  unit_variant_type variant;
  variant.unit_type::operator=(*soldier);
  const base_type *types[] = {soldier, &variant, w.FindType(2)};
  for (int i = 0; i < 3; ++i)
    Put(out + "/types", 10 + i, [&](file_stream *f) {
      WriteU32(f, uint32_t(types[i]->GetKind()));
      types[i]->Write(*f);
    });
  // The tank under both vehicle kinds.
  const int32_t vehicleKinds[] = {KIND_Vehicle, KIND_VehicleAlias};
  for (int i = 0; i < 2; ++i)
    Put(out + "/types", 13 + i, [&](file_stream *f) {
      WriteU32(f, uint32_t(vehicleKinds[i]));
      w.FindType(4)->Write(*f);
    });
  return 0;
}
