#pragma once
// The small world of the unit fuzzer and its seed writer: a soldier type
// with the animations its actions play (type 1), a weapon (type 2), an
// item (type 3), a tank with a door and a firing seat (type 4). Its maker
// of unit control is the world's to be given at construction.
#include <memory>

#include "world/units/unit_action.h"
#include "world/units/unit_type.h"
#include "world/vehicles/vehicle_type.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace fuzz_units {

inline void Populate(world &w) {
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
  vehicle_type tank;
  tank.SetDefaults();
  tank.unit_type::operator=(soldier);
  tank.TypeID = 4;
  tank.SizeX = tank.SizeY = fixed(48);
  tank.Flags = uint32_t(TF_Active) | CLASS_Vehicle | (VEHICLE_Tank << 4);
  tank.Capabilities = CAP_Move | CAP_Attack;
  tank.Capacity = 2;
  dir_anim_record turret(UA_Turret);
  turret.FrameCount = 8;
  tank.Anims.PushBack(turret);
  seat_record door, firing;
  door.OffsetY = fixed(40);
  door.Mask = SEAT_Door;
  firing.OffsetX = fixed(-8);
  firing.Mask = SEAT_Firing;
  tank.Seats.PushBack(door);
  tank.Seats.PushBack(firing);
  w.Types.Add(tank);
}

} // namespace fuzz_units
