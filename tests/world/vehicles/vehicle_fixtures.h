#pragma once
// What the vehicle tests share: vehicle types made in code (a box of 48 x
// 48 px with the animations of the infantry of unit_fixtures, seats given
// in whole pixels) and soldiers of a chosen flags byte. Unit control's
// tests add putting units aboard (tests/control/vehicles/vehicle_fixtures.h).
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "tests/world/units/unit_fixtures.h"
#include "world/vehicles/vehicle_object.h"

namespace vehicle_fixtures {

using namespace unit_fixtures;

// A place at an offset in whole pixels from the vehicle's centre.
seat_record Place(int x, int y, uint8_t facing = 0, uint32_t mask = 0);

// A vehicle type of the subclass, 48 x 48 x 24 px, that moves and fires
// with a driver (CAP_Move, CAP_Attack, CAP_Leave), driving 2 px a step.
std::unique_ptr<vehicle_type> MakeVehicle(int32_t typeId, uint32_t subclass, int32_t capacity,
                                          std::initializer_list<seat_record> seats);
// Infantry whose type's flags have the low byte given (class 3 and a
// subclass: 0x13 and 0x73 drive, others do not).
std::unique_ptr<unit_type> MakeSoldier(int32_t typeId, uint32_t lowByte);
// A tank type (id 7) of three places, a door and a firing seat, with every
// field of its own set.
std::unique_ptr<vehicle_type> FilledVehicleType();

} // namespace vehicle_fixtures
