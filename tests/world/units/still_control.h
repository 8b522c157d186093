#pragma once
// A control part for the world's own tests, which link no unit control: it
// gives a unit no orders and no behaviours, and its part of the unit record
// is empty. The world's units then do only what the world itself does.
#include <memory>

#include "engine/result.h"
#include "world/units/unit_control.h"

namespace world_testing {

struct still_control : unit_control {
  std::unique_ptr<unit_control> Clone() const override { return std::make_unique<still_control>(); }
  int Write(file_stream &) const override { return RES_Ok; }
  int Read(file_stream &) override { return RES_Ok; }
  void Start(unit_object &) override {}
  void UpdateOrders(unit_object &) override {}
  void UpdateBehaviours(unit_object &) override {}
  void Attacked(unit_object &, unit_object &) override {}
  void AllyAttacked(unit_object &, unit_object &, world_object *) override {}
  int32_t OrderKind() const override { return 0; }
};

struct still_control_maker : unit_control_maker {
  std::unique_ptr<unit_control> Make() override { return std::make_unique<still_control>(); }
};

} // namespace world_testing
