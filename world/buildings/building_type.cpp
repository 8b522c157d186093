#include "world/buildings/building_type.h"

#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/buildings/building_object.h"

namespace {

constexpr int32_t BUILDING_TypeVersion = 3;

} // namespace

int building_type::Write(file_stream &f) const {
  if (!WriteI32(f, BUILDING_TypeVersion) || object_type::Write(f) != RES_Ok ||
      !WriteFields(f, record_fields(Capacity, OccupantCover)) || WriteSeats(f, Seats) != RES_Ok)
    return RES_Fail;
  return RES_Ok;
}

int building_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersionBetween(f, version, 1, BUILDING_TypeVersion, "building_type::Read")) return r;
  if (object_type::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "building_type::Read : the type part of a building type is unreadable");
    return RES_Fail;
  }
  Capacity = 0;
  OccupantCover = 0;
  Seats.Clear();
  if (version == 1) return RES_Ok;
  // Version 2 has no OccupantCover.
  if (version == 3 ? !ReadFields(f, record_fields(Capacity, OccupantCover))
                   : !ReadFields(f, record_fields(Capacity)))
    return RES_Fail;
  if (int r = ReadSeats(f, Seats)) {
    LogPrint(LOG_Error, "building_type::Read : the places of type %d are unreadable", TypeID);
    return r == RES_NoMemory ? r : RES_Fail;
  }
  return RES_Ok;
}

void building_type::SetDefaults() {
  object_type::SetDefaults();
  Flags = WithClass(Flags, CLASS_Building);
  OccupantCover = 50;
}

int building_type::Work(event_arg subject, int event, event_arg a, event_arg b) {
  if (event == EV_Tick)
    if (building_object *building = As<building_object>(EventPointer<world_object>(subject));
        building && building->Type == this)
      building->Tick();
  return object_type::Work(subject, event, a, b);
}
