// The steps of the behaviours that walk a unit somewhere or keep it out of
// the way: move, patrol and hide.
#include <algorithm>
#include <climits>
#include <memory>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/behaviour_list.h"
#include "control/behaviours/behaviour_steps.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "control/orders/order_slot.h"
#include "engine/random_table.h"
#include "world/combat/combat_rules.h"
#include "world/types/object_kinds.h"
#include "world/units/unit_object.h"

namespace {

// A move ends this near its point (raw 24.8 units on each axis: 32 px).
constexpr int64_t MOVE_ArrivedReach = 8191;
// A patrol looks about on ticks that are multiples of this.
constexpr int32_t MOVE_LookAboutTicks = 64;
// A turn of the head while looking about.
constexpr uint8_t MOVE_LookTurn = 32;
// The type class byte of a command indicator, which a hide never shows.
constexpr uint32_t MOVE_IndicatorClassByte = 0x48;
// The sound category a unit coming out of hiding may give.
constexpr int MOVE_ShownSound = 1;

int32_t Decrement(int32_t value) {
  return value == INT32_MIN ? INT32_MIN : value - 1;
}

} // namespace

using namespace behaviour_steps;

bool behaviour_move::Update(behaviour_unit &unit) {
  if (!RunRules(unit) || unit.IsDead()) return true;
  if (DistanceToPoint(unit.Object(), Point.x, Point.y).Raw <= MOVE_ArrivedReach) return true;
  if (State == WALK_Start) {
    Give<order_move>(unit, Point);
    State = WALK_Walking;
    return false;
  }
  // The move order gave up, ended or was replaced.
  return OrderKind(unit) != ORDER_Move;
}

bool behaviour_patrol::WalkOn(behaviour_unit &unit) {
  const int32_t points = int32_t(Route.size());
  Waypoint = std::clamp(Waypoint, int32_t(0), points);
  if (Waypoint == points) {
    if (points == 0 || (EndMode != PATROL_Restart && EndMode != PATROL_WalkBack)) return false;
    if (EndMode == PATROL_WalkBack) std::reverse(Route.begin(), Route.end());
    Waypoint = 0;
  }
  Give<order_move>(unit, Route[std::size_t(Waypoint)]);
  State = WALK_Walking;
  ++Waypoint;
  return true;
}

bool behaviour_patrol::Update(behaviour_unit &unit) {
  if (!RunRules(unit)) return true;
  if (unit.IsDead()) return false;
  int32_t &waitCount = unit.Behaviours().WaitCount;
  switch (State) {
  case WALK_Start:
    Give<order_idle>(unit);
    waitCount = 1;
    Waypoint = 0;
    State = WALK_Waiting;
    break;
  case WALK_Walking:
    if (OrderKind(unit) != ORDER_Move) {
      State = WALK_Waiting;
      waitCount = WaitTime;
    }
    break;
  case WALK_Waiting:
    waitCount = Decrement(waitCount);
    if (waitCount <= 0) return !WalkOn(unit);
    if (OrderKind(unit) != ORDER_Idle) {
      Give<order_idle>(unit);
    } else if (unit_object *u = AsUnit(&unit.Object())) {
      if ((u->TickCount & (MOVE_LookAboutTicks - 1)) == 0 && Class(u->Type->Flags) != CLASS_Vehicle)
        u->Facing = uint8_t(u->Facing + ((GetRandom().Raw & 1) ? MOVE_LookTurn : -MOVE_LookTurn));
    }
    break;
  default:
    break;
  }
  return false;
}

bool behaviour_hide::Update(behaviour_unit &unit) {
  if (unit.IsDead()) return false;
  unit_object *u = AsUnit(&unit.Object());
  if (!RunRules(unit)) {
    if (u && (u->Type->Flags & 0xFF) != MOVE_IndicatorClassByte) {
      u->Show();
      if (GetRandom2().Raw & 1) u->PlaySound(MOVE_ShownSound);
    }
    return true;
  }
  if (State == WALK_Start) {
    Give<order_idle>(unit);
    if (u) u->Hide();
    State = WALK_Walking;
  }
  return false;
}
