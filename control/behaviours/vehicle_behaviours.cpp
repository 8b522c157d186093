// The steps of the behaviours that take infantry into a vehicle and out of
// it: board walks up to the vehicle, passenger rides in it.
#include <cstdlib>
#include <memory>
#include <new>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/behaviour_list.h"
#include "control/behaviours/behaviour_steps.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "control/orders/order_slot.h"
#include "engine/trig_tables.h"
#include "world/buildings/door_cell.h"
#include "world/combat/combat_rules.h"
#include "world/vehicles/vehicle_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

using namespace behaviour_steps;

namespace {

// A unit boards once its box is this near the vehicle's (32 px).
const fixed BOARD_Reach = fixed(32);
// A rider tries a door on ticks that are multiples of this.
constexpr int32_t BOARD_DoorTicks = 32;
// How far a unit that got out walks on along the door's facing (64 px).
constexpr int64_t BOARD_WalkOut = 64 * 256;

// The vehicle an id names, when it is one that is not dead.
vehicle_object *LiveVehicle(behaviour_unit &unit, int32_t id) {
  vehicle_object *vehicle = As<vehicle_object>(ObjectOf(unit, id));
  return vehicle && vehicle->VehicleType() && !IsDead(vehicle) ? vehicle : nullptr;
}

// A vehicle's seats as a passenger takes them: it searches from firing
// seats only, changes seats only when there is more than one, and sits at
// the seat's place turned with the hull, keeping its own height.
class vehicle_seats final : public seat_holder {
public:
  vehicle_seats(world &host, const vehicle_object &vehicle)
      : Host(host), Vehicle(vehicle), Seats(vehicle.VehicleType()->Seats) {}

  const seat_record *SeatAt(int32_t index) const override { return ::SeatAt(Seats, index); }
  int32_t RandomFiringSeat() const override { return Vehicle.FindRandomSeat(SEAT_Firing); }
  bool SearchesFrom(const seat_record &seat) const override { return seat.Allows(SEAT_Firing); }
  bool ChangesSeats() const override { return Seats.Size() > 1; }
  void TakeSeat(unit_object &self, const seat_record &seat) const override {
    const point2d at = Vehicle.SeatPoint(seat);
    Host.Grid.Move(self, at.x, at.y, self.Z);
    self.Facing = uint8_t(seat.Facing + Vehicle.Facing);
  }

private:
  world &Host;
  const vehicle_object &Vehicle;
  const seat_list &Seats;
};

} // namespace

bool behaviour_board::Update(behaviour_unit &unit) {
  if (unit.IsDead() || !RunRules(unit)) return true;
  vehicle_object *vehicle = LiveVehicle(unit, Target);
  if (!vehicle) return true;
  world_object &self = unit.Object();
  if (vehicle->Side != self.Side && !vehicle->Crew().Empty()) {
    auto attack = std::unique_ptr<behaviour_attack>(new (std::nothrow) behaviour_attack);
    if (attack) attack->Target = vehicle->ID;
    unit.Behaviours().Append(std::move(attack));
    return false;
  }
  if (State == 0) {
    MoveTo(unit, point2d(vehicle->X + (vehicle->SizeX >> 1), vehicle->Y + vehicle->SizeY));
    State = 1;
    return false;
  }
  if (ObjectDistance(self, *vehicle) <= BOARD_Reach) {
    Idle(unit);
    if (!vehicle->HasRoom()) return true;
    auto passenger = std::unique_ptr<behaviour_passenger>(new (std::nothrow) behaviour_passenger);
    if (!passenger) return false;
    passenger->Vehicle = vehicle->ID;
    unit.Behaviours().InsertBeforeRunning(std::move(passenger));
    return true;
  }
  if (OrderKind(unit) != ORDER_Move) State = 0;
  return false;
}

bool behaviour_passenger::Update(behaviour_unit &unit) {
  if (unit.IsDead()) return true;
  vehicle_object *vehicle = LiveVehicle(unit, Vehicle);
  unit_object *self = As<unit_object>(&unit.Object());
  world *w = unit.World();
  if (!vehicle || !self || !w) return true;
  const vehicle_type &type = *vehicle->VehicleType();
  switch (State) {
  case PASSENGER_GettingIn: {
    if (vehicle->Side != self->Side && !vehicle->Crew().Empty()) return true;
    // Two units that came up in the same step found the same room: the one
    // that gets in second finds the vehicle full and stays outside. Only
    // infantry gets in.
    if (!vehicle->Carries(self->ID) && !vehicle->TakeAboard(*self)) return true;
    Idle(unit);
    self->Hide();
    State = PASSENGER_Riding;
    Seat = vehicle->FindRandomSeat(SEAT_Door);
    vehicle->Side = self->Side;
    return false;
  }
  case PASSENGER_Riding:
    if (OccupySeat(unit, *self, vehicle_seats(*w, *vehicle), Seat, Target)) State = PASSENGER_Firing;
    return false;
  case PASSENGER_Firing:
    if (!FireFromSeat(unit, *self, Target)) {
      State = PASSENGER_Riding;
      Idle(unit);
    }
    return false;
  case PASSENGER_Leaving: {
    if ((self->TickCount % BOARD_DoorTicks) != 0) return false;
    // A vehicle without a door keeps its crew.
    const seat_record *door = SeatAt(type.Seats, vehicle->FindRandomSeat(SEAT_Door));
    if (!door) return false;
    point2d at = vehicle->SeatPoint(*door);
    // A door point under the vehicle's own footprint is never free: the
    // unit steps out on the nearest free cell beside the vehicle instead.
    // A door cell outside it waits until it is free.
    if (IsDoorUnderFootprint(*w, vehicle->Mover, at.x, at.y)) {
      if (!FindDoorCellOutside(*w, *vehicle->Mover, at.x, at.y, &at)) return false;
    } else if (!IsDoorCellFree(*w, at.x, at.y)) {
      return false;
    }
    vehicle->LetOff(self->ID);
    w->Grid.Move(*self, at.x, at.y, fixed());
    self->Show();
    self->Facing = door->Facing;
    const fixed outX = fixed::FromRaw(int32_t(at.x.Raw + ((BOARD_WalkOut * CosineTable[self->Facing]) >> 8)));
    const fixed outY = fixed::FromRaw(int32_t(at.y.Raw + ((BOARD_WalkOut * SineTable[self->Facing]) >> 8)));
    unit.Behaviours().InsertBeforeRunning(
        std::unique_ptr<behaviour>(new (std::nothrow) behaviour_move(outX, outY)));
    return true;
  }
  default:
    return false;
  }
}
