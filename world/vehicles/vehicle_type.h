#pragma once
// The type of a vehicle: a unit type with places aboard (seats), the
// number of units it takes and the cover its hull gives them. Vehicles
// move and fire only with a driver aboard; what else a vehicle does
// depends on its subclass (VEHICLE_ below). Types read under the alias
// kind are vehicle types like any other and answer KIND_Vehicle.
//
// Record (little-endian): u32 version 2, the unit_type record, i32
// Capacity, i32 CrewCover, the seat list (u32 n, n places of 21 bytes).
// Also read: version 1 without CrewCover (it becomes 0).
#include <cstdint>

#include "world/buildings/seat_record.h"
#include "world/units/unit_type.h"

// Vehicle subclasses (the Subclass of the type's flags).
enum : uint32_t {
  VEHICLE_Car = 1, // neutral and idle when empty, still without a driver
  VEHICLE_Carrier = 2,
  VEHICLE_Tank = 3,    // as a car, with a turret (animation UA_Turret)
  VEHICLE_Shuttle = 4, // drives a fixed line; takes no damage
  VEHICLE_Mount = 5,   // its first rider is drawn on top; neutral when empty
};

// The cover a new type's hull gives its crew, in percent.
constexpr int32_t VEHICLE_DefaultCrewCover = 50;

class vehicle_type : public family_kind<vehicle_type, KIND_Vehicle, unit_type> {
public:
  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record, a
  // failing unit type record or seat list. Fields read before a failure stay.
  int Read(file_stream &f) override;
  // The object type's defaults, then the vehicle class and the default
  // crew cover.
  void SetDefaults() override;
  // EV_Tick runs the vehicle's tick (vehicle_object.h); every other event
  // goes to the unit type.
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  seat_list Seats;
  // The most units aboard.
  int32_t Capacity = 0;
  // A hit passes to a random crew member only when a random percentage
  // exceeds this.
  int32_t CrewCover = 0;
};
