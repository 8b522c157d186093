#pragma once
// The small world of the projectile fuzzer and its seed writer: projectile
// types of the three flights (1 aimed, 2 ballistic, 3 mine, each with an
// animation 1), a lobbed weapon (4) that leaves trails and impacts of a
// particle type (6), and soldiers (5) of two hostile sides placed as the
// first two objects, so that a record's target and shooter can name them.
#include "engine/fixed.h"
#include "world/particles/particle_type.h"
#include "world/units/unit_object.h"
#include "world/units/unit_type.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace fuzz_weapons {

inline void Populate(world &w) {
  for (int32_t side : {1, 2}) {
    fog_map &m = w.Sides.Maps.emplace_back(4, 4);
    m.SideId = side;
  }
  w.Sides.Relations = {{0, -1}, {-1, 0}};
  const uint32_t flights[] = {FLIGHT_Aimed, FLIGHT_Ballistic, FLIGHT_Mine};
  for (int32_t id = 1; id <= 3; ++id) {
    projectile_type p;
    p.SetDefaults();
    p.TypeID = id;
    p.Flags = WithSubclass(WithClass(TF_Active, CLASS_Projectile), flights[id - 1]);
    p.SizeX = p.SizeY = p.SizeZ = fixed(4);
    p.Anims.PushBack(anim_record(1, 0, 16, 3000));
    p.DamageBlock[DAMAGE_Radius] = 12;
    p.DamageBlock[DAMAGE_Directions] = 8;
    p.DamageBlock[DAMAGE_ExplosionType] = 6;
    p.DamageBlock[DAMAGE_Parts] = 30;
    w.Types.Add(p);
  }
  weapon_type gun;
  gun.SetDefaults();
  gun.TypeID = 4;
  gun.Mode = WEAPON_Lobbed;
  gun.TrailType = gun.ImpactEffectType = 6;
  w.Types.Add(gun);
  unit_type soldier;
  soldier.SetDefaults();
  soldier.TypeID = 5;
  soldier.Flags = WithClass(TF_Active, CLASS_Infantry);
  soldier.SizeX = soldier.SizeY = fixed(12);
  soldier.SizeZ = fixed(24);
  w.Types.Add(soldier);
  particle_type smoke;
  smoke.TypeID = 6;
  smoke.Flags = WithClass(TF_Active, CLASS_Scenery);
  smoke.SizeX = smoke.SizeY = smoke.SizeZ = fixed(4);
  smoke.Anims.PushBack(anim_record(1, 0, 1, 2560));
  smoke.ParticleFlags = PF_LifeFromAnimation;
  w.Types.Add(smoke);
}

// The two soldiers, one of each side: the first two objects of an empty
// world.
inline void PlaceSoldiers(world &w) {
  for (int32_t side : {1, 2})
    if (world_object *s = w.SpawnObject(*w.FindType(5), fixed(side * 60), fixed(20), fixed(0)))
      s->Side = side;
}

} // namespace fuzz_weapons
