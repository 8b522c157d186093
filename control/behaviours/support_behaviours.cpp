// The steps of the behaviours that do the squad's support work: picking
// up an item, treating and repairing, laying and clearing mines. Each
// walks into reach with ordinary orders and hands the work itself to a
// work order.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/behaviour_steps.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "world/combat/combat_rules.h"
#include "world/objects/object_table.h"
#include "world/types/object_kinds.h"
#include "world/units/unit_object.h"
#include "world/weapons/ammo_type.h"
#include "world/world.h"

using namespace behaviour_steps;

namespace {

// An item is taken from this near (raw: 32 px).
constexpr int64_t SUPPORT_TakeReach = 8192;
// The mine search: active objects whose type's class byte is that of a
// projectile flying as a mine.
constexpr uint32_t MINE_QueryMask = TF_Active | TF_ClassMask | TF_SubclassMask;
constexpr uint32_t MINE_QueryFlags = TF_Active | (FLIGHT_Mine << 4) | CLASS_Projectile;

bool IsMine(const world_object &obj) {
  return obj.Type && (obj.Type->Flags & MINE_QueryMask) == MINE_QueryFlags;
}

// A reach of the unit type's in whole pixels, as raw units (64 bits: the
// value comes from a file).
int64_t Reach(behaviour_unit &unit, int param) {
  const unit_object *u = UnitOf(unit);
  return u ? int64_t(u->UnitType()->Params[param]) * 256 : 0;
}

// DistanceToPoint in raw units, to compare with reaches.
int64_t Distance(const world_object &obj, const point2d &p) {
  return DistanceToPoint(obj, p.x, p.y).Raw;
}

// An order made and filled here into the unit's slot.
void GiveMade(behaviour_unit &unit, std::unique_ptr<order> made) {
  if (order_slot *slot = unit.OrderSlot()) slot->SetOrder(std::move(made));
}

// The step of treating and repairing, with the work order of the kind.
template <typename Work, int32_t Kind>
bool TendStep(int32_t &state, int32_t target, behaviour &self, behaviour_unit &unit) {
  if (unit.IsDead() || !self.RunRules(unit)) return true;
  // An id whose object has gone may name a newer object in the same slot:
  // only a unit is a patient.
  unit_object *patient = As<unit_object>(ObjectOf(unit, target));
  if (!patient || IsDead(patient) || patient->Health >= patient->UnitType()->MaxHealth) return true;
  const int64_t reach = Reach(unit, PARAM_TreatReach);
  const bool inReach = int64_t(ObjectDistance(unit.Object(), *patient).Raw) <= reach;
  switch (state) {
  case SUPPORT_Approach:
    Approach(unit, *patient);
    state = SUPPORT_ClosingIn;
    break;
  case SUPPORT_ClosingIn:
    if (!inReach) {
      if (OrderKind(unit) != ORDER_MoveToObject) state = SUPPORT_Approach;
      break;
    }
    if (auto work = std::unique_ptr<Work>(new (std::nothrow) Work)) {
      work->TargetID = patient->ID;
      work->Side = patient->Side;
      GiveMade(unit, std::move(work));
    }
    state = SUPPORT_Working;
    break;
  default:
    // Working: a patient that moved off, or a work order that ended or
    // was replaced, starts the walk again.
    if (!inReach || OrderKind(unit) != Kind) state = SUPPORT_Approach;
    break;
  }
  return false;
}

} // namespace

bool behaviour_pick_up::Update(behaviour_unit &unit) {
  if (!RunRules(unit) || unit.IsDead()) return true;
  world_object *item = ObjectOf(unit, Target);
  if (!item || IsDead(item) || !item->Type || item->Type->GetKind() != KIND_Item) return true;
  if (State == SUPPORT_Approach) {
    Approach(unit, *item);
    State = SUPPORT_ClosingIn;
    return false;
  }
  if (int64_t(ObjectDistance(unit.Object(), *item).Raw) <= SUPPORT_TakeReach) {
    // Taken, or refused by a unit that carries all it can: done either way.
    if (unit_object *u = UnitOf(unit)) u->TakeItem(*item);
    Idle(unit);
    return true;
  }
  if (OrderKind(unit) != ORDER_MoveToObject) State = SUPPORT_Approach;
  return false;
}

bool behaviour_treat::Update(behaviour_unit &unit) {
  return TendStep<order_treat, ORDER_Treat>(State, Target, *this, unit);
}

bool behaviour_repair::Update(behaviour_unit &unit) {
  return TendStep<order_repair, ORDER_Repair>(State, Target, *this, unit);
}

bool behaviour_lay_mine::Update(behaviour_unit &unit) {
  if (!RunRules(unit) || unit.IsDead()) return true;
  const unit_object *u = UnitOf(unit);
  if (!u || u->Ammo == 0) return true;
  switch (State) {
  case SUPPORT_Approach:
    MoveTo(unit, Point);
    State = SUPPORT_ClosingIn;
    break;
  case SUPPORT_ClosingIn:
    if (Distance(unit.Object(), Point) > Reach(unit, PARAM_MineReach)) {
      // A move order replaced by another keeps the unit walking.
      if (OrderKind(unit) != ORDER_Move) State = SUPPORT_Approach;
      break;
    }
    Give<order_lay_mine>(unit, Point);
    State = SUPPORT_Working;
    break;
  default:
    return OrderKind(unit) != ORDER_LayMine;
  }
  return false;
}

namespace {

// The mines around the point within the half size, over the world's whole
// height: how many were found.
int FindMines(behaviour_unit &unit, const point2d &p, int64_t halfSize, object_array<world_object> &found) {
  found.Clear();
  world *w = unit.World();
  if (!w) return 0;
  auto clamped = [](int64_t raw) {
    return fixed::FromRaw(int32_t(std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX)));
  };
  box3d box(clamped(p.x.Raw - halfSize), clamped(p.y.Raw - halfSize), w->Bounds.z0,
            clamped(p.x.Raw + halfSize), clamped(p.y.Raw + halfSize), w->Bounds.z1);
  w->Grid.Query(box, found, MINE_QueryMask, MINE_QueryFlags);
  return int(found.Size());
}

// The mine an id names while it is a live one: an id whose mine has gone
// may name a newer object in the same slot.
world_object *LiveMine(behaviour_unit &unit, int32_t id) {
  world_object *m = ObjectOf(unit, id);
  return m && !IsDead(m) && IsMine(*m) ? m : nullptr;
}

// The way to the chosen mine: CLEAR_Go gives the walk unless the mine is
// in reach already, CLEAR_WalkToMine follows it; in reach, the clearing
// order is given. The next state.
int32_t TowardMine(behaviour_unit &unit, int32_t state, int32_t mineId, int64_t reach) {
  world_object *m = LiveMine(unit, mineId);
  if (!m) return CLEAR_Choose;
  if (state == CLEAR_Go) Idle(unit);
  const point2d at(m->X, m->Y);
  if (Distance(unit.Object(), at) <= reach) {
    if (auto work = std::unique_ptr<order_clear_mine>(new (std::nothrow) order_clear_mine)) {
      work->State = MINING_Start;
      work->MineID = m->ID;
      GiveMade(unit, std::move(work));
    }
    return CLEAR_Clearing;
  }
  if (state == CLEAR_Go) {
    MoveTo(unit, at);
    return CLEAR_WalkToMine;
  }
  return OrderKind(unit) != ORDER_Move ? CLEAR_Choose : state;
}

} // namespace

bool behaviour_clear_mines::Update(behaviour_unit &unit) {
  if (!RunRules(unit) || unit.IsDead()) return true;
  const int64_t search = Reach(unit, PARAM_SearchReach);
  const int64_t reach = Reach(unit, PARAM_MineReach);
  world_object &self = unit.Object();
  object_array<world_object> found;
  switch (State) {
  case SUPPORT_Approach:
    Idle(unit);
    if (Distance(self, Point) <= search) {
      State = CLEAR_Uncover;
    } else {
      MoveTo(unit, Point);
      State = SUPPORT_ClosingIn;
    }
    break;
  case SUPPORT_ClosingIn:
    if (Distance(self, Point) <= search)
      State = CLEAR_Uncover;
    else if (OrderKind(unit) != ORDER_Move)
      State = SUPPORT_Approach;
    break;
  case CLEAR_Uncover:
    // Nothing found yet: look again next step.
    if (FindMines(unit, Point, search, found) == 0) break;
    for (world_object *m : found)
      m->Flags &= ~OF_Hidden;
    State = CLEAR_Choose;
    break;
  case CLEAR_Choose:
    if (FindMines(unit, Point, search, found) == 0) return true;
    SortByDistance(self.X, self.Y, found);
    Mine = found[0]->ID;
    State = CLEAR_Go;
    break;
  case CLEAR_Go:
  case CLEAR_WalkToMine:
    State = TowardMine(unit, State, Mine, reach);
    break;
  case CLEAR_Clearing:
    if (OrderKind(unit) != ORDER_ClearMine) State = CLEAR_Choose;
    break;
  default:
    break;
  }
  return false;
}
