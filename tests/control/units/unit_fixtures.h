#pragma once
// What unit control's tests share: the world's unit fixtures
// (tests/world/units/unit_fixtures.h) with the program's unit control
// giving every unit its orders and behaviours, and the reach into them.
#include <cstdint>
#include <memory>

#include "control/units/unit_mind.h"
#include "tests/world/units/unit_fixtures.h"

namespace unit_fixtures {

// A unit_world whose units hold unit control's orders and behaviours.
class mini_world : public unit_world {
public:
  mini_world(int cellsX, int cellsY) : unit_world(cellsX, cellsY, std::make_unique<unit_minds>()) {}
};

// Gives the unit one running behaviour of the kind, in the state (none
// for kind 0).
void Behave(unit_object &unit, int32_t kind, int32_t state);
// The target of the unit's running behaviour (a roamer's or sentry's); 0
// for none.
int32_t ChasedBy(unit_object &unit);
// The unit's order slot.
order_slot &OrdersOf(unit_object &unit);

} // namespace unit_fixtures
