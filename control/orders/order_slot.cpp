#include "control/orders/order_slot.h"

#include <algorithm>

#include "control/orders/combat_orders.h"
#include "world/units/unit_object.h"
#include "world/world.h"

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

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
  // The order is built apart and moved into the slot last, so every early return leaves the slot
  // as empty as the reset above made it.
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

void order_slot::Update(unit_object &unit) {
  int32_t kind = CurrentKind();
  const unit_type &type = *unit.UnitType();
  if (unit.TickCount % 32 == 0 && unit.Action.Current.Code == UA_Stand)
    unit.Health = int32_t(std::min<int64_t>(int64_t(unit.Health) + unit.Regen / 10, type.MaxHealth));
  if (unit.Health <= 0 && kind != ORDER_Die) {
    SetOrder(MakeNothrow<order_die>());
    unit.PlaySound(SOUND_CategoryDeath);
    DropItems(unit);
    kind = ORDER_Die;
  }
  if (type.Capabilities & CAP_Lie) {
    if (kind == ORDER_Die || unit.Health >= (type.MaxHealth >> 2)) {
      unit.Abilities |= CAP_Lie;
    } else {
      if (!unit.Lying) {
        unit.Lying = 1;
        SetOrder(MakeNothrow<order_idle>());
      }
      unit.Abilities &= ~CAP_Lie;
    }
  }
  if (Order && Order->Execute(unit)) Order.reset();
}

void order_slot::DropItems(unit_object &unit) {
  if (unit.Flags & OF_Hidden) return;
  world *host = unit.Host();
  if (!host) return;
  for (std::size_t i = 0; i < unit.Items.Size();) {
    const object_type *type = host->FindType(unit.Items[i].TypeID);
    // After a successful drop the index stays, because the next item is expected to have moved
    // into this place.
    if (type && Class(type->Flags) == CLASS_Item && unit.DropItem(int(i))) continue;
    ++i;
  }
}
