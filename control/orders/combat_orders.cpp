#include "control/orders/combat_orders.h"

#include <algorithm>

#include "engine/counters.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "world/combat/combat_rules.h"
#include "world/objects/object_table.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

// Each order's fields after its base's record, in record order.
template <typename O> auto AttackFields(O &o) {
  return record_fields(o.State, o.TargetID, o.TargetSide, o.Weapon);
}

template <typename O> auto Attack2Fields(O &o) {
  return record_fields(o.TargetID, o.TargetSide);
}

template <typename O> auto WaitFields(O &o) {
  return record_fields(o.State, o.Ticks);
}

template <typename O> auto DieFields(O &o) {
  return record_fields(o.State);
}

template <typename O> auto TreatFields(O &o) {
  return record_fields(o.TargetID, o.Side);
}

template <typename O> auto SpyGlassFields(O &o) {
  return record_fields(o.Point, o.Look);
}

template <typename O> auto LayMineFields(O &o) {
  return record_fields(o.State, o.Point, o.Delay);
}

template <typename O> auto ClearMineFields(O &o) {
  return record_fields(o.State, o.MineID, o.Delay);
}

} // namespace

int order_attack::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, AttackFields(*this));
}

int order_attack::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, AttackFields(*this));
}

int order_attack2::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, Attack2Fields(*this));
}

int order_attack2::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, Attack2Fields(*this));
}

int order_wait::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, WaitFields(*this));
}

int order_wait::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, WaitFields(*this));
}

int order_die::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, DieFields(*this));
}

int order_die::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, DieFields(*this));
}

int order_idle::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, record_fields<>());
}

int order_idle::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, record_fields<>());
}

int order_treat::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, TreatFields(*this));
}

int order_treat::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, TreatFields(*this));
}

int order_spy_glass::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, SpyGlassFields(*this));
}

int order_spy_glass::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, SpyGlassFields(*this));
}

int order_lay_mine::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, LayMineFields(*this));
}

int order_lay_mine::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, LayMineFields(*this));
}

int order_clear_mine::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, ClearMineFields(*this));
}

int order_clear_mine::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, ClearMineFields(*this));
}

namespace {

world *WorldOf(unit_object &unit) {
  return unit.Host();
}

// Null for a unit in no world as well as for an unknown id, so callers need only one test.
world_object *Find(unit_object &unit, int32_t id) {
  world *host = WorldOf(unit);
  return host ? host->Objects.GetObject(id) : nullptr;
}

weapon_type *WeaponOf(unit_object &unit, int32_t typeId) {
  world *host = WorldOf(unit);
  return host ? As<weapon_type>(host->FindType(typeId)) : nullptr;
}

// Range is in whole pixels and distances in 1/256 pixel: a Range of 100 reaches raw 25600, that
// distance included. The product is taken in 64 bits so that a large Range can't overflow.
bool InRange(const weapon_type &weapon, const unit_object &unit, const world_object &target) {
  return int64_t(weapon.Range) * 256 >= ObjectDistance(unit, target).Raw;
}

// Callers pass the standing code; Posture swaps it for the lying one when the unit lies.
void Start(unit_object &unit, int32_t standingCode, int32_t targetId = 0) {
  unit.Action.SetAction(unit, unit_action(Posture(standingCode, unit.Lying != 0), targetId), true);
}

void SetPending(unit_object &unit, int32_t standingCode, int32_t targetId = 0) {
  unit.Action.SetAction(unit, unit_action(Posture(standingCode, unit.Lying != 0), targetId), false);
}

bool IsMining(int32_t code) {
  return code == UA_Mine || code == UA_MineLying;
}

// Shared by treating and repairing, which differ only by their action.
bool Tend(unit_object &unit, int32_t targetId, int32_t side, int32_t standingCode) {
  unit_object *target = As<unit_object>(Find(unit, targetId));
  if (!target || IsDead(target) || !IsShown(target) || target->Side != side ||
      target->Health >= target->UnitType()->MaxHealth)
    return true;
  unit.Facing = DirectionTo(unit, *target);
  SetPending(unit, standingCode, targetId);
  return false;
}

// The first half of mining, facing the mine's place: without ammunition
// the order is finished (true); else the mining action waits and the delay
// starts.
template <typename Order> bool StartMining(Order &order, unit_object &unit, uint8_t facing) {
  unit.Facing = facing;
  if (unit.Ammo < 1) return true;
  SetPending(unit, UA_Mine);
  order.Delay = unit.UnitType()->Params[PARAM_MineDelay];
  order.State = MINING_Delay;
  return false;
}

// The second half of mining: the delay counts down while the mining
// action runs (or waits); an interrupted one starts over.
template <typename Order> bool MiningDelay(Order &order, unit_object &unit) {
  order.Delay = HeldDecrement(order.Delay);
  if (order.Delay > 0) {
    if (!IsMining(unit.Action.Current.Code) && !IsMining(unit.Action.Pending.Code))
      order.State = MINING_Start;
    return false;
  }
  return true;
}

} // namespace

bool order_attack::Execute(unit_object &unit) {
  world_object *target = Find(unit, TargetID);
  if (IsDead(target)) return true;
  const int32_t weaponId =
      Weapon == ATTACK_Primary ? unit.WeaponType : unit.UnitType()->Params[PARAM_SecondWeapon];
  const weapon_type *weapon = WeaponOf(unit, weaponId);
  if (!weapon || !InRange(*weapon, unit, *target) || unit.Ammo <= 0) return true;
  if (State == AIM_First) {
    unit.Cooldown = weapon->ShotDelay;
    State = AIM_Firing;
  }
  if (unit.Cooldown > 0) --unit.Cooldown;
  const uint8_t d = DirectionTo(unit, *target);
  const int32_t action = Weapon == ATTACK_Primary ? UA_Fire : UA_Second;
  uint8_t *turret = unit.TurretAim();
  if (turret && ClassByte(unit.Type->Flags) == CLASSBYTE_Turret) {
    const uint8_t aim = uint8_t(d - unit.Facing);
    const uint8_t error = uint8_t(aim - *turret);
    if (error >= 128 && error <= 252)
      *turret = uint8_t(*turret - 3);
    else if (error >= 253 || (error >= 1 && error <= 3))
      *turret = aim;
    else if (error >= 4)
      *turret = uint8_t(*turret + 3);
    else if (unit.Cooldown == 0)
      unit.Action.SetAction(unit, unit_action(UA_Fire, TargetID), true);
    return false;
  }
  if (!(unit.Flags & OF_Hidden)) unit.Facing = d;
  if (unit.Cooldown == 0) Start(unit, action, TargetID);
  return false;
}

bool order_attack2::Execute(unit_object &unit) {
  world_object *target = Find(unit, TargetID);
  if (IsDead(target) || !IsShown(target)) return true;
  const weapon_type *weapon = WeaponOf(unit, unit.UnitType()->Params[PARAM_SecondWeapon]);
  if (!weapon || !InRange(*weapon, unit, *target)) return true;
  unit.Facing = DirectionTo(unit, *target);
  if (unit.SecondCooldown == 0) Start(unit, UA_Second, TargetID);
  return false;
}

bool order_wait::Execute(unit_object &unit) {
  if (State == WAIT_First) {
    State = WAIT_Waiting;
    return false;
  }
  if (State != WAIT_Waiting) return false;
  if (unit.Action.Current.Code != UA_Stand) unit.Action.SetAction(unit, unit_action(UA_Stand), true);
  Ticks = HeldDecrement(Ticks);
  return Ticks <= 0;
}

bool order_die::Execute(unit_object &unit) {
  if (State != DIE_Dying) return false;
  const int32_t code = unit.Action.Current.Code;
  if (code == UA_DieStanding || code == UA_DieLying)
    State = unit.Action.Progress == ANIM_Cycle ? DIE_DoneAtCycleEnd : DIE_Done;
  else
    Start(unit, UA_DieStanding);
  return false;
}

bool order_idle::Execute(unit_object &unit) {
  action_state &action = unit.Action;
  const int32_t code = action.Current.Code;
  if (code != UA_Stand && code != UA_Lie && code != UA_LieDown && code != UA_GetUp) Start(unit, UA_Stand);
  // Now and then an idle soldier shifts between standing and lying.
  auto fidget = [&](int32_t animation) {
    if (unit.TickCount % 128 == 0 && (GetRandom().Raw & 3) == 0) {
      action.SetAction(unit, unit_action(animation), false);
      if (!(unit.Flags & OF_Hidden)) unit.PlaySound(SOUND_CategoryGeneral);
    }
  };
  if (action.Current.Code == UA_Stand) {
    fidget(UA_LieDown);
    if (unit.Lying == 1) action.SetAction(unit, unit_action(UA_Lie), false);
  } else if (action.Current.Code == UA_Lie) {
    fidget(UA_GetUp);
    if (unit.Lying == 0) action.SetAction(unit, unit_action(UA_Stand), false);
  }
  return false;
}

bool order_treat::Execute(unit_object &unit) {
  return Tend(unit, TargetID, Side, UA_Treat);
}

bool order_repair::Execute(unit_object &unit) {
  return Tend(unit, TargetID, Side, UA_Repair);
}

bool order_spy_glass::Execute(unit_object &unit) {
  unit.Facing = DirectionToPoint(unit, Point.x, Point.y);
  if (Look == 1) SetPending(unit, UA_Binoculars);
  return false;
}

bool order_lay_mine::Execute(unit_object &unit) {
  if (State == MINING_Start) return StartMining(*this, unit, DirectionToPoint(unit, Point.x, Point.y));
  if (State != MINING_Delay || !MiningDelay(*this, unit)) return false;
  world *host = WorldOf(unit);
  object_type *mine = host ? host->FindType(unit.UnitType()->Params[PARAM_MineType]) : nullptr;
  // A type that names no mine lays none.
  if (!mine) return true;
  if (world_object *laid = host->SpawnObject(*mine, Point.x, Point.y, unit.Z)) laid->Side = unit.Side;
  SetPending(unit, UA_Stand);
  unit.Ammo = int32_t(std::max<int64_t>(0, int64_t(unit.Ammo) - 4));
  return true;
}

bool order_clear_mine::Execute(unit_object &unit) {
  world_object *mine = Find(unit, MineID);
  if (!mine) return true;
  if (State == MINING_Start) return StartMining(*this, unit, DirectionTo(unit, *mine));
  if (State != MINING_Delay || !MiningDelay(*this, unit)) return false;
  WorldOf(unit)->RemoveObject(*mine);
  SetPending(unit, UA_Stand);
  return true;
}
