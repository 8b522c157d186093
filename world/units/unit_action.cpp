#include "world/units/unit_action.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "path/path_finder.h"
#include "world/combat/combat_rules.h"
#include "world/grid/spatial_grid.h"
#include "world/objects/object_table.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

// The progress points of a walking cycle at which a foot falls.
constexpr int32_t ACTION_Footfalls[2] = {ANIM_Cycle / 4, ANIM_Cycle * 3 / 4};
// A vehicle is at its point within 32 px on both axes.
constexpr int32_t ACTION_VehicleArrival = 32 * 256;
// A driving vehicle turns by at most this much a step.
constexpr int ACTION_VehicleTurn = 8;
// While a vehicle turns, it drives at most this fraction of the distance
// left in a step: the point then never lies inside its turning circle
// (about ten steps across), so it cannot circle the point for ever.
constexpr int32_t ACTION_TurningShare = 12;

int32_t Sign(int64_t v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The displacement of a step of length step along a facing: the table
// entries times the step, shifted right by 8, taken away from the position
// (facing 128 moves toward larger x).
int32_t Along(const int32_t *table, uint8_t facing, int32_t step) {
  return -int32_t((int64_t(table[facing]) * step) >> 8);
}

// A walking step never takes the unit past the point on an axis, nor away
// from it, and always brings it at least one unit nearer: without that a
// slow unit whose step rounds to nothing would never arrive.
void HoldToPoint(int32_t &mx, int32_t &my, int64_t dx, int64_t dy) {
  auto hold = [](int32_t &m, int64_t d) {
    if (Sign(m) != Sign(d))
      m = 0;
    else if (std::abs(int64_t(m)) > std::abs(d))
      m = int32_t(d);
  };
  hold(mx, dx);
  hold(my, dy);
  if (mx == 0 && my == 0) {
    if (std::abs(dx) >= std::abs(dy))
      mx = Sign(dx);
    else
      my = Sign(dy);
  }
}

// A moving unit's step in 1/256 px: a tenth of its speed, at least 1.
int32_t WalkStep(const unit_object &unit) {
  return std::max(1, unit.Speed / 10);
}

} // namespace

int FootstepCategory(int surface) {
  if (surface >= 1 && surface <= 2) return SOUND_CategoryStepGrass;
  if (surface >= 3 && surface <= 4) return SOUND_CategoryStepSand;
  if (surface >= 5 && surface <= 8) return SOUND_CategoryStepSwamp;
  if (surface >= 9 && surface <= 10) return SOUND_CategoryStepEarth;
  if (surface >= 11 && surface <= 12) return SOUND_CategoryStepSand;
  if (surface >= 13 && surface <= 15) return SOUND_CategoryStepEarth;
  return 0;
}

namespace {

// An action's fields after the version word, in record order.
template <typename A> auto ActionFields(A &a) {
  return record_fields(a.Code, a.P1, a.P2, a.P3, a.P4, a.P5, a.P6, a.P7, a.P8);
}

} // namespace

int unit_action::Write(file_stream &f) const {
  return WriteFields(f, 1, ActionFields(*this)) ? RES_Ok : RES_Fail;
}

int unit_action::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1}, "unit_action::Read")) return r;
  return ReadFields(f, ActionFields(*this)) ? RES_Ok : RES_Fail;
}

int action_state::Write(file_stream &f) const {
  if (!WriteI32(f, 1) || Current.Write(f) != RES_Ok || Pending.Write(f) != RES_Ok || !WriteI32(f, Progress))
    return RES_Fail;
  return RES_Ok;
}

int action_state::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1}, "action_state::Read")) return r;
  if (Current.Read(f) != RES_Ok || Pending.Read(f) != RES_Ok || !ReadI32(f, Progress)) return RES_Fail;
  return RES_Ok;
}

int action_state::SetAction(unit_object &unit, const unit_action &action, bool startNow) {
  if (!unit.Type || !unit.Type->FindAnimRecord(action.Code)) return ACTION_NoAnimation;
  if (startNow)
    StartAction(unit, action);
  else
    Pending = action;
  return RES_Ok;
}

void action_state::Step(unit_object &unit) {
  const anim_record *record = unit.Type ? unit.Type->FindAnimRecord(Current.Code) : nullptr;
  if (!record) return;
  if (!StepAction(unit, *record, Pending.Code != UA_None)) return;
  if (Pending.Code == UA_None) Pending.Code = unit.Lying ? UA_Lie : UA_Stand;
  SetAction(unit, Pending, true);
  Pending.Code = UA_None;
}

void action_state::UpdateFrame(unit_object &unit) const {
  if (!unit.Type) return;
  const anim_record *record = unit.Type->FindAnimRecord(Current.Code);
  if (record && record->FrameCount == 0) record = unit.Type->FindAnimRecord(UA_Stand);
  if (!record) return;
  if (record->GetKind() == ANIM_Directional)
    unit.Frame = static_cast<const dir_anim_record *>(record)->DirectionalFrame(unit.Facing, Progress);
  else
    unit.Frame = record->CyclicFrame(Progress);
}

void action_state::StartAction(unit_object &unit, const unit_action &action) {
  const int32_t from = Current.Code;
  const int32_t to = action.Code;
  switch (to) {
  case UA_Stand:
    // A vehicle coming to rest stops its engine.
    unit.StopEngineSound();
    break;
  case UA_Walk:
  case UA_DriveStraight:
    // Driving on keeps the engine running; any other change stops it
    // before a new one starts.
    if (from != to) unit.StopEngineSound();
    if (to == UA_Walk && from != to) Progress = 0;
    break;
  case UA_Crawl:
    if (from != to) Progress = 0;
    unit.Facing = DirectionToPoint(unit, fixed::FromRaw(action.P1), fixed::FromRaw(action.P2));
    break;
  case UA_DieStanding:
  case UA_DieLying:
    Progress = 0;
    unit.SetMover(nullptr);
    unit.StopEngineSound();
    break;
  default:
    if (from != to) Progress = 0;
    break;
  }
  Current = action;
  UpdateFrame(unit);
}

namespace {

void MoveTo(unit_object &unit, world *host, fixed x, fixed y) {
  if (host) host->Grid.Move(unit, x, y, unit.Z);
}

} // namespace

bool action_state::StepAction(unit_object &unit, const anim_record &record, bool hasPending) {
  const int32_t before = Progress;
  // The sum in 64 bits: speeds come from files. A cycle always restarts at
  // its first frame; a negative speed holds the progress at its start.
  const int64_t reached = int64_t(before) + record.Speed;
  Progress = reached > ANIM_Cycle || reached < 0 ? 0 : int32_t(reached);
  step_end end = hasPending ? step_end::Finished : step_end::Running;
  switch (Current.Code) {
  case UA_Stand:
  case UA_Lie:
    end = StepIdle(unit, hasPending);
    break;
  case UA_LieDown:
  case UA_GetUp:
    end = Ended(Progress == 0 || hasPending);
    break;
  case UA_Walk:
    end = unit.IsVehicle() ? StepDrive(unit) : StepWalk(unit, record.Speed);
    break;
  case UA_Crawl:
    end = StepCrawl(unit, record.Speed);
    break;
  case UA_DieStanding:
  case UA_DieLying:
    if (Progress == 0) Progress = ANIM_Cycle;
    end = step_end::Running;
    break;
  case UA_Fire:
  case UA_FireLying:
  case UA_Second:
  case UA_SecondLying:
    end = StepFire(unit, before, reached, hasPending);
    break;
  case UA_Treat:
  case UA_TreatLying:
  case UA_Repair:
  case UA_RepairLying:
    end = StepTend(unit, hasPending);
    break;
  case UA_DriveStraight:
    end = StepDriveStraight(unit, hasPending);
    break;
  default:
    break;
  }
  if (end == step_end::FinishedAtOnce) return true;
  UpdateFrame(unit);
  return end == step_end::Finished;
}

action_state::step_end action_state::Ended(bool finished) {
  return finished ? step_end::Finished : step_end::Running;
}

void action_state::Footsteps(unit_object &unit, int32_t speed) const {
  for (int32_t fall : ACTION_Footfalls)
    if (Progress > fall && int64_t(Progress) - speed <= fall) {
      int category = FootstepCategory(unit.GetSurface());
      if (category) unit.PlaySound(category);
    }
}

action_state::step_end action_state::StepIdle(unit_object &unit, bool hasPending) {
  if ((unit.Abilities & CAP_Heal) && (unit.TickCount & 3) == 0 && unit.Health != 0)
    unit.Health = int32_t(std::min<int64_t>(int64_t(unit.Health) + 25, unit.UnitType()->MaxHealth));
  return Ended(hasPending);
}

action_state::step_end action_state::StepWalk(unit_object &unit, int32_t speed) {
  const fixed px = fixed::FromRaw(Current.P1), py = fixed::FromRaw(Current.P2);
  const int64_t dx = int64_t(px.Raw) - unit.X.Raw, dy = int64_t(py.Raw) - unit.Y.Raw;
  unit.Facing = DirectionToPoint(unit, px, py);
  const int32_t step = WalkStep(unit);
  if (std::abs(dx) < step && std::abs(dy) < step) return step_end::FinishedAtOnce;
  int32_t mx = Along(CosineTable, unit.Facing, step), my = Along(SineTable, unit.Facing, step);
  HoldToPoint(mx, my, dx, dy);
  MoveTo(unit, unit.Host(), unit.X + fixed::FromRaw(mx), unit.Y + fixed::FromRaw(my));
  Footsteps(unit, speed);
  return step_end::Running;
}

action_state::step_end action_state::StepDrive(unit_object &unit) {
  const fixed px = fixed::FromRaw(Current.P1), py = fixed::FromRaw(Current.P2);
  const int64_t dx = int64_t(px.Raw) - unit.X.Raw, dy = int64_t(py.Raw) - unit.Y.Raw;
  const uint8_t desired = DirectionToPoint(unit, px, py);
  const uint8_t diff = uint8_t(desired - unit.Facing);
  if (diff <= ACTION_VehicleTurn || diff >= 256 - ACTION_VehicleTurn)
    unit.Facing = desired;
  else
    unit.Facing = uint8_t(unit.Facing + (diff > 128 ? -ACTION_VehicleTurn : ACTION_VehicleTurn));
  if (std::abs(dx) < ACTION_VehicleArrival && std::abs(dy) < ACTION_VehicleArrival) {
    if (Pending.Code != UA_Walk) unit.StopEngineSound();
    return step_end::FinishedAtOnce;
  }
  const int64_t left = std::max(std::abs(dx), std::abs(dy));
  int64_t step = WalkStep(unit);
  if (unit.Facing != desired) step = std::min(step, std::max<int64_t>(1, left / ACTION_TurningShare));
  step = std::min(step, left);
  int32_t mx = Along(CosineTable, unit.Facing, int32_t(step));
  int32_t my = Along(SineTable, unit.Facing, int32_t(step));
  // A point behind the vehicle is reached backing up.
  if (diff >= 64 && diff <= 192) {
    mx = -mx;
    my = -my;
  }
  MoveTo(unit, unit.Host(), unit.X + fixed::FromRaw(mx), unit.Y + fixed::FromRaw(my));
  unit.RunEngineSound(0, 0);
  return step_end::Running;
}

action_state::step_end action_state::StepCrawl(unit_object &unit, int32_t speed) {
  const fixed px = fixed::FromRaw(Current.P1), py = fixed::FromRaw(Current.P2);
  const uint8_t d = DirectionToPoint(unit, px, py);
  const int64_t dx = int64_t(px.Raw) - unit.X.Raw, dy = int64_t(py.Raw) - unit.Y.Raw;
  fixed nx = std::abs(dx) > 256 ? unit.X - fixed::FromRaw(CosineTable[d]) : px;
  fixed ny = std::abs(dy) > 256 ? unit.Y - fixed::FromRaw(SineTable[d]) : py;
  MoveTo(unit, unit.Host(), nx, ny);
  Footsteps(unit, speed);
  return dx == 0 && dy == 0 ? step_end::FinishedAtOnce : step_end::Running;
}

action_state::step_end action_state::StepFire(unit_object &unit, int32_t before, int64_t reached,
                                              bool hasPending) {
  world *host = unit.Host();
  const bool second = Current.Code >= UA_Second;
  if (!second && unit.Ammo <= 0) return step_end::FinishedAtOnce;
  world_object *target = host ? host->Objects.GetObject(Current.P1) : nullptr;
  // The moment is judged on the progress before the cycle wraps, so that
  // a moment late in the cycle is not skipped by a fast animation.
  const int32_t moment = unit.UnitType()->FireMomentOf(Current.Code);
  if (before <= moment && moment < reached) {
    const int32_t weaponId = second ? unit.UnitType()->Params[PARAM_SecondWeapon] : unit.WeaponType;
    weapon_type *weapon = host ? As<weapon_type>(host->FindType(weaponId)) : nullptr;
    if (!weapon) return Ended(hasPending);
    if (target) {
      weapon->SendEvent(*host, EventArg(weapon), EV_Fire, EventArg(&unit), EventArg(target));
      // In 64 bits: a record may give any ammunition, a type any use per shot.
      unit.Ammo = int32_t(std::clamp<int64_t>(int64_t(unit.Ammo) - weapon->AmmoPerShot, 0, INT32_MAX));
      unit.Cooldown = weapon->ShotDelay;
    }
  }
  return Ended(Progress == 0 || !IsShown(target));
}

action_state::step_end action_state::StepTend(unit_object &unit, bool hasPending) {
  world *host = unit.Host();
  unit_object *target = host ? As<unit_object>(host->Objects.GetObject(Current.P1)) : nullptr;
  if (!target) return step_end::FinishedAtOnce;
  const int32_t max = target->UnitType()->MaxHealth;
  const bool treat = Current.Code <= UA_TreatLying;
  const int32_t gain = treat ? 25 : int32_t(double(max) * 256.0 * 0.00000390625);
  if (int64_t(target->Health) + gain > max) {
    target->Health = max;
    return step_end::FinishedAtOnce;
  }
  target->Health += gain;
  return Ended(hasPending);
}

action_state::step_end action_state::StepDriveStraight(unit_object &unit, bool hasPending) {
  world *host = unit.Host();
  const int32_t step = WalkStep(unit);
  const int32_t mx = Along(CosineTable, unit.Facing, step), my = Along(SineTable, unit.Facing, step);
  const fixed nx = unit.X + fixed::FromRaw(mx), ny = unit.Y + fixed::FromRaw(my);
  const box3d b = host ? host->Bounds : box3d();
  if (host && (nx < b.x0 || nx + unit.SizeX > b.x1 || ny < b.y0 || ny + unit.SizeY > b.y1)) {
    if (!unit.IsVehicle()) return Ended(hasPending);
    unit.StopEngineSound();
    return step_end::Finished;
  }
  MoveTo(unit, host, nx, ny);
  if (unit.IsVehicle()) unit.RunEngineSound(float(mx) / 256.0f, float(my) / 256.0f);
  return Ended(hasPending);
}
