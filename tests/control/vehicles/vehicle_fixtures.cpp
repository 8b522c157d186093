#include "tests/control/vehicles/vehicle_fixtures.h"

#include <gtest/gtest.h>

namespace vehicle_fixtures {

void PutAboard(vehicle_object &vehicle, unit_object &unit, int32_t seat) {
  Behave(vehicle, BEHAVIOUR_Trigger, 0);
  // Must run before PassengerOf, which gives null unless the passenger behaviour is the running
  // one.
  Behave(unit, BEHAVIOUR_Passenger, PASSENGER_Riding);
  behaviour_passenger *p = PassengerOf(unit);
  p->Vehicle = vehicle.ID;
  p->Seat = seat;
  unit.Hide();
  vehicle.Side = unit.Side;
  EXPECT_TRUE(vehicle.TakeAboard(unit));
}

behaviour_passenger *PassengerOf(unit_object &unit) {
  return dynamic_cast<behaviour_passenger *>(MindOf(unit)->List.Running());
}

} // namespace vehicle_fixtures
