#pragma once
// The one order of a unit. A new order takes the slot unless the order held
// has a higher priority; orders of equal priority replace each other, and
// nothing replaces dying.
//
// Record (little-endian 32-bit words): i32 version 2, i32 kind (0 for no
// order), then the order's record when the kind is not 0. Version 1 is
// also read: i32 kind, the order's record, then one more word, ignored.
#include <cstdint>
#include <memory>

#include "control/orders/order.h"

class unit_object;

class order_slot {
public:
  order_slot() = default;
  order_slot(const order_slot &) = delete;
  order_slot &operator=(const order_slot &) = delete;

  // The held order, null when the slot is empty.
  order *Current() const { return Order.get(); }
  // The held order's kind, ORDER_None when the slot is empty.
  int32_t CurrentKind() const { return Order ? Order->GetKind() : ORDER_None; }

  // Takes the order unless it is null (the slot is unchanged) or the slot
  // holds an order of higher priority (the new one is dropped); false then.
  bool SetOrder(std::unique_ptr<order> next);
  // Drops the held order.
  void Clear() { Order.reset(); }
  // Drops the held order and holds a copy of the other slot's (none when
  // the other is empty or the copy cannot be made).
  void Assign(const order_slot &other);

  // Once per tick of the unit that holds the slot, in this order: every
  // 32nd tick a standing idle unit regenerates; a unit whose health is
  // gone gets the dying order, a death cry, and drops its items; a wounded
  // soldier of a type that may lie (below a quarter of its health) lies
  // down and may not stand up until healed; then the order's step, which
  // drops a finished order.
  void Update(unit_object &unit);
  // Puts the unit's items (of the item class) on the ground; a hidden unit
  // keeps them.
  static void DropItems(unit_object &unit);

  // RES_Ok, or RES_Fail at the first failing write.
  int Write(file_stream &f) const;
  // Drops the held order, then reads the record: RES_Ok; RES_Version for a slot
  // version it does not read; RES_Fail for a short record, a kind that is not
  // an order's, or an order record that fails (whatever the order's reader
  // answered). A failed read leaves the slot empty.
  int Read(file_stream &f);

private:
  std::unique_ptr<order> Order;
};
