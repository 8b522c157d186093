// The steps of the behaviours that fight: guard, attack with either
// weapon, roam and sentry. Each is a state machine that gives the unit
// orders; none moves the unit itself.
#include <cstdint>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/behaviour_steps.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/orders/combat_orders.h"
#include "engine/random_table.h"
#include "world/combat/combat_rules.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"

using namespace behaviour_steps;

namespace {

// The step of attack and attack2, which differ by the weapon they fire.
template <typename Attack> bool AttackStep(Attack &self, behaviour_unit &unit, int32_t weapon) {
  if (unit.IsDead() || !self.RunRules(unit)) return true;
  world_object *target = ObjectOf(unit, self.Target);
  if (!IsTargetable(target)) return true;
  unit_object *u = UnitOf(unit);
  // Without the weapon there is no reach to close to: nothing to do.
  const weapon_type *arms = u ? WeaponOf(*u, weapon) : nullptr;
  if (!arms) return true;
  switch (self.State) {
  case HUNT_Approach:
    Approach(unit, *target);
    self.State = HUNT_Closing;
    break;
  case HUNT_Closing:
    if (InReach(*u, *arms, *target)) {
      Fire(unit, *target, weapon);
      self.State = HUNT_Firing;
    } else if (OrderKind(unit) != ORDER_MoveToObject) {
      self.State = HUNT_Approach;
    }
    break;
  case HUNT_Firing:
    // Done once the fire order has finished with the target still in reach
    // (the ammunition is gone, say).
    if (InReach(*u, *arms, *target)) return OrderKind(unit) != ORDER_Attack;
    self.State = HUNT_Approach;
    break;
  default:
    break;
  }
  return false;
}

// A random point of the square of half size radius (raw units) around
// home: the second draw for y first, then the first for x.
point2d AroundHome(const point2d &home, int64_t radius) {
  const int64_t r2 = GetRandom2().Raw, r1 = GetRandom().Raw;
  return point2d(fixed::FromRaw(ClampRaw(home.x.Raw - radius + 2 * radius * r1 / 256)),
                 fixed::FromRaw(ClampRaw(home.y.Raw - radius + 2 * radius * r2 / 256)));
}

// The chasing state of roam and sentry: a dead target, or no approach
// order left, sends it back to watching, one in reach to firing. A leashed
// chase stops (the idle order replaces the approach) when the unit is
// farther than radius (raw) from home.
template <typename Fighter>
void Chase(Fighter &self, behaviour_unit &unit, unit_object &u, const weapon_type &arms, bool leashed,
           int64_t radius) {
  world_object *target = ObjectOf(unit, self.Target);
  if (IsDead(target)) {
    self.State = FIGHT_Watching;
  } else if (InReach(u, arms, *target)) {
    self.State = FIGHT_Firing;
  } else if (OrderKind(unit) != ORDER_MoveToObject) {
    self.State = FIGHT_Watching;
  } else if (leashed && DistanceToPoint(u, self.Home.x, self.Home.y).Raw > radius) {
    // The next step finds no approach and watches again.
    Idle(unit);
  }
}

// The firing state of roam and sentry: on at the target while it is worth
// it and in reach, else back to watching.
template <typename Fighter>
void HoldFire(Fighter &self, behaviour_unit &unit, unit_object &u, const weapon_type &arms) {
  world_object *target = ObjectOf(unit, self.Target);
  if (IsTargetable(target) && InReach(u, arms, *target)) {
    FireUnlessFiring(unit, *target, ATTACK_Primary);
    return;
  }
  Idle(unit);
  self.State = FIGHT_Watching;
}

} // namespace

bool behaviour_guard::Update(behaviour_unit &unit) {
  if (unit.IsDead()) return false;
  if (!RunRules(unit)) return true;
  unit_object *u = UnitOf(unit);
  const weapon_type *arms = u ? WeaponOf(*u, ATTACK_Primary) : nullptr;
  if (!arms) return false;
  switch (State) {
  case GUARD_Idle:
    Idle(unit);
    State = GUARD_Watching;
    break;
  case GUARD_Watching:
    if (!IsSearchStep(*u)) break;
    Target = 0;
    // The first enemy found, not the nearest.
    if (SearchEnemies(unit, *u) > 0) {
      Target = unit.SearchList()[0]->ID;
      State = GUARD_Engaging;
    }
    break;
  case GUARD_Engaging: {
    world_object *target = ObjectOf(unit, Target);
    if (IsTargetable(target) && InReach(*u, *arms, *target))
      FireUnlessFiring(unit, *target, ATTACK_Primary);
    else
      State = GUARD_Idle;
    break;
  }
  default:
    break;
  }
  return false;
}

bool behaviour_attack::Update(behaviour_unit &unit) {
  return AttackStep(*this, unit, ATTACK_Primary);
}

bool behaviour_attack2::Update(behaviour_unit &unit) {
  return AttackStep(*this, unit, ATTACK_Second);
}

bool behaviour_roam::Update(behaviour_unit &unit) {
  if (unit.IsDead() || !RunRules(unit)) return true;
  unit_object *u = UnitOf(unit);
  const weapon_type *arms = u ? WeaponOf(*u, ATTACK_Primary) : nullptr;
  if (!arms) return false;
  const int64_t radius = int64_t(Radius) * 256;
  switch (State) {
  case FIGHT_Start:
    Idle(unit);
    Home.Set(u->X, u->Y);
    State = FIGHT_Watching;
    break;
  case FIGHT_Watching: {
    if (!IsSearchStep(*u)) break;
    SearchEnemies(unit, *u);
    if (world_object *enemy = FindNearest(*u, unit.SearchList())) {
      if (InReach(*u, *arms, *enemy)) {
        Target = enemy->ID;
        State = FIGHT_Firing;
      } else if (Radius == 0 || DistanceToPoint(*enemy, Home.x, Home.y).Raw <= radius) {
        // One farther from home than the radius is left alone.
        Target = enemy->ID;
        Approach(unit, *enemy);
        State = FIGHT_Chasing;
      }
    } else if (OrderKind(unit) != ORDER_Move && OneInFour()) {
      MoveTo(unit, AroundHome(Home, radius));
    }
    break;
  }
  case FIGHT_Chasing:
    Chase(*this, unit, *u, *arms, Radius != 0, radius);
    break;
  case FIGHT_Firing:
    HoldFire(*this, unit, *u, *arms);
    break;
  default:
    break;
  }
  return false;
}

bool behaviour_sentry::Update(behaviour_unit &unit) {
  if (unit.IsDead() || !RunRules(unit)) return true;
  unit_object *u = UnitOf(unit);
  const weapon_type *arms = u ? WeaponOf(*u, ATTACK_Primary) : nullptr;
  if (!arms) return true;
  switch (State) {
  case FIGHT_Start:
    Idle(unit);
    Home.Set(u->X, u->Y);
    State = FIGHT_Watching;
    break;
  case FIGHT_Watching: {
    if (!IsSearchStep(*u)) break;
    SearchEnemies(unit, *u);
    if (world_object *enemy = FindNearest(*u, unit.SearchList())) {
      Target = enemy->ID;
      if (InReach(*u, *arms, *enemy)) {
        State = FIGHT_Firing;
      } else {
        Approach(unit, *enemy);
        State = FIGHT_Chasing;
      }
    } else if (OrderKind(unit) != ORDER_Move && DistanceToPoint(*u, Home.x, Home.y).Raw > STEP_Near &&
               OneInFour()) {
      MoveTo(unit, Home);
    }
    break;
  }
  case FIGHT_Chasing:
    Chase(*this, unit, *u, *arms, false, 0);
    break;
  case FIGHT_Firing:
    HoldFire(*this, unit, *u, *arms);
    break;
  default:
    break;
  }
  return false;
}
