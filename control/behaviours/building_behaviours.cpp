// The steps of the behaviours that take a unit into a building and keep it
// there: enter building and garrison.
#include <cstdint>
#include <memory>
#include <new>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/behaviour_list.h"
#include "control/behaviours/behaviour_steps.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/orders/combat_orders.h"
#include "engine/trig_tables.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/buildings/door_cell.h"
#include "world/combat/combat_rules.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

using namespace behaviour_steps;

namespace {

// A unit this near its door (raw 24.8 units on each axis: 16 px) is at it.
constexpr int64_t BUILDING_AtDoor = 4096;
// A garrison that leaves tries a door on the ticks that are multiples of
// this.
constexpr int32_t BUILDING_LeaveTicks = 64;
// How far a unit walks out of the door it left by (px).
constexpr int32_t BUILDING_WalkOut = 64;

bool Every(int32_t ticks, int32_t period) {
  return ticks % period == 0;
}

// The building an id names: null for an id of no object, a removed object
// or one of another kind.
building_object *FindBuilding(behaviour_unit &unit, int32_t id) {
  return As<building_object>(ObjectOf(unit, id));
}

// The place of a seat index of the building's type; null for an index
// outside its places (a spoiled or stale index names none).
const seat_record *SeatOf(const building_object &building, int32_t index) {
  const building_type *type = building.BuildingType();
  return type ? SeatAt(type->Seats, index) : nullptr;
}

point2d DoorPoint(const building_object &building, const seat_record &door) {
  return point2d(building.X + door.OffsetX, building.Y + door.OffsetY);
}

// A building's firing places as a garrison takes them: every place is
// searched from, the unit stands at the place's offset from the building.
class building_seats final : public seat_holder {
public:
  building_seats(world &host, const building_object &building) : Host(host), Building(building) {}

  const seat_record *SeatAt(int32_t index) const override { return SeatOf(Building, index); }
  int32_t RandomFiringSeat() const override { return Building.FindRandomSeat(SEAT_Firing); }
  bool SearchesFrom(const seat_record &) const override { return true; }
  bool ChangesSeats() const override { return true; }
  void TakeSeat(unit_object &self, const seat_record &place) const override {
    Host.Grid.Move(self, Building.X + place.OffsetX, Building.Y + place.OffsetY, Building.Z + place.OffsetZ);
    self.Facing = place.Facing;
  }

private:
  world &Host;
  const building_object &Building;
};

} // namespace

bool behaviour_enter_building::Update(behaviour_unit &unit) {
  if (unit.IsDead() || !RunRules(unit)) return true;
  building_object *building = FindBuilding(unit, Target);
  if (!building || IsDead(building)) return true;
  world_object &self = unit.Object();
  if (building->Side != self.Side && building->HasOccupants()) {
    // The enter waits below the attack and resumes when it ends.
    auto attack = MakeNothrow<behaviour_attack>();
    if (attack) attack->Target = building->ID;
    unit.Behaviours().Append(std::move(attack));
    return false;
  }
  const seat_record *door = SeatOf(*building, Entrance);
  if (State != ENTER_ChooseDoor && !door) State = ENTER_ChooseDoor;
  if (State == ENTER_ChooseDoor) {
    Entrance = building->FindRandomSeat(SEAT_Door);
    door = SeatOf(*building, Entrance);
    if (!door) return true;
    MoveTo(unit, DoorPoint(*building, *door));
    State = ENTER_Walking;
    return false;
  }
  const point2d at = DoorPoint(*building, *door);
  if (DistanceToPoint(self, at.x, at.y).Raw <= BUILDING_AtDoor) {
    Idle(unit);
    const building_type *type = building->BuildingType();
    if (!type || int64_t(building->Occupants.Size()) >= int64_t(type->Capacity)) return true;
    auto garrison = MakeNothrow<behaviour_garrison>();
    if (garrison) garrison->Building = building->ID;
    unit.Behaviours().InsertBeforeRunning(std::move(garrison));
    return true;
  }
  if (OrderKind(unit) != ORDER_Move) State = ENTER_ChooseDoor;
  return false;
}

bool behaviour_garrison::Update(behaviour_unit &unit) {
  if (unit.IsDead()) return true;
  unit_object *u = UnitOf(unit);
  building_object *building = FindBuilding(unit, Building);
  if (!u || !u->Host() || !building || IsDead(building)) return true;
  // Once inside, the building is the unit's only while it holds the unit:
  // an id whose slot went to another building after the purge is not it.
  if (State != GARRISON_Entering && !building->Holds(u->ID)) return true;
  world &host = *u->Host();
  switch (State) {
  case GARRISON_Entering:
    if (!building->Admit(*u)) return true;
    Idle(unit);
    u->Hide();
    State = GARRISON_Inside;
    return false;
  case GARRISON_Inside:
    if (OccupySeat(unit, *u, building_seats(host, *building), Seat, Target)) State = GARRISON_Firing;
    return false;
  case GARRISON_Firing:
    if (building->Flags & OF_Hidden) return false;
    if (!FireFromSeat(unit, *u, Target)) {
      State = GARRISON_Inside;
      Idle(unit);
    }
    return false;
  case GARRISON_Leaving: {
    if (!Every(u->TickCount, BUILDING_LeaveTicks)) return false;
    // A building without a door keeps its garrison inside.
    const seat_record *door = SeatOf(*building, building->FindRandomSeat(SEAT_Door));
    if (!door) return false;
    const point2d at = DoorPoint(*building, *door);
    if (!IsDoorCellFree(host, at.x, at.y)) return false;
    building->Release(u->ID);
    host.Grid.Move(*u, at.x, at.y, fixed(0));
    u->Show();
    u->Facing = door->Facing;
    const fixed outX = at.x + fixed::FromRaw(BUILDING_WalkOut * CosineTable[u->Facing]);
    const fixed outY = at.y + fixed::FromRaw(BUILDING_WalkOut * SineTable[u->Facing]);
    unit.Behaviours().InsertBeforeRunning(MakeNothrow<behaviour_move>(outX, outY));
    return true;
  }
  default:
    return false;
  }
}
