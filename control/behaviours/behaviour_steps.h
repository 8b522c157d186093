#pragma once
// What the steps of the behaviour kinds share: the kind of the order their
// unit holds and giving it a new order.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "control/behaviours/behaviour_unit.h"
#include "control/orders/order_slot.h"

namespace behaviour_steps {

// The kind of the unit's order; ORDER_None for an empty slot or a unit
// that takes no orders.
inline int32_t OrderKind(behaviour_unit &unit) {
  order_slot *slot = unit.OrderSlot();
  return slot ? slot->CurrentKind() : ORDER_None;
}

// A new order of the kind into the unit's slot (which may refuse it).
template <typename T, typename... Args> void Give(behaviour_unit &unit, Args &&...args) {
  if (order_slot *slot = unit.OrderSlot())
    slot->SetOrder(std::unique_ptr<order>(new (std::nothrow) T(std::forward<Args>(args)...)));
}

// The order made and filled by the caller into the unit's slot.
inline void Give(behaviour_unit &unit, std::unique_ptr<order> made) {
  if (order_slot *slot = unit.OrderSlot()) slot->SetOrder(std::move(made));
}

} // namespace behaviour_steps
