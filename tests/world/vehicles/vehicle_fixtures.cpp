#include "tests/world/vehicles/vehicle_fixtures.h"

namespace vehicle_fixtures {

seat_record Place(int x, int y, uint8_t facing, uint32_t mask) {
  return seat_record::At(x, y, facing, mask);
}

std::unique_ptr<vehicle_type> MakeVehicle(int32_t typeId, uint32_t subclass, int32_t capacity,
                                          std::initializer_list<seat_record> seats) {
  auto v = std::make_unique<vehicle_type>();
  v->SetDefaults();
  v->unit_type::operator=(*MakeInfantry(typeId));
  v->SetName("jeep");
  v->SizeX = v->SizeY = fixed(48);
  v->SizeZ = fixed(24);
  v->Flags = uint32_t(TF_Active) | CLASS_Vehicle | (subclass << 4);
  v->Capabilities = CAP_Move | CAP_Attack | CAP_Leave;
  v->Speed = 5120;
  v->CrewCover = VEHICLE_DefaultCrewCover;
  v->Capacity = capacity;
  for (const seat_record &s : seats)
    v->Seats.PushBack(s);
  return v;
}

std::unique_ptr<unit_type> MakeSoldier(int32_t typeId, uint32_t lowByte) {
  auto t = MakeInfantry(typeId);
  t->Flags = (t->Flags & ~0xFFu) | lowByte;
  return t;
}

std::unique_ptr<vehicle_type> FilledVehicleType() {
  auto t = MakeVehicle(7, VEHICLE_Tank, 3, {Place(10, -4, 32, SEAT_Door), Place(-6, 2, 200, SEAT_Firing)});
  t->Seats[1].Spare = 99;
  t->CrewCover = 35;
  t->DamageThreshold = 700;
  return t;
}

} // namespace vehicle_fixtures
