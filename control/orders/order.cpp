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

using order_table =
    kind_table<order, made_as<ORDER_Move, order_move>, made_as<ORDER_MoveToObject, order_move_to_object>,
               made_as<ORDER_Attack, order_attack>, made_as<ORDER_Wait, order_wait>,
               made_as<ORDER_Die, order_die>, made_as<ORDER_Idle, order_idle>,
               made_as<ORDER_HoldPoint, order_hold_point>, made_as<ORDER_TrackObject, order_track_object>,
               made_as<ORDER_Treat, order_treat>, made_as<ORDER_Repair, order_repair>,
               made_as<ORDER_SpyGlass, order_spy_glass>, made_as<ORDER_LayMine, order_lay_mine>,
               made_as<ORDER_ClearMine, order_clear_mine>, made_as<ORDER_Attack2, order_attack2>,
               made_as<ORDER_Drive, order_drive>>;

std::unique_ptr<order> CreateOrder(int32_t kind) {
  return order_table::Make(kind);
}
