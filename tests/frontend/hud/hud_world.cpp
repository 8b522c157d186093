#include "tests/frontend/hud/hud_world.h"

#include <cstring>

#include "control/units/unit_mind.h"
#include "world/buildings/building_type.h"
#include "world/items/item_type.h"
#include "world/types/anim_record.h"
#include "world/units/unit_type.h"
#include "world/vehicles/vehicle_type.h"
#include "world/weapons/weapon_type.h"

namespace hud_fixtures {

namespace {

// Frames of one colour; animation 2 (the icon) shows the last of them.
void GiveIcon(object_type &type) {
  if (type.Frames.Count() == 0) return;
  type.Anims.PushBack(anim_record(2, int32_t(type.Frames.Count()) - 1, 1, ANIM_Cycle));
}

} // namespace

hud_world::hud_world(int minimapW, int minimapH, int32_t size)
    : Builder(std::make_unique<unit_minds>(), "hud", size, size) {
  Builder.AddSide(1);
  Builder.AddSide(2);
  Builder.SetRelation(1, 2, -1);
  Builder.SetRelation(2, 1, -1);
  const uint32_t infantry = uint32_t(TF_Active) | CLASS_Infantry;
  object_type *types[] = {
      Builder.AddType(KIND_Unit, TYPE_Rifleman, "rifleman", WithSubclass(infantry, 1), 12, 12, 24, 2, 10, 12),
      Builder.AddType(KIND_Unit, TYPE_Medic, "medic", WithSubclass(infantry, 2), 12, 12, 24, 2, 10, 12),
      Builder.AddType(KIND_Vehicle, TYPE_Tank, "tank", uint32_t(TF_Active) | CLASS_Vehicle, 48, 48, 32, 2, 14,
                      10),
      Builder.AddType(KIND_Building, TYPE_House, "house", uint32_t(TF_Active) | CLASS_Building, 64, 64, 48, 2,
                      16, 16),
      Builder.AddType(KIND_Item, TYPE_Crate, "crate", uint32_t(TF_Active) | CLASS_Item, 8, 8, 8, 1, 6, 6),
      Builder.AddType(KIND_Item, TYPE_Grenades, "grenades", WithSubclass(CLASS_Item, 4), 4, 4, 4, 1, 12, 12),
      Builder.AddType(KIND_Item, TYPE_Bandage, "bandage", WithSubclass(CLASS_Item, 4), 4, 4, 4, 1, 12, 12),
      Builder.AddType(KIND_Item, TYPE_MedicKit, "medickit", WithSubclass(CLASS_Item, 4), 4, 4, 4)};
  for (object_type *t : types)
    if (t) GiveIcon(*t);
  if (auto *weapon =
          As<weapon_type>(Builder.AddType(KIND_Weapon, TYPE_Rifle, "rifle", CLASS_Weapon, 0, 0, 0))) {
    weapon->Magazine = 30;
    weapon->Range = 200;
  }
  for (int32_t id : {TYPE_Rifleman, TYPE_Medic})
    if (auto *t = As<unit_type>(W().Types.GetType(id))) {
      t->WeaponType = TYPE_Rifle;
      t->Capabilities =
          CAP_Move | CAP_Attack | CAP_Guard | CAP_Lie | (id == TYPE_Medic ? uint32_t(CAP_Heal) : 0u);
    }
  if (auto *house = As<building_type>(W().Types.GetType(TYPE_House))) house->Capacity = 4;
  if (auto *tank = As<vehicle_type>(W().Types.GetType(TYPE_Tank))) {
    tank->Capacity = 3;
    tank->MaxHealth = 51200;
  }
  if (minimapW > 0 && minimapH > 0) SetMiniMap(minimapW, minimapH, 0x8410);
}

unit_object &hud_world::Unit(int32_t typeId, int x, int y, int32_t side) {
  unit_object &u = *As<unit_object>(Builder.AddObject(typeId, x, y, 0, side));
  u.Abilities = u.UnitType()->Capabilities;
  return u;
}

void hud_world::SetMiniMap(int w, int h, uint16_t colour) {
  sprite &m = W().MiniMap;
  m.FreeBitData();
  m.Init("", w, h, 0, 0, SPR_ColorKey, 0, false);
  if (!m.AllocBitData(m.RawSize() + 2)) return;
  for (uint64_t p = 0; p < m.PixelCount(); ++p)
    std::memcpy(m.Data.get() + 2 * p, &colour, 2);
}

} // namespace hud_fixtures
