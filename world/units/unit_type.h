#pragma once
// The type of a soldier: what all units of the kind share (health, speed,
// sight, weapons, muzzle points, capability bits, starting equipment). The
// variant kind is a second infantry kind with the same fields and one more
// version word in front of its records; vehicles derive from it too.
//
// Record (little-endian): u32 version 4, the object_type record, u32 n,
// n carried items (i32 TypeID, 4 x i32 Data), i32 MaxHealth,
// DamageThreshold, Speed, SightRange, WeaponType, HitEffectType, Regen,
// 3 x i32 MuzzleStanding, 3 x i32 MuzzleLying, 8 x i32 Params,
// u32 Capabilities, 4 x i8 FireMoment. Also read: version 3 without
// FireMoment; version 2 without MuzzleLying; version 1 without
// MuzzleLying and Capabilities. Fields a version does not carry become 0.
// The variant's record is u32 version 1 and the unit type's record.
#include <cstdint>

#include "engine/containers/array.h"
#include "world/types/object_type.h"

// A carried item: the item's type id and four words of state that belong
// to the item's event handlers (0 for an item picked up).
struct carried_item {
  int32_t TypeID = 0;
  int32_t Data[4] = {};
  friend bool operator==(const carried_item &, const carried_item &) = default;
};

using carried_items = array<carried_item>;

// A list of carried items in a record: u32 n, then n items of 20 bytes.
int WriteCarriedItems(file_stream &f, const carried_items &items);
// RES_Ok; RES_Fail for a short list or more items than the record can hold (out
// is left as it was); RES_NoMemory without memory.
int ReadCarriedItems(file_stream &f, carried_items &out);

// Capability bits of a unit type (and, in force for one step, of a unit).
enum : uint32_t {
  CAP_Move = 0x1,
  CAP_Attack = 0x2,
  CAP_Guard = 0x4,
  CAP_Lie = 0x8, // may lie down and stand up; arms the wounded lie-down
  CAP_Leave = 0x10,
  CAP_Attack2 = 0x20,
  CAP_Heal = 0x40, // may treat others; heals itself while idle
  CAP_Repair = 0x80,
  CAP_Binoculars = 0x100,
  CAP_Agitation = 0x200,
  CAP_LayMine = 0x400,
  CAP_ClearMines = 0x800,
};

// What the entries of a unit type's Params stand for (one entry serves two
// roles; a type uses the one its soldiers need).
enum : int {
  PARAM_SecondWeapon = 0, // type id of the second weapon
  PARAM_MineDelay = 0,    // world steps of laying or clearing a mine
  PARAM_MineReach = 1,    // pixels within which a mine is laid
  PARAM_MineType = 2,     // type id of the mine laid
  PARAM_TreatReach = 2,   // pixels of treating and repairing
  PARAM_SearchReach = 3,  // pixels of the mine search
  PARAM_SecondAmmo = 4,   // SecondAmmo of new soldiers of some subclasses
  PARAM_Count = 8,
};

// Sane limit on the starting items a record may hold.
constexpr uint32_t UNIT_MaxItems = 1 << 12;

class unit_type : public family_kind<unit_type, KIND_Unit, object_type> {
public:
  static bool HoldsKind(int32_t kind) { return IsUnitFamily(kind); }

  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record, a
  // failing object_type record or more items than the record holds. Fields read
  // before a failure stay.
  int Read(file_stream &f) override;
  // The first frame of the first standing, walking or driving animation
  // that has frames.
  sprite *GetPreviewSprite() override;
  // EV_Tick, EV_Hit, EV_Spawned and EV_Alert of a unit (unit_object.h),
  // then every event on to object_type::Work.
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  // The fire moment of a fire action in 1/256 of a cycle, kept inside the
  // cycle (a moment at or past its end would never come): the byte for
  // actions 15, 16, 17 and 18, clamped to 0..99 hundredths.
  int32_t FireMomentOf(int32_t actionCode) const;

  carried_items StartItems;
  int32_t MaxHealth = 25600;
  // Vehicles only: the part of a hit's first damage part the hull ignores.
  int32_t DamageThreshold = 2560;
  // Progress per step of walking and driving.
  int32_t Speed = 512;
  // Half size of the square in which enemies are looked for.
  int32_t SightRange = 25600;
  int32_t WeaponType = 0;
  // Muzzle offsets in whole pixels from the unit's centre (x and y turned
  // with the facing, z up).
  int32_t MuzzleStanding[3] = {};
  int32_t MuzzleLying[3] = {};
  int32_t HitEffectType = 0;
  uint32_t Capabilities = 0;
  int32_t Regen = 0;
  // Hundredths of the cycle of the fire actions 15 to 18 at which the shot
  // leaves.
  int8_t FireMoment[4] = {};
  int32_t Params[PARAM_Count] = {};
};

class unit_variant_type : public family_kind<unit_variant_type, KIND_UnitVariant, unit_type> {
public:
  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for a version other than 1; RES_Fail for a short record
  // or a failing unit type record.
  int Read(file_stream &f) override;
  void SetDefaults() override;
};
