#pragma once
// Unit control's part of every unit: its order slot and its behaviours.
// The unit's tick runs the orders, then the behaviours; a hit by an
// infantry unit and an ally's alarm are answered by what the running
// behaviour is: an idle guard turns toward the attacker and alerts its
// allies (an alarm only turns it the way the ally faces), a watching
// roamer or sentry chases the attacker.
//
// Record: the order slot's record, then the behaviour list's. Without
// behaviours (no maker of them was given) the list is written empty (u32
// version 1, count 0, the wait count) and only empty lists are read.
#include <memory>

#include "control/orders/order_slot.h"
#include "control/units/unit_behaviours.h"
#include "world/units/unit_control.h"

class unit_mind : public unit_control {
public:
  explicit unit_mind(std::unique_ptr<unit_behaviours> behaviours = nullptr);

  std::unique_ptr<unit_control> Clone() const override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  void Start(unit_object &unit) override;
  void UpdateOrders(unit_object &unit) override;
  void UpdateBehaviours(unit_object &unit) override;
  void Attacked(unit_object &unit, unit_object &attacker) override;
  void AllyAttacked(unit_object &unit, unit_object &ally, world_object *attacker) override;
  int32_t OrderKind() const override { return Orders.CurrentKind(); }

  order_slot Orders;
  // Null when the unit has no behaviours.
  std::unique_ptr<unit_behaviours> Behaviours;

private:
  // Whether the unit is free to react: no order, or only idling.
  bool Idle() const;
  // The running roamer or sentry chases the attacker with a move toward
  // it.
  void Chase(const world_object &attacker);

  // The empty list's wait count, kept for its record.
  int32_t WaitCount = 0;
};

// Makes the control part of the units of a world.
class unit_minds : public unit_control_maker {
public:
  // Without a maker of behaviours the units have none.
  explicit unit_minds(std::unique_ptr<unit_behaviours_maker> behaviours = nullptr)
      : Behaviours(std::move(behaviours)) {}
  std::unique_ptr<unit_control> Make() override;

private:
  std::unique_ptr<unit_behaviours_maker> Behaviours;
};

// The control part of a unit as unit control's (null for none).
unit_mind *MindOf(unit_object &unit);
