#include "control/units/unit_mind.h"

#include <new>

#include "control/behaviours/behaviour_steps.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/result.h"
#include "world/combat/combat_rules.h"
#include "world/units/unit_object.h"
#include "world/world.h"

std::unique_ptr<unit_control> unit_mind::Clone() const {
  std::unique_ptr<unit_mind> copy(new (std::nothrow) unit_mind(Mission));
  if (!copy) return nullptr;
  copy->Orders.Assign(Orders);
  copy->List = List;
  copy->List.WaitCount = List.WaitCount;
  return copy;
}

int unit_mind::Write(file_stream &f) const {
  // The order slot goes before the list, and Read relies on the same sequence.
  if (Orders.Write(f) != RES_Ok) return RES_Fail;
  return List.Write(f);
}

int unit_mind::Read(file_stream &f) {
  if (int r = Orders.Read(f)) return r;
  return List.Read(f);
}

void unit_mind::Start(unit_object &unit) {
  Owner = &unit;
  const uint32_t flags = unit.Type->Flags;
  const int32_t first = Class(flags) == CLASS_Indicator         ? BEHAVIOUR_Hide
                        : ClassByte(flags) == CLASSBYTE_Shuttle ? BEHAVIOUR_Shuttle
                                                                : BEHAVIOUR_Sentry;
  List.Append(CreateBehaviour(first));
}

void unit_mind::UpdateOrders(unit_object &unit) {
  Owner = &unit;
  Orders.Update(unit);
}

void unit_mind::UpdateBehaviours(unit_object &unit) {
  Owner = &unit;
  List.Update(*this);
}

world_object &unit_mind::Object() {
  // Owner must be set by now; World and FindUnit accept a null one, this does not.
  return *Owner;
}

world *unit_mind::World() {
  return Owner ? Owner->Host() : nullptr;
}

bool unit_mind::IsDead() const {
  return ::IsDead(Owner);
}

behaviour_unit *unit_mind::FindUnit(int32_t id) {
  if (id == 0) return this;
  world *host = Owner ? Owner->Host() : nullptr;
  unit_object *unit = host ? As<unit_object>(host->Objects.GetObject(id)) : nullptr;
  unit_mind *mind = unit ? MindOf(*unit) : nullptr;
  if (mind) mind->Owner = unit;
  return mind;
}

bool unit_mind::Idle() const {
  const int32_t kind = Orders.CurrentKind();
  return kind == ORDER_None || kind == ORDER_Idle;
}

void unit_mind::Chase(behaviour &running, const world_object &attacker) {
  if (auto *roam = dynamic_cast<behaviour_roam *>(&running)) roam->Target = attacker.ID;
  if (auto *sentry = dynamic_cast<behaviour_sentry *>(&running)) sentry->Target = attacker.ID;
  // Leaving the watching state keeps later hits and alarms from starting the chase anew.
  running.State = FIGHT_Chasing;
  behaviour_steps::Approach(*this, attacker);
}

void unit_mind::Attacked(unit_object &unit, unit_object &attacker) {
  Owner = &unit;
  behaviour *running = List.Running();
  if (!running) return;
  switch (running->GetKind()) {
  // A busy guard returns before both steps, so it sends no alarm either.
  case BEHAVIOUR_Guard:
    // A guard busy with an order does not look round.
    if (!Idle()) return;
    unit.Facing = DirectionTo(unit, attacker);
    unit.AlertAllies(&attacker);
    break;
  case BEHAVIOUR_Roam:
  case BEHAVIOUR_Sentry:
    // A watching one starts the chase; the alarm goes out in any state.
    if (running->State == FIGHT_Watching) Chase(*running, attacker);
    unit.AlertAllies(&attacker);
    break;
  default:
    break;
  }
}

void unit_mind::AllyAttacked(unit_object &unit, unit_object &ally, world_object *attacker) {
  Owner = &unit;
  behaviour *running = List.Running();
  // A guard, a roamer and a sentry all watch in their state 1.
  static_assert(int32_t(GUARD_Watching) == int32_t(FIGHT_Watching));
  // The state is tested before the kind is known, which works only while the watching states share
  // one value.
  if (!running || running->State != FIGHT_Watching) return;
  switch (running->GetKind()) {
  case BEHAVIOUR_Guard:
    if (Idle()) unit.Facing = ally.Facing;
    break;
  case BEHAVIOUR_Roam:
  case BEHAVIOUR_Sentry:
    // An alarm may come without an attacker; a guard needs only the ally's facing, a chase needs a
    // target.
    if (attacker) Chase(*running, *attacker);
    break;
  default:
    break;
  }
}

void unit_mind::SetIdle(unit_object &unit) {
  Owner = &unit;
  Orders.SetOrder(MakeNothrow<order_idle>());
}

int32_t unit_mind::SeatAboard(int32_t vehicleId) const {
  const auto *passenger = dynamic_cast<const behaviour_passenger *>(List.Running());
  // Vehicle ID 0 never matches, so a passenger without a vehicle has no seat.
  return passenger && vehicleId != 0 && passenger->Vehicle == vehicleId ? passenger->Seat : UNIT_NoSeat;
}

std::unique_ptr<unit_control> unit_minds::Make() {
  return MakeNothrow<unit_mind>(Mission);
}

unit_mind *MindOf(unit_object &unit) {
  return dynamic_cast<unit_mind *>(unit.Control.get());
}
