#pragma once
// What the weapon tests share: a small world with two hostile sides and
// the types a fight needs, made in code: soldiers whose types note the
// hits they take, a weapon, an ammunition type, projectile types of each
// flight, and units placed by the test.
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/world/world_support.h"
#include "world/particles/particle_object.h"
#include "world/units/unit_object.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/projectile_object.h"
#include "world/weapons/weapon_type.h"

namespace weapon_fixtures {

// Type ids of the range's types.
enum : int32_t {
  TYPE_Soldier = 1,
  TYPE_Gun = 2,
  TYPE_Ammo = 3,
  TYPE_Shell = 4,
  TYPE_Mine = 5,
  TYPE_WiseSoldier = 6,
};

// A soldier type (infantry, active, 12 x 12 x 24 px) that notes every hit
// its units take before handling it as units do.
class hit_noting_type : public unit_type {
public:
  std::unique_ptr<base_type> Clone() const override;
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  struct hit {
    int32_t Target;
    event_arg Attacker;
    event_arg Damage;
  };
  // Shared by the type's copies, so that the library's copy notes into
  // the test's list.
  std::shared_ptr<std::vector<hit>> Hits = std::make_shared<std::vector<hit>>();
};

// A world of 1024 x 1024 px whose sides 1 and 2 are hostile to each other
// (side 3 is friendly to both), with a soldier type, a gun firing the
// ammunition type (instant shots) and a projectile type of the aimed
// flight, and a mine type; each can be changed before use.
class range {
public:
  range();

  world &W() { return Small.World; }
  // The library's copies.
  hit_noting_type &Soldiers() { return *SoldierType; }
  weapon_type &Gun() { return *GunType; }
  ammo_type &Ammo() { return *AmmoType; }
  projectile_type &Shell() { return *ShellType; }
  projectile_type &Mine() { return *MineType; }

  // A soldier of the side standing at the pixel point (its corner), with
  // the gun.
  unit_object &Soldier(int x, int y, int32_t side, int32_t typeId = TYPE_Soldier);
  // The mine of the side laid at the pixel point.
  projectile_object &LayMine(int x, int y, int32_t side, bool hidden);
  // A particle type of the id, active, 4 x 4 x 4 px, with one frame of the
  // width given and an animation 1 of that frame whose run lasts 20 steps.
  particle_type &Effect(int32_t typeId, int frameWidth = 8, int32_t particleFlags = 0);
  // The live particles of a type, and the live objects of every kind.
  std::vector<particle_object *> Particles(int32_t typeId);
  std::size_t LiveObjects();
  // The gun fires: EV_Fire from shooter at target.
  void Fire(unit_object &shooter, world_object &target);

  // The projectiles in play.
  std::vector<projectile_object *> Projectiles();
  // The hits noted on soldiers, for the target of an id.
  std::vector<hit_noting_type::hit> HitsOn(int32_t id) const;
  const std::vector<hit_noting_type::hit> &Hits() const { return *SoldierType->Hits; }

  void Steps(int n) {
    for (int i = 0; i < n; ++i)
      W().Step(1);
  }

  world_testing::small_world Small;

private:
  hit_noting_type *SoldierType = nullptr;
  weapon_type *GunType = nullptr;
  ammo_type *AmmoType = nullptr;
  projectile_type *ShellType = nullptr;
  projectile_type *MineType = nullptr;
};

} // namespace weapon_fixtures
