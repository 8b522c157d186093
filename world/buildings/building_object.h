#pragma once
// A building on the map: beside what every object has, the ids of the
// units inside it in the order they entered. A unit that takes its place
// inside gives the building its side; the tick drops the occupants that
// died and turns an empty building neutral again.
//
// Ids are slot numbers of the object table, and a slot emptied by the
// purge is given to the next new object: an id held here may come to name
// an unrelated object. An id therefore counts as an occupant only while it
// names a unit of the infantry kinds on the building's side.
//
// Record (little-endian): u32 version 2, the world_object record, i32
// CapacityCopy, u32 n, n x i32 occupant ids. Also read: version 1, which
// ends after CapacityCopy (no occupants).
#include <cstdint>

#include "engine/containers/array.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"

class building_type;
class unit_object;

// Sane limit on the occupant ids of one record.
constexpr uint32_t BUILDING_MaxOccupants = 1 << 16;

class building_object : public family_kind<building_object, KIND_Building, world_object> {
public:
  // The world object's fields and the type's Capacity as CapacityCopy; no
  // occupants. RES_Ok; RES_Fail for a type of another class.
  int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) override;
  int Write(file_stream &f) const override;
  // World must be set first. RES_Ok; RES_Version for another version; RES_Fail
  // for a short record, a failing world object record or more ids than the
  // record holds; RES_NoMemory without memory. The occupants are taken only
  // when all of them were read.
  int Read(file_stream &f) override;

  // The type as a building type (every building object has one once
  // initialised or read).
  building_type *BuildingType() const;

  // The index of a random place of the type's seats that allows every use
  // of mask (seat_record.h); -1 when none does.
  int32_t FindRandomSeat(uint32_t mask) const;

  // The unit an occupant id names: a unit of the infantry kinds on the
  // building's side that is in play; null for an id naming nothing, a
  // removed object or an object that cannot be this building's occupant.
  unit_object *ResolveOccupant(int32_t id) const;
  bool HasOccupants() const { return !Occupants.Empty(); }
  // Whether the id is among the occupants.
  bool Holds(int32_t id) const;
  // Takes the unit in: the building gets the unit's side and the unit's id
  // is appended. False, nothing changed, when units of another side hold
  // the building or as many as the type's Capacity are inside already
  // (two units arriving in the same step never overfill it). A unit that
  // is inside already is admitted again without a second entry.
  bool Admit(unit_object &unit);
  // Takes the id out of the occupants (nothing when it is not there).
  void Release(int32_t id);

  // Every occupant id that names no live occupant (ResolveOccupant, then
  // health below 1) is dropped, the others keep their order; a building
  // left without occupants becomes neutral (side 0), also when it had none.
  void Tick();

  array<int32_t> Occupants;
  // The type's Capacity at Init; saved; nothing else reads it.
  int32_t CapacityCopy = 0;
};
