#include "control/orders/order.h"

#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

bool order::Execute(unit_object &) {
  return false;
}

int order::Write(file_stream &f) const {
  return WriteFields(f, 1, record_fields(Priority)) ? RES_Ok : RES_Fail;
}

int order::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadOrderVersion(f, version, {1})) return r;
  return ReadFields(f, record_fields(Priority)) ? RES_Ok : RES_Fail;
}

namespace {

template <typename T> std::unique_ptr<order> Make() {
  return std::unique_ptr<order>(new (std::nothrow) T);
}

} // namespace

std::unique_ptr<order> CreateOrder(int32_t kind) {
  switch (kind) {
  case ORDER_Move:
    return Make<order_move>();
  case ORDER_MoveToObject:
    return Make<order_move_to_object>();
  case ORDER_Attack:
    return Make<order_attack>();
  case ORDER_Wait:
    return Make<order_wait>();
  case ORDER_Die:
    return Make<order_die>();
  case ORDER_Idle:
    return Make<order_idle>();
  case ORDER_HoldPoint:
    return Make<order_hold_point>();
  case ORDER_TrackObject:
    return Make<order_track_object>();
  case ORDER_Treat:
    return Make<order_treat>();
  case ORDER_Repair:
    return Make<order_repair>();
  case ORDER_SpyGlass:
    return Make<order_spy_glass>();
  case ORDER_LayMine:
    return Make<order_lay_mine>();
  case ORDER_ClearMine:
    return Make<order_clear_mine>();
  case ORDER_Attack2:
    return Make<order_attack2>();
  case ORDER_Drive:
    return Make<order_drive>();
  default:
    return nullptr;
  }
}
