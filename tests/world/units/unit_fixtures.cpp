#include "tests/world/units/unit_fixtures.h"

#include <gtest/gtest.h>

#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/result.h"
#include "engine/trig_tables.h"

namespace unit_fixtures {

namespace {

// Every action code the units play.
constexpr int32_t FIXTURE_Actions[] = {
    UA_Stand,       UA_Lie,         UA_LieDown,      UA_GetUp,           UA_Walk,   UA_Crawl,
    UA_DieStanding, UA_DieLying,    UA_Fire,         UA_FireLying,       UA_Second, UA_SecondLying,
    UA_Treat,       UA_TreatLying,  UA_Binoculars,   UA_BinocularsLying, UA_Mine,   UA_MineLying,
    UA_Repair,      UA_RepairLying, UA_DriveStraight};

} // namespace

unit_world::unit_world(int cellsX, int cellsY, std::unique_ptr<unit_control_maker> controls)
    : Headless(std::move(controls), 0, cellsX * 16, cellsY * 16) {
  BuildTrigTables();
}

unit_object &unit_world::Spawn(object_type &type, int x, int y) {
  world_object *obj = SpawnObject(&type, fixed(x), fixed(y), fixed(0));
  EXPECT_NE(As<unit_object>(obj), nullptr);
  return *As<unit_object>(obj);
}

void unit_world::Wall(int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (path_cell *c = Paths().GetCell(x, y)) c->Cost = Paths().BlockedCost;
}

point2d unit_world::CellPoint(int cx, int cy) const {
  return point2d(Bounds().x0 + fixed::FromRaw(cx * 4096), Bounds().y0 + fixed::FromRaw(cy * 4096));
}

std::unique_ptr<unit_type> MakeInfantry(int32_t typeId) {
  auto t = std::make_unique<unit_type>();
  t->TypeID = typeId;
  t->SetName("soldier");
  t->SizeX = t->SizeY = fixed(12);
  t->SizeZ = fixed(24);
  t->Flags = uint32_t(TF_Active) | CLASS_Infantry | (1u << 4);
  int32_t first = 0;
  for (int32_t code : FIXTURE_Actions) {
    dir_anim_record r(code);
    r.FirstFrame = first;
    r.FrameCount = 16;
    r.Speed = FIXTURE_ActionSpeed;
    t->Anims.PushBack(r);
    first += 16;
  }
  return t;
}

std::unique_ptr<weapon_type> MakeWeapon(int32_t typeId, int32_t range, int32_t magazine, int32_t shotDelay) {
  auto w = std::make_unique<weapon_type>();
  w->SetDefaults();
  w->TypeID = typeId;
  w->Range = range;
  w->Magazine = magazine;
  w->ShotDelay = shotDelay;
  w->AmmoPerShot = 1;
  return w;
}

std::unique_ptr<base_type> scripted_item::Clone() const {
  return MakeNothrow<scripted_item>(*this);
}

int scripted_item::Work(event_arg subject, int event, event_arg a, event_arg) {
  Events.push_back(event);
  carried_item *record = EventPointer<carried_item>(subject);
  if (event == EV_Carry && OnCarry) return OnCarry(*record, *EventPointer<unit_object>(a));
  if (event == EV_Use && OnUse) return OnUse(*record, *As<unit_object>(EventPointer<item_use>(a)->User));
  return 0;
}

std::unique_ptr<scripted_item> MakeItem(int32_t typeId, uint32_t lowFlags) {
  auto t = std::make_unique<scripted_item>();
  t->TypeID = typeId;
  t->SizeX = t->SizeY = fixed(8);
  t->SizeZ = fixed(8);
  t->Flags = lowFlags;
  return t;
}

std::unique_ptr<base_type> vehicle_stand_in_type::Clone() const {
  return MakeNothrow<vehicle_stand_in_type>(*this);
}

void vehicle_stand_in::RunEngineSound(float, float) {
  if (!Running) ++Starts;
  Running = true;
}

void vehicle_stand_in::StopEngineSound() {
  if (Running) ++Stops;
  Running = false;
}

std::unique_ptr<base_type> recording_type::Clone() const {
  return MakeNothrow<recording_type>(*this);
}

int recording_type::Work(event_arg subject, int event, event_arg a, event_arg b) {
  Calls.push_back({event, subject, a, b});
  return unit_type::Work(subject, event, a, b);
}

} // namespace unit_fixtures
