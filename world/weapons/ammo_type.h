#pragma once
// Ammunition and projectile types: what an instant shot deals
// (ammo_type) and what a flying one deals and how it flies
// (projectile_type). Both carry one damage block of 8 ints whose entries
// their users read as follows (damage parts are whole health units,
// multiplied by 256 when applied; radii and reaches are whole pixels):
//
//   entry  instant shot    aimed (1)       ballistic (2)   mine (3)
//   0      area radius     area radius     area radius     area radius
//   1      -               directions      first damage    trigger reach
//   2      -               -               second damage   explosion type
//   3-5    the 3 damages   the 3 damages   third damage,-  the 3 damages
//
// An instant shot with radius 0 hits its target only; an aimed projectile
// with a radius of 8 or less hits its target directly. A projectile type
// steers its objects only when its Class is CLASS_Projectile; its Subclass
// chooses the flight. Other classes and subclasses make inert objects.
//
// Record (little-endian), the same for both: u32 version 1, the
// object_type record, 8 x i32 DamageBlock.
#include <cstdint>

#include "world/types/object_type.h"

enum : int {
  DAMAGE_Radius = 0,
  // Aimed projectiles: the facing directions of their animation 1.
  DAMAGE_Directions = 1,
  // Mines: the reach in which an enemy sets them off, and the type of
  // their explosion.
  DAMAGE_TriggerReach = 1,
  DAMAGE_ExplosionType = 2,
  // Where the three damage parts start: instant shots, aimed projectiles
  // and mines; ballistic shells.
  DAMAGE_Parts = 3,
  DAMAGE_ShellParts = 1,
  DAMAGE_BlockSize = 8,
};

// The flights, by the Subclass of a projectile type of CLASS_Projectile.
enum : uint32_t {
  FLIGHT_Aimed = 1,
  FLIGHT_Ballistic = 2,
  FLIGHT_Mine = 3,
};

// Sound categories of shots and their ends.
enum : int {
  SOUND_CategoryShot = 2,
  SOUND_CategoryEnd = 3,
  SOUND_CategoryHit = 4,
};

// A damage of three parts (their meaning is the combat rules').
struct shot_damage {
  fixed First, Second, Third;
};

class ammo_type : public family_kind<ammo_type, KIND_Ammo, object_type> {
public:
  static bool HoldsKind(int32_t kind) { return kind == KIND_Ammo || kind == KIND_Projectile; }

  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record or a
  // failing object_type record. Fields read before a failure stay.
  int Read(file_stream &f) override;
  // The object_type defaults, class CLASS_Ammo and a block of zeros.
  void SetDefaults() override;

  // The three damage parts that start at entry `first` of the block, as
  // fixed health.
  shot_damage Damage(int first) const;
  // The area radius in fixed pixels.
  fixed Radius() const;

  int32_t DamageBlock[DAMAGE_BlockSize] = {};
};

class projectile_type : public family_kind<projectile_type, KIND_Projectile, ammo_type> {
public:
  // EV_Tick of a projectile object of a type of CLASS_Projectile: one step
  // of its flight (projectile_flight.cpp). A step that ends the projectile
  // answers 0 at once; everything else goes on to object_type::Work.
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  // The flight's subclass when the type steers its objects, else 0.
  uint32_t Flight() const;
};

// A file's whole pixels or health units as the raw fixed value, held at
// the ends of the 32-bit range instead of overflowing.
int32_t WholeToFixed(int32_t whole);
// A raw fixed value computed in 64 bits, held at the ends of the 32-bit
// range.
fixed HeldFixed(int64_t raw);
// A double truncated toward zero, held in the 64-bit range (0 for a value
// that is not a number).
int64_t Truncated(double v);
