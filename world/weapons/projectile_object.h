#pragma once
// The placed objects of ammunition and projectile types. An ammunition
// object only keeps its state; a projectile object is a shot in flight (or
// a mine on the ground) whose type steers it every world step. Both draw
// the frame they hold, never cycled.
//
// Records (little-endian):
//   ammo_object        u32 version 2, the world_object record, 9 x i32
//                      AmmoState; version 1 carries only the first 5.
//   projectile_object  u32 version 2, the world_object record, i32
//                      Progress, TargetID, ShooterID, WeaponID, AimX, AimY,
//                      AimZ, 3 x f32 VelX, VelY, VelZ, i32 Ticks; version
//                      1 ends after Progress.
#include <cstdint>
#include <memory>

#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"

constexpr int AMMO_StateSize = 9;

class ammo_object : public family_kind<ammo_object, KIND_Ammo, world_object> {
public:
  // world_object::Init, the state zeroed, then the first frame of the
  // type's animation 1 when it has one.
  int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) override;
  int Write(file_stream &f) const override;
  // World must be set first. RES_Ok; RES_Version for another version; RES_Fail
  // for a short record or a failing world_object record (fields read before
  // stay).
  int Read(file_stream &f) override;
  void Draw(renderer &out, int screenX, int screenY) override;

  // Kept, copied and saved; nothing reads it.
  int32_t AmmoState[AMMO_StateSize] = {};
};

class projectile_object : public family_kind<projectile_object, KIND_Projectile, world_object> {
public:
  // world_object::Init, every own field 0, then the first frame of the
  // type's animation 1 when it has one.
  int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) override;
  int Write(file_stream &f) const override;
  // World must be set first. RES_Ok; RES_Version for another version; RES_Fail
  // for a short record, a failing world_object record or a velocity that is not
  // a finite number (fields read before stay).
  int Read(file_stream &f) override;
  void Draw(renderer &out, int screenX, int screenY) override;

  // The position in animation 1, 0 to ANIM_Cycle.
  int32_t Progress = 0;
  // The object aimed at (0 for none: mines), the unit that fired (0 once
  // it is gone) and the type id of the weapon that fired.
  int32_t TargetID = 0;
  int32_t ShooterID = 0;
  int32_t WeaponID = 0;
  // The aim point in whole pixels.
  int32_t AimX = 0, AimY = 0, AimZ = 0;
  // Pixels per world step.
  float VelX = 0, VelY = 0, VelZ = 0;
  // World steps since it was made.
  int32_t Ticks = 0;
};
