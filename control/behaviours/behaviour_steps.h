#pragma once
// What the steps of the behaviours share: the orders they give (all of the
// ordinary priority, put into the unit's slot), the kind of the order the
// unit holds, the weapon a unit fights with and whether an object is in its
// reach, the enemy search on one step in 32, and the draws from the random
// table.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "control/behaviours/behaviour_unit.h"
#include "control/orders/order.h"
#include "control/orders/order_slot.h"
#include "engine/containers/array.h"
#include "engine/fixed.h"

class unit_object;
class weapon_type;
class world_object;
struct seat_record;

namespace behaviour_steps {

// A unit searches for enemies on the ticks that are multiples of this.
constexpr int32_t STEP_SearchTicks = 32;
// Within this of a point (raw 24.8 units on each axis: 32 px) a unit is
// there.
constexpr int64_t STEP_Near = 8192;

// The kind of the order the unit holds; ORDER_None for an empty slot or a
// unit that takes no orders.
int32_t OrderKind(behaviour_unit &unit);

// Puts a new order into the unit's slot (nothing for a unit that takes no
// orders, or without memory).
template <typename T, typename... Args> void Give(behaviour_unit &unit, Args &&...args) {
  if (order_slot *slot = unit.OrderSlot()) slot->SetOrder(MakeNothrow<T>(std::forward<Args>(args)...));
}

// The orders the behaviours give: standing idle; walking to the object's
// centre after it; firing at it with the weapon (ATTACK_Primary or
// ATTACK_Second); the same unless the unit fires already; walking to a
// point.
void Idle(behaviour_unit &unit);
void Approach(behaviour_unit &unit, const world_object &target);
void Fire(behaviour_unit &unit, const world_object &target, int32_t weapon);
void FireUnlessFiring(behaviour_unit &unit, const world_object &target, int32_t weapon);
void MoveTo(behaviour_unit &unit, point2d point);

// A raw value computed in 64 bits, clamped into 32.
int32_t ClampRaw(int64_t raw);

// The unit the behaviour runs for as a unit object; null when it is none.
unit_object *UnitOf(behaviour_unit &unit);
// The object with the id in the unit's world; null for none.
world_object *ObjectOf(behaviour_unit &unit, int32_t id);
// The unit's weapon type: its WeaponType (ATTACK_Primary) or the second
// weapon of its type (ATTACK_Second); null when the level has no such
// weapon.
weapon_type *WeaponOf(const unit_object &unit, int32_t weapon);
// Within the weapon's range of the unit.
bool InRange(const unit_object &unit, const weapon_type &weapon, const world_object &target);
// In range and in the unit's line of sight.
bool InReach(const unit_object &unit, const weapon_type &weapon, const world_object &target);

// Whether the target lies in the arc a unit fires in from a firing place:
// the direction toward it within 56 of the 256 steps either side of the
// unit's facing.
bool InFiringArc(const unit_object &unit, const world_object &target);

// Whether the unit searches for enemies this tick.
bool IsSearchStep(const unit_object &unit);
// The enemies in the field of view of the unit (self is its object) within
// its sight range, into the unit's reusable list (unit.SearchList()), in
// the order found: their number.
int SearchEnemies(behaviour_unit &unit, unit_object &self);

// The building or vehicle that a garrison or a passenger sits in, as the
// steps they share see it.
class seat_holder {
public:
  // The place of a seat index; null for an index outside the places.
  virtual const seat_record *SeatAt(int32_t index) const = 0;
  // A random firing place's index; -1 when there is none.
  virtual int32_t RandomFiringSeat() const = 0;
  // Whether a unit at the place looks for enemies.
  virtual bool SearchesFrom(const seat_record &seat) const = 0;
  // Whether the unit changes places at all.
  virtual bool ChangesSeats() const = 0;
  // Puts the unit at the place, facing out of it.
  virtual void TakeSeat(unit_object &self, const seat_record &seat) const = 0;

protected:
  ~seat_holder() = default;
};

// A unit changes its place inside on the ticks that are multiples of this.
constexpr int32_t STEP_SeatTicks = 128;

// The first enemy in view of a unit whose primary weapon fires straight
// (only such units look for enemies from inside); 0 for none.
int32_t SearchFromInside(behaviour_unit &unit, unit_object &self);
// One step of a garrison inside its building or a passenger riding,
// while target names no enemy: on a search step at a place it searches
// from, target becomes the first enemy found (true: the unit turns to
// firing); otherwise, on the ticks that are multiples of STEP_SeatTicks,
// seat becomes a random firing place and the unit takes it.
bool OccupySeat(behaviour_unit &unit, unit_object &self, const seat_holder &holder, int32_t &seat,
                int32_t &target);
// One step of firing from a place at the object target: fires unless firing
// while it is targetable, in reach, in the firing arc and the unit's side
// is still hostile toward it (a trigger may have turned it a friend), and
// answers true; false when the unit is to go back to its place.
bool FireFromSeat(behaviour_unit &unit, unit_object &self, int32_t target);

// Advances the first random position: true one time in four (the two low
// bits of the table's value are 0).
bool OneInFour();

} // namespace behaviour_steps
