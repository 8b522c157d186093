#include "tests/frontend/ingame/ingame_fixture.h"

#include "control/units/unit_mind.h"
#include "engine/trig_tables.h"
#include "tools/level_builder/headless_world.h"
#include "world/buildings/building_type.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/units/unit_type.h"
#include "world/vehicles/vehicle_object.h"
#include "world/vehicles/vehicle_type.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace ingame_testing {

namespace {

constexpr uint32_t Active = TF_Active;

void HotSpot(object_type *type) {
  if (!type) return;
  type->HotX = PITCH_Frame / 2;
  type->HotY = PITCH_Frame;
}

} // namespace

pitch::pitch(bool indicators)
    : Level(std::make_unique<unit_minds>(), "Pitch", 2048, 2048), W(Level.World()),
      Screen(nullptr, 16, 16, nullptr) {
  BuildTrigTables();
  // Units draw their tick counts from the random table: the same start every time.
  headless_world::SetRandomPosition(0);
  Screen.Width = PITCH_Width;
  Screen.Height = PITCH_Height;
  Level.AddSide(1);
  Level.AddSide(2);
  Level.SetRelation(1, 2, -1);
  Level.SetRelation(2, 1, -1);
  auto unitType = [&](int32_t id, const char *name, uint32_t subclass, int32_t weapon) {
    auto *type =
        static_cast<unit_type *>(Level.AddType(KIND_Unit, id, name, Active | CLASS_Infantry | subclass << 4,
                                               12, 12, 24, 1, PITCH_Frame, PITCH_Frame));
    type->Capabilities = 0xFFF;
    type->WeaponType = weapon;
    HotSpot(type);
  };
  auto *rifle = As<weapon_type>(Level.AddType(KIND_Weapon, TYPE_Rifle, "rifle", CLASS_Weapon, 1, 1, 1));
  rifle->Range = 100;
  rifle->Magazine = 10;
  auto *cannon = As<weapon_type>(Level.AddType(KIND_Weapon, TYPE_Cannon, "cannon", CLASS_Weapon, 1, 1, 1));
  cannon->Range = 300;
  cannon->Magazine = 10;
  unitType(TYPE_Soldier, "soldier", 0, TYPE_Rifle);
  unitType(TYPE_Sergeant, "sergeant", 1, TYPE_Cannon);
  unitType(TYPE_Medic, "medic", 4, 0);
  auto *tank = static_cast<unit_type *>(Level.AddType(KIND_Vehicle, TYPE_Tank, "tank", Active | CLASS_Vehicle,
                                                      64, 64, 32, 1, PITCH_Frame, PITCH_Frame));
  tank->Capabilities = CAP_Move | CAP_Attack;
  tank->WeaponType = TYPE_Cannon;
  if (vehicle_type *v = As<vehicle_type>(tank)) v->Capacity = 4;
  HotSpot(tank);
  object_type *house = Level.AddType(KIND_Building, TYPE_House, "house", Active | CLASS_Building, 64, 64, 64,
                                     1, PITCH_Frame, PITCH_Frame);
  if (building_type *b = As<building_type>(house)) b->Capacity = 4;
  HotSpot(house);
  HotSpot(Level.AddType(KIND_Item, TYPE_Crate, "crate", Active | CLASS_Item, 8, 8, 8, 1, PITCH_Frame,
                        PITCH_Frame));
  HotSpot(Level.AddType(KIND_Object, TYPE_Tree, "tree", Active | CLASS_Scenery, 8, 8, 8, 1, PITCH_Frame,
                        PITCH_Frame));
  if (indicators) {
    Level.AddType(KIND_Object, TYPE_Marker, "marker", CLASS_Indicator | 6u << 4, 4, 4, 4);
    Level.AddType(KIND_Object, TYPE_Target, "target", CLASS_Indicator | 5u << 4, 4, 4, 4);
  }

  Dialogs.Services.Input = &Input;
  di_game_view view(&W, fixed(), fixed(), fixed());
  view.Place(ID_GameView, ID_GameScreen, 0, 0, IF_Visible);
  view.W = PITCH_Width;
  view.H = PITCH_Height;
  View = static_cast<di_game_view *>(Dialogs.AddItem(view));
  dialog_item screen;
  screen.Place(ID_GameScreen, 0, 0, 0, IF_Enabled | IF_Visible);
  screen.W = PITCH_Width;
  screen.H = PITCH_Height;
  screen.WorkFunc = GameDialog;
  Item = Dialogs.AddItem(screen);
  C = ControllerOf(Dialogs);
}

unit_object *pitch::Unit(int32_t type, int x, int y, int32_t side) {
  unit_object *unit = As<unit_object>(Level.AddObject(type, x, y, 0, side));
  if (unit) {
    unit->Abilities = unit->UnitType()->Capabilities;
    unit->Health = unit->UnitType()->MaxHealth;
  }
  return unit;
}

world_object *pitch::Object(int32_t type, int x, int y, int32_t side) {
  return Level.AddObject(type, x, y, 0, side);
}

unit_object *pitch::MannedTank(int x, int y, int32_t side) {
  unit_object *tank = Unit(TYPE_Tank, x, y, side);
  unit_object *driver = Unit(TYPE_Soldier, x, y, side);
  if (!tank || !driver) return tank;
  driver->Flags |= OF_Hidden;
  array<int32_t> crew;
  crew.PushBack(driver->ID);
  As<vehicle_object>(tank)->SetCrew(crew);
  return tank;
}

void pitch::Draw() {
  W.Draw(Screen, View->CameraX, View->CameraY, View->CameraZ, View->W, View->H);
}

} // namespace ingame_testing
