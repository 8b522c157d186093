// libFuzzer entry for the readers of unit control's records, chosen at
// compile time by FUZZ_READER: orders (an order slot record), behaviours
// (a behaviour list record), rules (one trigger rule record), units (a
// unit record read into a small world, which then takes the unit and steps
// a few times) and vehicles (a vehicle record, whose crew ids name
// whatever the world holds, read, drawn and stepped the same way), each
// written again when it reads. Built by tools/fuzz.sh.
#include "control/behaviours/behaviour_list.h"
#include "control/orders/order_slot.h"
#include "control/units/unit_mind.h"
#include "engine/files/file_stream.h"
#include "engine/timer.h"
#include "engine/trig_tables.h"
#include "graphics/renderer.h"
#include "tests/fuzz/fuzz_units.h"
#include "world/units/unit_object.h"
#include "world/vehicles/vehicle_object.h"
#include "world/world.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#define STR2(x) #x
#define STR(x) STR2(x)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const char *reader = STR(FUZZ_READER);
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!f) return 0;
  if (size) FileWrite(f, data, unsigned(size));
  FileSeek(f, 0);
  if (!std::strcmp(reader, "orders")) {
    order_slot slot;
    if (slot.Read(*f) == 0) {
      order_slot copy;
      copy.Assign(slot);
      copy.Write(*f);
    }
  } else if (!std::strcmp(reader, "behaviours")) {
    behaviour_list list;
    if (list.Read(*f) == 0) {
      behaviour_list copy;
      copy = list;
      copy.Write(*f);
    }
  } else if (!std::strcmp(reader, "rules")) {
    trigger_rule rule;
    if (rule.Read(*f) == 0) rule.Write(*f);
  } else if (!std::strcmp(reader, "units") || !std::strcmp(reader, "vehicles")) {
    // One world for every run (it is costly to make), emptied after each.
    static timer_list timers;
    static unit_minds minds;
    static world *w = [] {
      BuildTrigTables();
      world *made = new world(world_services{.Timers = timers, .UnitControls = &minds}, 1024, 1024);
      fuzz_units::Populate(*made);
      return made;
    }();
    if (!std::strcmp(reader, "units")) {
      auto unit = std::make_unique<unit_object>();
      unit->World = w;
      if (unit->Read(*f) == 0) {
        unit->Write(*f);
        if (world_object *stored = w->AddObject(std::move(unit))) {
          w->Step(2);
          stored->Write(*f);
        }
      }
    } else {
      // Soldiers of three sides for the crew ids to name.
      for (int32_t side : {0, 1, 2})
        if (world_object *u = w->SpawnObject(*w->FindType(1), fixed(100 * side), fixed(0), fixed(0)))
          u->Side = side;
      auto vehicle = std::make_unique<vehicle_object>();
      vehicle->World = w;
      if (vehicle->Read(*f) == 0) {
        vehicle->Write(*f);
        if (world_object *stored = w->AddObject(std::move(vehicle))) {
          renderer screen(nullptr, 16, 16, nullptr);
          screen.Width = screen.Height = 64;
          stored->Draw(screen, 10, 10);
          w->Step(2);
          stored->Draw(screen, 10, 10);
          stored->Write(*f);
        }
      }
    }
    w->Grid.Clear();
    w->Objects.Clear();
  }
  FileClose(f);
  return 0;
}
