#pragma once
// The small world of the unit fuzzer and its seed writer: a soldier type
// with the animations its actions play (type 1), a weapon (type 2) and an
// item (type 3), and unit control for its units.
#include <memory>

#include "control/units/unit_mind.h"
#include "world/units/unit_type.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace fuzz_units {

inline void Populate(world &w) {
  w.UnitControls = std::make_unique<unit_minds>();
  unit_type soldier;
  soldier.TypeID = 1;
  soldier.SizeX = soldier.SizeY = fixed(12);
  soldier.SizeZ = fixed(24);
  soldier.Flags = uint32_t(TF_Active) | CLASS_Infantry;
  soldier.WeaponType = 2;
  soldier.Capabilities = CAP_Lie | CAP_Heal;
  soldier.FireMoment[0] = 40;
  for (int32_t code = 7; code <= 30; ++code) {
    dir_anim_record r(code);
    r.FirstFrame = (code - 7) * 16;
    r.FrameCount = 16;
    r.Speed = 3200;
    soldier.Anims.PushBack(r);
  }
  w.Types.Add(soldier);
  weapon_type gun;
  gun.SetDefaults();
  gun.TypeID = 2;
  w.Types.Add(gun);
  object_type item;
  item.TypeID = 3;
  item.Flags = 0x46;
  w.Types.Add(item);
}

} // namespace fuzz_units
