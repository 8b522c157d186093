#include "world/vehicles/vehicle_type.h"

#include <new>

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/vehicles/vehicle_object.h"

int vehicle_type::Write(file_stream &f) const {
  if (!WriteI32(f, 2) || unit_type::Write(f) != RES_Ok ||
      !WriteFields(f, record_fields(Capacity, CrewCover)) || WriteSeats(f, Seats) != RES_Ok)
    return RES_Fail;
  return RES_Ok;
}

int vehicle_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, 2}, "vehicle_type::Read")) return r;
  if (unit_type::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "vehicle_type::Read : the unit part of a vehicle type is unreadable");
    return RES_Fail;
  }
  CrewCover = 0;
  // Version 1 has no CrewCover.
  if (version == 2 ? !ReadFields(f, record_fields(Capacity, CrewCover))
                   : !ReadFields(f, record_fields(Capacity)))
    return RES_Fail;
  if (int r = ReadSeats(f, Seats)) return r == RES_NoMemory ? r : RES_Fail;
  return RES_Ok;
}

void vehicle_type::SetDefaults() {
  object_type::SetDefaults();
  Flags = WithClass(Flags, CLASS_Vehicle);
  CrewCover = VEHICLE_DefaultCrewCover;
}

int vehicle_type::Work(event_arg subject, int event, event_arg a, event_arg b) {
  if (event != EV_Tick) return unit_type::Work(subject, event, a, b);
  vehicle_object *vehicle = As<vehicle_object>(EventPointer<world_object>(subject));
  if (vehicle && vehicle->Type == this) vehicle->Tick();
  return object_type::Work(subject, event, a, b);
}
