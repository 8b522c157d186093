#pragma once
// What the tests of fighting behaviours share: two sides hostile toward
// each other on a headless world, a weapon that notes the shots its type
// is sent, one whose shots always hit, and a rifle with its ammunition.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/containers/clone_list.h"
#include "tests/control/units/unit_fixtures.h"
#include "world/combat/combat_rules.h"
#include "world/objects/object_events.h"
#include "world/weapons/ammo_type.h"

namespace combat_fixtures {

// Sides 1 and 2 are enemies; side 3 is at peace with both.
inline void MakeEnemies(world &w) {
  w.Sides.Maps.clear();
  for (int32_t side : {1, 2, 3}) {
    fog_map &m = w.Sides.Maps.emplace_back(4, 4);
    m.SideId = side;
  }
  w.Sides.Relations = {{0, -1, 0}, {-1, 0, 0}, {0, 0, 0}};
}

// A weapon type that notes every EV_Fire: the shooter and the target.
class noting_weapon : public weapon_type {
public:
  struct shot {
    world_object *Shooter, *Target;
  };
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<noting_weapon>(*this); }
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    if (event == EV_Fire) Shots.push_back({EventPointer<world_object>(a), EventPointer<world_object>(b)});
    return weapon_type::Work(subject, event, a, b);
  }
  std::vector<shot> Shots;
};

// Puts into the world's library a rifle of the type id (range in whole
// pixels, accuracy in percent, 1,000 rounds, 6 steps between shots) firing
// instant shots of an ammunition of the next id that deal damage whole
// health units (a soldier has 100) to their target alone.
inline void AddRifle(world &w, int32_t typeId, int32_t range, int32_t accuracy, int32_t damage) {
  ammo_type round;
  round.SetDefaults();
  round.TypeID = typeId + 1;
  round.DamageBlock[DAMAGE_Parts] = damage;
  w.Types.Add(round);
  weapon_type rifle;
  rifle.SetDefaults();
  rifle.TypeID = typeId;
  rifle.Range = range;
  rifle.Accuracy = accuracy;
  rifle.Magazine = 1000;
  rifle.AmmoPerShot = 1;
  rifle.ShotDelay = 6;
  rifle.AmmoType = typeId + 1;
  w.Types.Add(rifle);
}

// A weapon whose every shot hits its target at once with Damage (the
// first part of the damage; raw fixed, 25600 is 100.0).
class sure_shot_weapon : public weapon_type {
public:
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<sure_shot_weapon>(*this); }
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    if (event == EV_Fire)
      ApplyDamage(EventPointer<world_object>(b), EventPointer<world_object>(a), fixed::FromRaw(Damage),
                  fixed(0), fixed(0));
    return weapon_type::Work(subject, event, a, b);
  }
  int32_t Damage = 0;
};

inline std::unique_ptr<sure_shot_weapon> MakeSureShotWeapon(int32_t typeId, int32_t range, int32_t damage) {
  auto w = std::make_unique<sure_shot_weapon>();
  w->SetDefaults();
  w->TypeID = typeId;
  w->Range = range;
  w->Magazine = 1000;
  w->AmmoPerShot = 1;
  w->ShotDelay = 6;
  w->Damage = damage;
  return w;
}

inline std::unique_ptr<noting_weapon> MakeNotingWeapon(int32_t typeId, int32_t range = 100) {
  auto w = std::make_unique<noting_weapon>();
  w->weapon_type::operator=(*unit_fixtures::MakeWeapon(typeId, range));
  return w;
}

} // namespace combat_fixtures
