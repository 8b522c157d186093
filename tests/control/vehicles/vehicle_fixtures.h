#pragma once
// What unit control's vehicle tests share: the world's vehicle fixtures
// (tests/world/vehicles/vehicle_fixtures.h) in a world whose units hold
// unit control's orders and behaviours, and units put aboard as a
// passenger puts itself aboard.
#include <cstdint>

#include "tests/control/units/unit_fixtures.h"
#include "tests/world/vehicles/vehicle_fixtures.h"

namespace vehicle_fixtures {

// The unit gets in as a passenger does: hidden, aboard, riding in the
// seat (-1 for none), the vehicle of its side. The vehicle is left with
// a behaviour that gives no orders.
void PutAboard(vehicle_object &vehicle, unit_object &unit, int32_t seat);
// The unit's running behaviour as a passenger; null when it is another.
behaviour_passenger *PassengerOf(unit_object &unit);

} // namespace vehicle_fixtures
