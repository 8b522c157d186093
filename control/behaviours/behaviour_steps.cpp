#include "control/behaviours/behaviour_steps.h"

#include <algorithm>
#include <climits>

#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/random_table.h"
#include "world/buildings/seat_record.h"
#include "world/combat/combat_rules.h"
#include "world/objects/object_table.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace behaviour_steps {

int32_t OrderKind(behaviour_unit &unit) {
  order_slot *slot = unit.OrderSlot();
  return slot ? slot->CurrentKind() : ORDER_None;
}

void Idle(behaviour_unit &unit) {
  Give<order_idle>(unit);
}

void Approach(behaviour_unit &unit, const world_object &target) {
  // Position plus half the size: X 100 and SizeX 40 give 120.
  const point2d centre(target.X + (target.SizeX >> 1), target.Y + (target.SizeY >> 1));
  Give<order_move_to_object>(unit, centre, target.ID);
}

void Fire(behaviour_unit &unit, const world_object &target, int32_t weapon) {
  order_slot *slot = unit.OrderSlot();
  if (!slot) return;
  std::unique_ptr<order_attack> fire(new (std::nothrow) order_attack);
  if (!fire) return;
  fire->State = AIM_First;
  fire->TargetID = target.ID;
  fire->TargetSide = target.Side;
  fire->Weapon = weapon;
  slot->SetOrder(std::move(fire));
}

// Only the kind of the held order is compared: an attack already under way is kept, even if it has
// another target or weapon. Giving the order anew each step would keep replacing the one in
// progress.
void FireUnlessFiring(behaviour_unit &unit, const world_object &target, int32_t weapon) {
  if (OrderKind(unit) != ORDER_Attack) Fire(unit, target, weapon);
}

void MoveTo(behaviour_unit &unit, point2d point) {
  Give<order_move>(unit, point);
}

int32_t ClampRaw(int64_t raw) {
  return int32_t(std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX));
}

unit_object *UnitOf(behaviour_unit &unit) {
  return As<unit_object>(&unit.Object());
}

world_object *ObjectOf(behaviour_unit &unit, int32_t id) {
  world *host = unit.World();
  return host ? host->Objects.GetObject(id) : nullptr;
}

weapon_type *WeaponOf(const unit_object &unit, int32_t weapon) {
  world *host = unit.Host();
  if (!host) return nullptr;
  const int32_t id = weapon == ATTACK_Second ? unit.UnitType()->Params[PARAM_SecondWeapon] : unit.WeaponType;
  return As<weapon_type>(host->FindType(id));
}

bool InRange(const unit_object &unit, const weapon_type &weapon, const world_object &target) {
  // Range is in whole pixels and the distance in raw 24.8, so 200 becomes 51200; widening first
  // keeps the product from overflowing.
  return ObjectDistance(unit, target).Raw <= int64_t(weapon.Range) * 256;
}

bool InReach(const unit_object &unit, const weapon_type &weapon, const world_object &target) {
  return InRange(unit, weapon, target) && HasLineOfSight(unit, target);
}

bool InFiringArc(const unit_object &unit, const world_object &target) {
  constexpr uint8_t BEHAVIOUR_HalfArc = 56;
  // The byte wraps around the circle: facing 250 and direction 10 give 16, inside the arc.
  // Differences of 56 and 200 are the last ones accepted on either side.
  const uint8_t d = uint8_t(DirectionTo(unit, target) - unit.Facing);
  return d <= BEHAVIOUR_HalfArc || d >= uint8_t(256 - BEHAVIOUR_HalfArc);
}

int32_t SearchFromInside(behaviour_unit &unit, unit_object &self) {
  const weapon_type *weapon = WeaponOf(self, ATTACK_Primary);
  if (!weapon || weapon->Mode != 0 || SearchEnemies(unit, self) == 0) return 0;
  return unit.SearchList()[0]->ID;
}

bool OccupySeat(behaviour_unit &unit, unit_object &self, const seat_holder &holder, int32_t &seat,
                int32_t &target) {
  const seat_record *place = holder.SeatAt(seat);
  if (place && IsSearchStep(self) && holder.SearchesFrom(*place)) {
    target = SearchFromInside(unit, self);
    if (target != 0) return true;
  }
  if (target != 0 || self.TickCount % STEP_SeatTicks != 0 || !holder.ChangesSeats()) return false;
  seat = holder.RandomFiringSeat();
  if (const seat_record *next = holder.SeatAt(seat)) holder.TakeSeat(self, *next);
  return false;
}

bool FireFromSeat(behaviour_unit &unit, unit_object &self, int32_t target) {
  world_object *enemy = ObjectOf(unit, target);
  const weapon_type *weapon = WeaponOf(self, ATTACK_Primary);
  if (!IsTargetable(enemy) || !weapon || !IsHostile(self.Side, *enemy) || !InReach(self, *weapon, *enemy) ||
      !InFiringArc(self, *enemy))
    return false;
  FireUnlessFiring(unit, *enemy, ATTACK_Primary);
  return true;
}

bool IsSearchStep(const unit_object &unit) {
  return unit.TickCount % STEP_SearchTicks == 0;
}

int SearchEnemies(behaviour_unit &unit, unit_object &self) {
  object_array<world_object> &found = unit.SearchList();
  // The list belongs to the unit and is reused, so results last only until its next search.
  found.Clear();
  return self.FindEnemiesInView(found, fixed::FromRaw(self.SightRange));
}

bool OneInFour() {
  return (GetRandom().Raw & 3) == 0;
}

} // namespace behaviour_steps
