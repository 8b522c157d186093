#pragma once
// A vehicle on the map: a unit that moves and fires only with a driver
// aboard. Beside what a unit has it keeps the ids of the units aboard (its
// crew, hidden while they ride), the direction of its turret and the
// channel of its looped engine sound. Its crew board and leave through
// their behaviours; the vehicle takes their side while they ride.
//
// A tick (EV_Tick), in this order: the vehicle may neither move nor fire;
// each crew member that is gone, dead, no infantry or of another side is
// dropped from the crew (an id outlives its object and may name a new one
// after the purge), the others are placed on their seats turned with the
// hull, a driver (infantry of subclass 1 or 7) gives the vehicle back its
// moving and firing, and a wrecked vehicle (its order is its dying) deals
// every crew member 200 health a step; then the subclass rules (an empty
// car, carrier or tank turns neutral and idle, one without a driver stays
// idle, its turret turns back to straight ahead while it drives; an empty
// mount turns neutral); then the unit's carried items, action, orders,
// behaviours and tick count.
//
// Record (little-endian): u32 version 2, the unit_object record, u32 n,
// n x i32 crew ids, u8 Turret. Also read: version 1, the unit_object
// record, one i32 dropped, n and the ids (Turret 0). The engine channel
// is not saved.
#include <cstdint>

#include "engine/containers/array.h"
#include "world/units/unit_object.h"
#include "world/vehicles/vehicle_type.h"

// Sane limit on the crew ids a record may hold.
constexpr uint32_t VEHICLE_MaxCrew = 1 << 12;
// The health a wrecked vehicle takes from each crew member a step, as the
// first and the second damage part.
constexpr int32_t VEHICLE_WreckDamage = 25600;
// The turret's turn back toward straight ahead, a step.
constexpr int VEHICLE_TurretReturn = 3;

class vehicle_object : public family_kind<vehicle_object, KIND_Vehicle, unit_object> {
public:
  vehicle_object() = default;
  // Stops the engine sound.
  ~vehicle_object() override;

  // The unit's Init (with a mover of 5 x 5 cells), the turret straight
  // ahead. RES_Fail for a type that is not a vehicle type.
  int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) override;
  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record, a
  // failing unit record, a type that is not a vehicle type or more crew ids
  // than the record holds. The crew read is taken only when all of it read.
  int Read(file_stream &f) override;
  // The hull (as a unit draws itself), then a tank's turret (not while it
  // dies) and a mount's first rider on top of it; nothing when hidden.
  void Draw(renderer &out, int screenX, int screenY) override;

  // The vehicle's tick (see above), which vehicle_type::Work runs in
  // place of the unit's.
  void Tick();

  // The index in the type's seats of a random place whose mask has every
  // bit of mask; -1 when none has.
  int32_t FindRandomSeat(uint32_t mask) const;

  // Where a place lies with the hull's facing f: the vehicle's centre plus
  // the place's offsets turned by f (x' = x cos f - y sin f, y' = x sin f +
  // y cos f, each product of the tables shifted right by 8).
  point2d SeatPoint(const seat_record &seat) const;

  // The ids aboard, in boarding order.
  const array<int32_t> &Crew() const { return CrewIds; }
  // Takes the unit aboard: false when the crew is full (the type's
  // Capacity), the unit is aboard already or is no infantry of the
  // vehicle's world.
  bool TakeAboard(const unit_object &unit);
  // Whether the id is among the crew.
  bool Carries(int32_t id) const;
  // Takes the id off the crew: false when it is not aboard.
  bool LetOff(int32_t id);
  // Whether a unit more fits aboard.
  bool HasRoom() const;
  // The crew member at index i as the vehicle may use it: infantry of the
  // vehicle's side, in its world, not removed; null for anything else (a
  // gone unit, or a new object that took the slot of a gone one).
  unit_object *CrewMember(std::size_t i) const;
  // Replaces the crew ids as they stand (a record's or a test's).
  void SetCrew(const array<int32_t> &ids) { CrewIds = ids; }

  vehicle_type *VehicleType() const { return As<vehicle_type>(Type); }

  // The engine sound: kept running at the vehicle, or stopped.
  void RunEngineSound(float vx, float vy) override;
  void StopEngineSound() override;
  uint8_t *TurretAim() override { return &Turret; }

  // The turret's direction relative to the facing (0 straight ahead).
  uint8_t Turret = 0;
  // The channel of the looped engine sound; -1 when none runs. It stays
  // with this vehicle: a copy starts its own.
  not_copied<int32_t, -1> EngineChannel;

private:
  // Places a crew member on its seat, turned with the hull.
  void Seat(unit_object &member, const seat_record &seat);
  // The rules of the subclass after the crew was walked.
  void SubclassRules();

  array<int32_t> CrewIds;
};
