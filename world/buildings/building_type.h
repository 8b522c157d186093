#pragma once
// A building's type (KIND_Building): a house or bunker that infantry can
// enter and hold. It lists the places inside (Seats: firing places, doors)
// and how many units it takes; its objects are building_object.
//
// Record (little-endian): u32 version 3, the object_type record, i32
// Capacity, i32 OccupantCover, the seat list (u32 n, n places of 21
// bytes). Also read: version 2 without OccupantCover, version 1 the
// object_type record alone; what a version does not carry becomes 0 (no
// places, no capacity, no cover).
#include <cstdint>

#include "world/buildings/seat_record.h"
#include "world/types/object_type.h"

class building_type : public family_kind<building_type, KIND_Building, object_type> {
public:
  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record, a
  // failing object_type record or a spoiled seat list; RES_NoMemory without
  // memory. Fields read before a failure stay.
  int Read(file_stream &f) override;
  // The object type's defaults, then the building class and a cover of 50.
  void SetDefaults() override;
  // The tick of a building (building_object::Tick); every event answers 0.
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  seat_list Seats;
  // The most units inside; 0: none can enter, and the player cannot select
  // the building.
  int32_t Capacity = 0;
  // Percent: a hit on the building passes to a random occupant only when a
  // random percentage exceeds it (100 shields them, 0 passes nearly every
  // hit).
  int32_t OccupantCover = 50;
};
