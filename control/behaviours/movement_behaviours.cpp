// The steps of the behaviours that walk a unit somewhere or keep it out of
// the way: move, patrol, shuttle and hide.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/behaviour_list.h"
#include "control/behaviours/behaviour_steps.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "control/orders/order_slot.h"
#include "engine/counters.h"
#include "engine/random_table.h"
#include "world/combat/combat_rules.h"
#include "world/types/object_kinds.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

using namespace behaviour_steps;

// A move ends this near its point (raw 24.8 units on each axis: 32 px).
constexpr int64_t MOTION_ArrivedReach = STEP_Near - 1;
// A patrol looks about on ticks that are multiples of this.
constexpr int32_t MOTION_LookAboutTicks = 64;
// A turn of the head while looking about.
constexpr uint8_t MOTION_LookTurn = 32;
// The steps an unarmed patrol stands still when it sees an enemy.
constexpr int32_t MOTION_UnarmedWait = 64;
// The sound category a unit coming out of hiding may give.
constexpr int MOTION_ShownSound = 1;

} // namespace

bool behaviour_move::Update(behaviour_unit &unit) {
  if (!RunRules(unit) || unit.IsDead()) return true;
  if (DistanceToPoint(unit.Object(), Point.x, Point.y).Raw <= MOTION_ArrivedReach) return true;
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
    waitCount = HeldDecrement(waitCount);
    if (waitCount <= 0) {
      if (!WalkOn(unit)) return true;
    } else if (OrderKind(unit) != ORDER_Idle) {
      Give<order_idle>(unit);
    } else if (unit_object *u = As<unit_object>(&unit.Object())) {
      if ((u->TickCount & (MOTION_LookAboutTicks - 1)) == 0 && Class(u->Type->Flags) != CLASS_Vehicle)
        u->Facing = uint8_t(u->Facing + ((GetRandom().Raw & 1) ? MOTION_LookTurn : -MOTION_LookTurn));
    }
    break;
  case WALK_Fighting: {
    unit_object *u = UnitOf(unit);
    const weapon_type *arms = u ? WeaponOf(*u, ATTACK_Primary) : nullptr;
    world_object *target = ObjectOf(unit, Target);
    if (arms && IsTargetable(target) && InReach(*u, *arms, *target)) {
      FireUnlessFiring(unit, *target, ATTACK_Primary);
    } else {
      Idle(unit);
      State = WALK_Waiting;
      waitCount = 1;
    }
    break;
  }
  default:
    break;
  }
  // Whatever it does, on a search step it looks out for enemies (one that
  // has just lost its target may find the next at once).
  unit_object *u = UnitOf(unit);
  if (!u || State == WALK_Fighting || !IsSearchStep(*u) || SearchEnemies(unit, *u) == 0) return false;
  // The interrupted leg is walked again.
  if (State == WALK_Walking) Waypoint = HeldDecrement(Waypoint);
  if (WeaponOf(*u, ATTACK_Primary)) {
    Target = FindNearest(*u, unit.SearchList())->ID;
    State = WALK_Fighting;
  } else {
    // Without a weapon it stands still a while.
    State = WALK_Waiting;
    waitCount = MOTION_UnarmedWait;
  }
  return false;
}

bool behaviour_hide::Update(behaviour_unit &unit) {
  if (unit.IsDead()) return false;
  unit_object *u = As<unit_object>(&unit.Object());
  if (!RunRules(unit)) {
    if (u && ClassByte(u->Type->Flags) != CLASSBYTE_ShownIndicator) {
      u->Show();
      if (GetRandom2().Raw & 1) u->PlaySound(MOTION_ShownSound);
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

namespace {

// The steps a shuttle stays away beyond the map's edge.
constexpr int32_t SHUTTLE_AwaySteps = 512;
// The height of the box in which a shuttle hits what it runs into (16 px).
constexpr int32_t SHUTTLE_ReachZ = 4096;
// Half a turn, to drive back the way it came.
constexpr uint8_t SHUTTLE_HalfTurn = 128;

} // namespace

bool behaviour_shuttle::Update(behaviour_unit &unit) {
  if (!RunRules(unit) || unit.IsDead()) return true;
  unit_object *u = UnitOf(unit);
  if (!u) return false;
  switch (State) {
  case SHUTTLE_Start:
    Give<order_drive>(unit);
    u->Action.SetAction(*u, unit_action(UA_DriveStraight), true);
    State = SHUTTLE_Driving;
    break;
  case SHUTTLE_Driving: {
    // The drive ends where the vehicle would leave the world.
    if (u->Action.Current.Code != UA_DriveStraight) {
      u->Flags |= OF_Hidden;
      Idle(unit);
      State = SHUTTLE_Away;
      Timer = SHUTTLE_AwaySteps;
    }
    if (!IsSearchStep(*u)) break;
    object_array<world_object> &found = unit.SearchList();
    const box3d own(u->X, u->Y, fixed(0), u->X + u->SizeX, u->Y + u->SizeY, fixed::FromRaw(SHUTTLE_ReachZ));
    const int n = FindEnemiesInBox(*u, found, own);
    weapon_type *weapon = WeaponOf(*u, ATTACK_Primary);
    world *host = u->Host();
    if (n == 0 || !weapon || !host) break;
    world_object *victim = found[std::size_t(GetRandom().Raw * n / 256)];
    weapon->SendEvent(*host, EventArg(weapon), EV_Fire, EventArg(u), EventArg(victim));
    break;
  }
  case SHUTTLE_Away:
    Timer = HeldDecrement(Timer);
    if (Timer > 0) break;
    u->Facing = uint8_t(u->Facing + SHUTTLE_HalfTurn);
    u->Flags &= ~OF_Hidden;
    State = SHUTTLE_Start;
    break;
  default:
    break;
  }
  return false;
}
