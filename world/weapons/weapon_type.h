#pragma once
// A weapon is a type, never a placed object: how far, how fast and how
// accurately it shoots, how much ammunition a load holds and what a shot
// takes, and which types make its ammunition, flash, trail and impact. A
// unit's fire action sends EV_Fire to the weapon type when the shot leaves.
//
// Record (little-endian): u32 version 3, the object_type record, then
// i32 Mode, Spare, Range, ShotSpeed, Magazine, AmmoPerShot, ShotDelay,
// AmmoType, ImpactEffectType, TrailType, FlashType, Accuracy. Version 2
// lacks Accuracy (read as 0); version 1 lacks FlashType and Accuracy, which
// keep their values.
#include <cstdint>

#include "world/types/object_type.h"

// The weapon's Mode.
enum : int32_t {
  WEAPON_Straight = 0,
  // Its projectiles fall under gravity, launched so that the fall ends at
  // the aim point's height.
  WEAPON_Lobbed = 1,
};

class weapon_type : public family_kind<weapon_type, KIND_Weapon, object_type> {
public:
  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record or a
  // failing object_type record. Fields read before a failure stay.
  int Read(file_stream &f) override;
  void SetDefaults() override;

  // EV_Fire (the subject the weapon type, a the shooting unit, b the
  // target) makes the shot: from the muzzle point, with the shot sound and
  // the muzzle flash, either an instant direct hit rolled against the hit
  // chance, an instant blast near the target, or a projectile that flies
  // (ShotSpeed not 0). No ammunition or projectile type of AmmoType, no
  // shot. Every event then goes on to object_type::Work.
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  // 0 straight shot; 1 lobbed: its projectiles fall under gravity.
  int32_t Mode = 0;
  // Range in whole pixels.
  int32_t Range = 0;
  // Kept, copied and saved; nothing reads it.
  int32_t Spare = 0;
  // Projectile speed in whole pixels per step; 0 makes the shot instant.
  int32_t ShotSpeed = 0;
  // Shots in a full load: a new unit's ammunition.
  int32_t Magazine = 0;
  // Ammunition one shot takes.
  int32_t AmmoPerShot = 0;
  // World steps of the shooter's cooldown after a shot.
  int32_t ShotDelay = 0;
  // Percent: the hit chance and the scatter at full range.
  int32_t Accuracy = 0;
  // Type ids: the ammunition or projectile, the impact effect, the trail
  // and the muzzle flash.
  int32_t AmmoType = 0;
  int32_t ImpactEffectType = 0;
  int32_t TrailType = 0;
  int32_t FlashType = 0;
};
