#include "control/orders/order_slot.h"

#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/effects/effect_record.h"

bool order_slot::SetOrder(std::unique_ptr<order> next) {
  if (!next) return false;
  if (Order && next->Priority < Order->Priority) return false;
  Order = std::move(next);
  return true;
}

void order_slot::Assign(const order_slot &other) {
  if (this == &other) return;
  Order = other.Order ? other.Order->Clone() : nullptr;
}

int order_slot::Write(file_stream &f) const {
  if (!WriteI32s(f, {2, CurrentKind()})) return RES_Fail;
  return Order ? Order->Write(f) : RES_Ok;
}

int order_slot::Read(file_stream &f) {
  Order.reset();
  int32_t version, kind;
  if (!ReadI32(f, version)) return RES_Fail;
  if (version != 1 && version != 2) {
    LogPrint(LOG_Error, "order_slot::Read : unsupported version %d", version);
    return RES_Version;
  }
  if (!ReadI32(f, kind)) return RES_Fail;
  std::unique_ptr<order> read;
  if (kind != ORDER_None) {
    read = CreateOrder(kind);
    if (!read) {
      LogPrint(LOG_Error, "order_slot::Read : no order of kind %d", kind);
      return RES_Fail;
    }
    if (int r = read->Read(f)) {
      LogPrint(LOG_Error, "order_slot::Read : the order of kind %d is unreadable (%d)", kind, r);
      return RES_Fail;
    }
  }
  int32_t ignored;
  if (version == 1 && !ReadI32(f, ignored)) return RES_Fail;
  Order = std::move(read);
  return RES_Ok;
}
