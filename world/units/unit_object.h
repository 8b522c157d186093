#pragma once
// A soldier on the map (and the base of vehicles): it stands, walks, lies,
// fires, carries items, is hit and dies. Beside what every object has it
// keeps its own health, ammunition, facing and carried items, and the
// three things that drive it every world step: its current action, its
// orders and its behaviours (the control part, which unit control
// provides), and its mover in the world's path finder.
//
// A tick (EV_Tick) runs, in this order: the abilities are reset to the
// type's capabilities; the carried items; the action step; the orders
// (regeneration, death, the wounded lie-down, the order's step); the
// behaviours; the tick count; the second weapon's cooldown.
//
// Record (little-endian): u32 version 2, the world_object record, u8
// Facing, the action_state record, the control part's records (order slot,
// behaviour list), u32 n and n carried items, i32 Health, DamageThreshold,
// Speed, SightRange, Lying, WeaponType, Ammo, Reserved, SecondAmmo,
// Abilities, TickCount, Regen, Cooldown, the mover's index in the path
// finder (-1 none), SecondCooldown. Also read: version 1 without
// SecondCooldown; version 7 with only Health, DamageThreshold, Speed,
// SightRange, WeaponType, TickCount, Regen, Cooldown and the mover index
// after the items. The variant's record is u32 version 1 and this record.
#include <cstdint>
#include <memory>

#include "engine/containers/array.h"
#include "engine/counters.h"
#include "world/objects/world_object.h"
#include "world/units/unit_action.h"
#include "world/units/unit_type.h"

class unit_control;
class world;
struct path_mover;

// What EV_Use carries as its argument: the unit that uses the item and the
// point it is used at.
struct item_use {
  world_object *User = nullptr;
  point3d Point;
};

class unit_object : public family_kind<unit_object, KIND_Unit, world_object> {
public:
  static bool HoldsKind(int32_t kind) { return IsUnitFamily(kind); }

  unit_object();
  // The compiler's, where the control part is complete.
  unit_object(const unit_object &);
  // Frees the mover.
  ~unit_object() override;

  // A new unit of a unit type: the world object's fields, then a random tick
  // count, the idle action (7, else 30 when the type has no 7), the first
  // behaviour, the type's starting items and values, the weapon's ammunition,
  // and a mover placed on the unit's path cell (when none is free the unit
  // lives without one). RES_Ok; RES_Fail for a type of another class.
  int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) override;
  int Write(file_stream &f) const override;
  // World must be set first. RES_Ok; RES_Version for another version; RES_Fail
  // for a short record or a failing nested one (fields read before stay). The
  // mover index is checked against the world's path finder: an index of no
  // mover in use, or of one another unit holds already, is logged and handled
  // as -1. For -1 the unit takes a new mover only when it lives
  // (TakesMoverOnRead, beside the reader, says why).
  int Read(file_stream &f) override;
  // The frame the action chose, never cycled; nothing when hidden.
  void Draw(renderer &out, int screenX, int screenY) override;
  // Clone copies every field, the control part deeply, but not the mover:
  // the copy stands nowhere until it takes one.

  // The native handling of the unit's events (unit_type::Work).
  void Tick();
  void Hit(world_object *attacker, event_arg damage);
  void Spawned();
  void Alerted(unit_object &attacked, world_object *attacker);

  // The active objects in the square of the given half size around the
  // unit's centre (over the whole world height): RES_Ok when some were found,
  // RES_Fail when none.
  int FindObjectsAround(object_array<world_object> &result, fixed halfSize);
  // The enemies (FindEnemiesInBox) in the same square that lie within the
  // unit's field of view, 56 steps of 256 to either side of its facing, in
  // the order found: their number. A neutral unit sees none and leaves
  // result as it was.
  int FindEnemiesInView(object_array<world_object> &result, fixed halfSize);
  // Tells the allies within 256 px (infantry of the unit's side, not the
  // unit itself) that it was attacked.
  void AlertAllies(world_object *attacker);

  // The carried items' tick: EV_Carry to each item's type, which answers
  // 1 to have the item taken away.
  void TickItems();
  // Uses carried item index (EV_Use with the argument): false for an index
  // outside the items or an item type the level does not know. The item
  // used up is the one the handler was given, even when the handler
  // changed the list.
  bool UseItem(int index, event_arg argument);
  // Picks the item object up and uses it: false, nothing changed, when the
  // unit carries eight usable items already.
  bool TakeItem(world_object &item);
  // Puts carried item index back on the ground at the unit.
  bool DropItem(int index);
  // The index of the n-th usable carried item (of a type the level knows
  // whose class byte is CLASSBYTE_UsableItem or CLASSBYTE_UsableItem2); -1
  // when there are fewer.
  int FindUsableItem(int n) const;

  // Takes the unit off the map (into a vehicle or building): hidden, off
  // the path grid. The answer is the path finder's, false without a mover.
  bool Hide();
  // Puts it back: shown, its mover on its cell, the costs and heights
  // under it updated.
  void Show();
  // The ground surface under the unit: the Surface of the first object
  // found there when it is ground, 9 for any other object, 0 for none.
  int GetSurface();
  // Ammo as a percentage of the weapon's magazine (0 without a weapon).
  int GetAmmoPercent() const;

  // The type as a unit type (every unit object has one once initialised).
  unit_type *UnitType() const { return static_cast<unit_type *>(Type); }
  // The world as a unit's world; null outside one.
  world *Host() const;
  // Whether the unit is a vehicle (its type's kind), which drives and
  // whose engine sounds.
  bool IsVehicle() const { return Type && Type->GetKind() == KIND_Vehicle; }

  // The looped engine sound of a driving vehicle: kept running with this
  // step's displacement as its velocity, or stopped. Units without an
  // engine have nothing to do.
  virtual void RunEngineSound(float vx, float vy);
  virtual void StopEngineSound();
  // The turret's direction relative to the facing, for a vehicle that has
  // one; null for every other unit.
  virtual uint8_t *TurretAim() { return nullptr; }

  // The mover, given to the unit or taken from it (the old one freed).
  void SetMover(path_mover *mover);
  // Trades the mover held for a new one of the unit's size on its cell
  // but off the grid, the old one freed (none when no mover is free;
  // nothing without a mover): what a unit taken into a world stands on.
  void TradeMover();

  uint8_t Facing = 0;
  action_state Action;
  // The orders and behaviours; null until the unit is initialised or read.
  clone_ptr<unit_control> Control;
  carried_items Items;
  // Counts the unit's ticks from a random start, so that periodic work of
  // different units falls on different steps. A record may set any value:
  // the count wraps from the largest int to the smallest, and since every
  // period keyed to it is a power of two, the periodic work keeps its
  // rhythm across the wrap.
  int32_t TickCount = 0;
  // Dead at 0 or below.
  int32_t Health = 0;
  // Kept and saved; nothing reads the unit's copy.
  int32_t DamageThreshold = 0;
  int32_t Speed = 0;
  int32_t SightRange = 0;
  // 1 lying, 0 standing.
  int32_t Lying = 0;
  // Capability bits in force this step.
  uint32_t Abilities = 0;
  int32_t Regen = 0;
  int32_t WeaponType = 0;
  int32_t Ammo = 0;
  // Steps until the next shot may start.
  int32_t Cooldown = 0;
  // Always 0; saved.
  int32_t Reserved = 0;
  int32_t SecondAmmo = 0;
  int32_t SecondCooldown = 0;
  // The path finder's mover the unit stands on, freed with the unit: a
  // copy would free it twice, so it takes none.
  not_copied<path_mover *> Mover;

  // Takes a mover for the unit and puts it on the unit's cell (it stands
  // there off the grid when another mover holds the cell): false when none
  // is free or it is off the grid.
  bool TakeMover();

protected:
  // One more tick counted (wrapping, see TickCount).
  void CountTick() { TickCount = WrappedIncrement(TickCount); }

private:
  struct item_cursor;
  // Takes carried item index away, keeping the cursors of the item
  // handlers that run on the records that follow.
  void EraseItem(int index);
  // Whether a unit read without a mover takes a new one: not removed, not
  // dying or dead.
  bool TakesMoverOnRead() const;
  // The mover's footprint: 5 x 5 cells for vehicles, else 1.
  int MoverSize() const { return IsVehicle() ? 5 : 1; }
  // A new mover of the unit's size on its cell, held by it but not on the
  // grid; null when none is free.
  path_mover *NewMover(world &host) const;

  // The item handlers running on this unit's records, innermost first
  // (none on a copy's).
  not_copied<item_cursor *> Cursors;
};

class unit_variant_object : public family_kind<unit_variant_object, KIND_UnitVariant, unit_object> {
public:
  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for a version other than 1; RES_Fail for a short record
  // or a failing unit record.
  int Read(file_stream &f) override;
};
