#include "control/units/unit_mind.h"

#include <new>

#include "control/orders/movement_orders.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/effects/effect_record.h"
#include "world/combat/combat_rules.h"
#include "world/units/unit_object.h"

unit_mind::unit_mind(std::unique_ptr<unit_behaviours> behaviours) : Behaviours(std::move(behaviours)) {}

std::unique_ptr<unit_control> unit_mind::Clone() const {
  std::unique_ptr<unit_mind> copy(new (std::nothrow) unit_mind);
  if (!copy) return nullptr;
  copy->Orders.Assign(Orders);
  if (Behaviours) {
    copy->Behaviours = Behaviours->Clone();
    if (!copy->Behaviours) return nullptr;
  }
  copy->WaitCount = WaitCount;
  return copy;
}

int unit_mind::Write(file_stream &f) const {
  if (Orders.Write(f) != RES_Ok) return RES_Fail;
  if (Behaviours) return Behaviours->Write(f);
  return WriteI32s(f, {1, 0, WaitCount}) ? RES_Ok : RES_Fail;
}

int unit_mind::Read(file_stream &f) {
  if (int r = Orders.Read(f)) return r;
  if (Behaviours) return Behaviours->Read(f);
  int32_t version, count;
  if (!ReadI32(f, version)) return RES_Fail;
  if (version != 1) {
    LogPrint(LOG_Error, "unit_mind::Read : unsupported behaviour list version %d", version);
    return RES_Version;
  }
  if (!ReadI32(f, count)) return RES_Fail;
  if (count != 0) {
    LogPrint(LOG_Error, "unit_mind::Read : %d behaviours for a unit that has none", count);
    return RES_Fail;
  }
  return ReadI32(f, WaitCount) ? RES_Ok : RES_Fail;
}

void unit_mind::Start(unit_object &unit) {
  if (Behaviours) Behaviours->Start(unit);
}

void unit_mind::UpdateOrders(unit_object &unit) {
  Orders.Update(unit);
}

void unit_mind::UpdateBehaviours(unit_object &unit) {
  if (Behaviours) Behaviours->Update(unit);
}

bool unit_mind::Idle() const {
  const int32_t kind = Orders.CurrentKind();
  return kind == ORDER_None || kind == ORDER_Idle;
}

void unit_mind::Chase(const world_object &attacker) {
  Behaviours->Chase(attacker.ID);
  point2d centre(attacker.X + (attacker.SizeX >> 1), attacker.Y + (attacker.SizeY >> 1));
  Orders.SetOrder(std::unique_ptr<order>(new (std::nothrow) order_move_to_object(centre, attacker.ID)));
}

void unit_mind::Attacked(unit_object &unit, unit_object &attacker) {
  if (!Behaviours) return;
  switch (Behaviours->RunningKind()) {
  case BEHAVIOUR_Guard:
    // A guard busy with an order does not look round.
    if (!Idle()) return;
    unit.Facing = DirectionTo(unit, attacker);
    unit.AlertAllies(&attacker);
    break;
  case BEHAVIOUR_Roam:
  case BEHAVIOUR_Sentry:
    if (Behaviours->RunningState() == BEHAVIOUR_Watching) Chase(attacker);
    unit.AlertAllies(&attacker);
    break;
  default:
    break;
  }
}

void unit_mind::AllyAttacked(unit_object &unit, unit_object &ally, world_object *attacker) {
  if (!Behaviours || Behaviours->RunningState() != BEHAVIOUR_Watching) return;
  switch (Behaviours->RunningKind()) {
  case BEHAVIOUR_Guard:
    if (Idle()) unit.Facing = ally.Facing;
    break;
  case BEHAVIOUR_Roam:
  case BEHAVIOUR_Sentry:
    if (attacker) Chase(*attacker);
    break;
  default:
    break;
  }
}

std::unique_ptr<unit_control> unit_minds::Make() {
  std::unique_ptr<unit_behaviours> behaviours;
  if (Behaviours) {
    behaviours = Behaviours->Make();
    if (!behaviours) return nullptr;
  }
  return std::unique_ptr<unit_control>(new (std::nothrow) unit_mind(std::move(behaviours)));
}

unit_mind *MindOf(unit_object &unit) {
  return dynamic_cast<unit_mind *>(unit.Control.get());
}
