#include "world/buildings/building_object.h"

#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/buildings/building_type.h"
#include "world/units/unit_object.h"
#include "world/world.h"

namespace {

constexpr int32_t BUILDING_ObjectVersion = 2;

} // namespace

// The base part goes first because BuildingType() reads the Type it sets.
int building_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) {
  if (int r = world_object::Init(type, x, y, z, world)) return r;
  Occupants.Clear();
  CapacityCopy = BuildingType()->Capacity;
  return RES_Ok;
}

int building_object::Write(file_stream &f) const {
  if (!WriteI32(f, BUILDING_ObjectVersion) || world_object::Write(f) != RES_Ok ||
      !WriteI32(f, CapacityCopy) || !WriteU32(&f, uint32_t(Occupants.Size())))
    return RES_Fail;
  for (int32_t id : Occupants)
    if (!WriteI32(f, id)) return RES_Fail;
  return RES_Ok;
}

int building_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, BUILDING_ObjectVersion}, "building_object::Read")) return r;
  if (world_object::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "building_object::Read : the object part of a building is unreadable");
    return RES_Fail;
  }
  if (!ReadI32(f, CapacityCopy)) return RES_Fail;
  array<int32_t> occupants;
  if (version == BUILDING_ObjectVersion) {
    uint32_t n;
    if (!ReadU32(&f, n)) return RES_Fail;
    if (n > BUILDING_MaxOccupants || n > FileSize(&f) / 4) {
      LogPrint(LOG_Error, "building_object::Read : %u occupants cannot be in building %d", n, ID);
      return RES_Fail;
    }
    occupants.Reserve(n);
    if (occupants.Capacity() < n) return RES_NoMemory;
    for (uint32_t i = 0; i < n; ++i) {
      int32_t id;
      if (!ReadI32(f, id)) return RES_Fail;
      occupants.PushBack(id);
    }
  }
  Occupants = occupants;
  return RES_Ok;
}

building_type *building_object::BuildingType() const {
  return As<building_type>(Type);
}

int32_t building_object::FindRandomSeat(uint32_t mask) const {
  const building_type *type = BuildingType();
  return type ? ::FindRandomSeat(type->Seats, mask) : -1;
}

unit_object *building_object::ResolveOccupant(int32_t id) const {
  const world *host = World ? World->Level() : nullptr;
  if (!host) return nullptr;
  world_object *obj = host->Objects.GetObject(id);
  if (!obj || (obj->GetKind() != KIND_Unit && obj->GetKind() != KIND_UnitVariant) || obj->Side != Side)
    return nullptr;
  return As<unit_object>(obj);
}

bool building_object::Holds(int32_t id) const {
  for (int32_t held : Occupants)
    if (held == id) return true;
  return false;
}

bool building_object::Admit(unit_object &unit) {
  // An empty building takes a unit of any side. This test comes before Holds, so a unit of another
  // side is refused even when its id is still listed.
  if (HasOccupants() && unit.Side != Side) return false;
  if (Holds(unit.ID)) return true;
  const building_type *type = BuildingType();
  // The limit is the type's current Capacity, not CapacityCopy. Both are widened to signed 64
  // bits, so a negative capacity admits nobody.
  if (!type || int64_t(Occupants.Size()) >= int64_t(type->Capacity)) return false;
  // The side changes only after the id is stored, so a failed append leaves the building
  // untouched.
  if (!Occupants.PushBack(unit.ID)) return false;
  Side = unit.Side;
  return true;
}

// One match is enough because Admit never lists an id twice. The side stays until the next Tick,
// even when the last occupant leaves.
void building_object::Release(int32_t id) {
  for (int32_t *at = Occupants.begin(); at != Occupants.end(); ++at)
    if (*at == id) {
      Occupants.Erase(at);
      return;
    }
}

void building_object::Tick() {
  // Erase gives the position of the next id, so the loop advances only past those it keeps: with
  // 4, 7, 9 and unit 7 dead, 4 and 9 remain. Because resolving compares sides, a unit that changed
  // side is dropped too.
  for (int32_t *at = Occupants.begin(); at != Occupants.end();) {
    const unit_object *unit = ResolveOccupant(*at);
    if (unit && unit->Health >= 1)
      ++at;
    else
      at = Occupants.Erase(at);
  }
  if (Occupants.Empty()) Side = 0;
}
