#include "control/orders/order.h"

#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/effects/effect_record.h"

int ReadOrderVersion(file_stream &f, int32_t &version, std::initializer_list<int32_t> accepted) {
  if (!ReadI32(f, version)) return RES_Fail;
  for (int32_t v : accepted)
    if (version == v) return RES_Ok;
  LogPrint(LOG_Error, "order::Read : unsupported record version %d", version);
  return RES_Version;
}

bool WriteOrderWords(file_stream &f, std::initializer_list<int32_t> words) {
  return WriteI32s(f, words);
}

bool ReadOrderWords(file_stream &f, std::initializer_list<int32_t *> words) {
  for (int32_t *w : words)
    if (!ReadI32(f, *w)) return false;
  return true;
}

bool order::Execute(unit_object &) {
  return false;
}

int order::Write(file_stream &f) const {
  return WriteI32s(f, {1, Priority}) ? RES_Ok : RES_Fail;
}

int order::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadOrderVersion(f, version, {1})) return r;
  return ReadI32(f, Priority) ? RES_Ok : RES_Fail;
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
