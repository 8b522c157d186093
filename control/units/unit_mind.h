#pragma once
// Unit control's part of every unit: its order slot and its behaviour list,
// and the unit as its behaviours and their rules see it. The unit's tick
// runs the orders, then the behaviours; a hit by an infantry unit and an
// ally's alarm are answered by what the running behaviour is: an idle
// guard turns toward the attacker and alerts its allies (an alarm only
// turns a watching one the way the ally faces), a watching roamer or
// sentry chases the attacker.
//
// Record: the order slot's record, then the behaviour list's.
#include <memory>

#include "control/behaviours/behaviour_list.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/orders/order_slot.h"
#include "world/units/unit_control.h"

class unit_mind : public unit_control, public behaviour_unit {
public:
  explicit unit_mind(mission_front *front = nullptr) : Mission(front) {}

  std::unique_ptr<unit_control> Clone() const override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  // The first behaviour: a command indicator hides, a shuttle vehicle
  // shuttles, every other unit stands sentry.
  void Start(unit_object &unit) override;
  void UpdateOrders(unit_object &unit) override;
  void UpdateBehaviours(unit_object &unit) override;
  void Attacked(unit_object &unit, unit_object &attacker) override;
  void AllyAttacked(unit_object &unit, unit_object &ally, world_object *attacker) override;
  int32_t OrderKind() const override { return Orders.CurrentKind(); }
  bool Dying() const override { return Orders.CurrentKind() == ORDER_Die; }
  bool Idling() const override { return Orders.CurrentKind() == ORDER_Idle; }
  void SetIdle(unit_object &unit) override;
  // The Seat of a running passenger behaviour in that vehicle.
  int32_t SeatAboard(int32_t vehicleId) const override;

  // The unit as its behaviours see it (the one this part last served).
  world_object &Object() override;
  world *World() override;
  bool IsDead() const override;
  behaviour_list &Behaviours() override { return List; }
  order_slot *OrderSlot() override { return &Orders; }
  behaviour_unit *FindUnit(int32_t id) override;
  mission_front *Front() override { return Mission; }
  object_array<world_object> &SearchList() override { return Found; }

  order_slot Orders;
  behaviour_list List;

private:
  // Whether the unit is free to react: no order, or only idling.
  bool Idle() const;
  // The running roamer or sentry chases the attacker with a move toward
  // it.
  void Chase(behaviour &running, const world_object &attacker);

  unit_object *Owner = nullptr;
  mission_front *Mission;
  // What the last enemy search found; not copied, not saved.
  object_array<world_object> Found;
};

// Makes the control part of the units of a world.
class unit_minds : public unit_control_maker {
public:
  // The mission's front-end, when there is one, is given to every unit.
  explicit unit_minds(mission_front *front = nullptr) : Mission(front) {}
  std::unique_ptr<unit_control> Make() override;

private:
  mission_front *Mission;
};

// The control part of a unit as unit control's (null for none).
unit_mind *MindOf(unit_object &unit);
