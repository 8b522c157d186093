#include "control/behaviours/behaviour.h"

#include "control/behaviours/behaviour_unit.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

int behaviour::WriteHead(file_stream &f, int32_t version) const {
  if (!WriteI32s(f, {version, 1, int32_t(Rules.size())})) return RES_Fail;
  for (const trigger_rule &rule : Rules)
    if (rule.Write(f) != RES_Ok) return RES_Fail;
  return RES_Ok;
}

int behaviour::ReadHead(file_stream &f, std::initializer_list<int32_t> accepted, int32_t &version) {
  if (int r = ReadVersion(f, version, accepted, "behaviour::Read", "record version")) return r;
  int32_t baseVersion, count;
  if (!::ReadFields(f, record_fields(baseVersion, count))) return RES_Fail;
  if (baseVersion != 1) {
    LogPrint(LOG_Error, "behaviour::Read : unsupported base record version %d", baseVersion);
    return RES_Fail;
  }
  // The rules grow as records arrive, so a spoiled count allocates nothing.
  std::vector<trigger_rule> rules;
  for (int32_t i = 0; i < count; ++i) {
    trigger_rule rule;
    if (rule.Read(f) != RES_Ok) return RES_Fail;
    rules.push_back(std::move(rule));
  }
  Rules = std::move(rules);
  return RES_Ok;
}

// True when an action cut the pass short, false when the rules ran to their end.
bool behaviour::Update(behaviour_unit &unit) {
  return !RunRules(unit);
}

// A rule without actions is a precondition for the next rule that has some. Returns true if the
// pass reached the end of the list, even when no rule fired, and false if an action stopped it.
bool behaviour::RunRules(behaviour_unit &unit) {
  const std::size_t n = Rules.size();
  for (std::size_t i = 0; i < n; ++i) {
    trigger_rule &rule = Rules[i];
    if (rule.Actions.empty()) {
      // Going on to the next rule makes a chain an "and": every precondition must hold before the
      // guarded rule is tested.
      if (rule.Test(unit)) continue;
      // A failed precondition passes over the rest of its chain and the
      // rule with actions that the chain guards.
      std::size_t next = i + 1;
      while (next < n && Rules[next].Actions.empty())
        ++next;
      // A chain at the end of the list guards nothing, so the pass ends normally.
      if (next == n) return true;
      // The loop's own increment then steps past the guarded rule. If rule 0 fails, rule 1 has no
      // actions and rule 2 has some, next is 2 and the pass resumes at rule 3.
      i = next;
      continue;
    }
    if (!rule.Test(unit)) continue;
    // IsDropped is looked at after each action, so a behaviour dropped by then runs neither its
    // remaining actions nor any later rule.
    for (const trigger_action &action : rule.Actions)
      if (!action.Run(unit) || IsDropped) return false;
  }
  return true;
}

namespace {

// Each kind's fields after the base record, in record order (those that
// only some versions hold apart).
template <typename B> auto TargetFields(B &b) {
  return record_fields(b.State, b.Target);
}
template <typename B> auto EntryFields(B &b) {
  return record_fields(b.State, b.Target, b.Entrance);
}
template <typename B> auto PointFields(B &b) {
  return record_fields(b.State, b.Point);
}
template <typename B> auto RoamFields(B &b) {
  return record_fields(b.State, b.Home, b.Radius);
}
template <typename B> auto SentryFields(B &b) {
  return record_fields(b.State, b.Target, b.Home);
}
template <typename B> auto StateFields(B &b) {
  return record_fields(b.State);
}
template <typename B> auto TriggerFields(B &b) {
  return record_fields(b.State, b.Target, b.Home, b.Radius, b.Spare);
}
template <typename B> auto GarrisonFields(B &b) {
  return record_fields(b.State, b.Building, b.Seat, b.Target);
}
template <typename B> auto PassengerFields(B &b) {
  return record_fields(b.State, b.Vehicle, b.Seat, b.Target);
}
template <typename B> auto ShuttleFields(B &b) {
  return record_fields(b.State, b.Timer);
}
template <typename B> auto ClearMinesFields(B &b) {
  return record_fields(b.State, b.Point, b.Mine);
}
template <typename B> auto PatrolFields(B &b) {
  return record_fields(b.State, b.Waypoint, b.WaitTime, b.EndMode);
}

} // namespace

template <typename Self, int32_t Kind> int behaviour_target<Self, Kind>::Write(file_stream &f) const {
  return this->WriteRecord(f, 1, TargetFields(*this));
}

template <typename Self, int32_t Kind> int behaviour_target<Self, Kind>::Read(file_stream &f) {
  int32_t version;
  // A guard's version 3 record is laid out as version 1.
  if (int r = Kind == BEHAVIOUR_Guard ? this->ReadHead(f, {1, 3}, version) : this->ReadHead(f, {1}, version))
    return r;
  return this->ReadFields(f, TargetFields(*this));
}

template <typename Self, int32_t Kind> int behaviour_entry<Self, Kind>::Write(file_stream &f) const {
  return this->WriteRecord(f, 1, EntryFields(*this));
}

template <typename Self, int32_t Kind> int behaviour_entry<Self, Kind>::Read(file_stream &f) {
  int32_t version;
  if (int r = this->ReadHead(f, {1}, version)) return r;
  return this->ReadFields(f, EntryFields(*this));
}

// The member bodies above are visible only in this source file, so each class built on these
// templates needs its line here, after the bodies, or other files fail to link.
template class behaviour_target<behaviour_guard, BEHAVIOUR_Guard>;
template class behaviour_target<behaviour_attack, BEHAVIOUR_Attack>;
template class behaviour_target<behaviour_pick_up, BEHAVIOUR_PickUp>;
template class behaviour_target<behaviour_treat, BEHAVIOUR_Treat>;
template class behaviour_target<behaviour_attack2, BEHAVIOUR_Attack2>;
template class behaviour_target<behaviour_repair, BEHAVIOUR_Repair>;
template class behaviour_entry<behaviour_enter_building, BEHAVIOUR_EnterBuilding>;
template class behaviour_entry<behaviour_board, BEHAVIOUR_Board>;

int behaviour_move::Write(file_stream &f) const {
  return WriteRecord(f, 1, PointFields(*this));
}

int behaviour_move::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, PointFields(*this));
}

int behaviour_lay_mine::Write(file_stream &f) const {
  return WriteRecord(f, 1, PointFields(*this));
}

int behaviour_lay_mine::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, PointFields(*this));
}

int behaviour_roam::Write(file_stream &f) const {
  return WriteRecord(f, 2, RoamFields(*this)) == RES_Ok && WriteFields(f, record_fields(Target)) ? RES_Ok
                                                                                                 : RES_Fail;
}

int behaviour_roam::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1, 2}, version)) return r;
  Target = 0;
  if (int r = ReadFields(f, RoamFields(*this))) return r;
  // Version 2 adds the target.
  return version == 2 ? ReadFields(f, record_fields(Target)) : RES_Ok;
}

int behaviour_sentry::Write(file_stream &f) const {
  return WriteRecord(f, 2, SentryFields(*this));
}

int behaviour_sentry::Read(file_stream &f) {
  int32_t version, dropped;
  if (int r = ReadHead(f, {1, 2}, version)) return r;
  if (int r = ReadFields(f, SentryFields(*this))) return r;
  // Version 1 has a word more that nothing reads.
  return version == 1 ? ReadFields(f, record_fields(dropped)) : RES_Ok;
}

int behaviour_hide::Write(file_stream &f) const {
  return WriteRecord(f, 1, StateFields(*this));
}

int behaviour_hide::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, StateFields(*this));
}

int behaviour_trigger::Write(file_stream &f) const {
  return WriteRecord(f, 1, TriggerFields(*this));
}

int behaviour_trigger::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, TriggerFields(*this));
}

// Also true once the unit is dead, even if the rules ran to their end.
bool behaviour_trigger::Update(behaviour_unit &unit) {
  return !RunRules(unit) || unit.IsDead();
}

int behaviour_garrison::Write(file_stream &f) const {
  return WriteRecord(f, 1, GarrisonFields(*this));
}

int behaviour_garrison::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, GarrisonFields(*this));
}

int behaviour_passenger::Write(file_stream &f) const {
  return WriteRecord(f, 1, PassengerFields(*this));
}

int behaviour_passenger::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, PassengerFields(*this));
}

int behaviour_shuttle::Write(file_stream &f) const {
  return WriteRecord(f, 2, ShuttleFields(*this));
}

int behaviour_shuttle::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1, 2}, version)) return r;
  // Version 1 is the base record alone.
  State = 0;
  Timer = 0;
  return version == 2 ? ReadFields(f, ShuttleFields(*this)) : RES_Ok;
}

int behaviour_clear_mines::Write(file_stream &f) const {
  return WriteRecord(f, 1, ClearMinesFields(*this));
}

int behaviour_clear_mines::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, ClearMinesFields(*this));
}

int behaviour_patrol::Write(file_stream &f) const {
  const int32_t count = int32_t(Route.size());
  if (WriteRecord(f, 2, PatrolFields(*this)) != RES_Ok || !WriteFields(f, record_fields(count)))
    return RES_Fail;
  for (const point2d &p : Route)
    if (!WriteFields(f, record_fields(p))) return RES_Fail;
  return WriteFields(f, record_fields(Target)) ? RES_Ok : RES_Fail;
}

int behaviour_patrol::Read(file_stream &f) {
  int32_t version, count;
  if (int r = ReadHead(f, {1, 2}, version)) return r;
  if (int r = ReadFields(f, PatrolFields(*this))) return r;
  if (int r = ReadFields(f, record_fields(count))) return r;
  // The route grows as points arrive, so a spoiled count allocates nothing.
  std::vector<point2d> route;
  for (int32_t i = 0; i < count; ++i) {
    point2d p;
    if (ReadFields(f, record_fields(p))) return RES_Fail;
    route.push_back(p);
  }
  Route = std::move(route);
  // A waypoint before the first point is the first point.
  if (Waypoint < 0) Waypoint = 0;
  Target = 0;
  return version == 2 ? ReadFields(f, record_fields(Target)) : RES_Ok;
}

using behaviour_table = kind_table<
    behaviour, made_as<BEHAVIOUR_Guard, behaviour_guard>, made_as<BEHAVIOUR_Attack, behaviour_attack>,
    made_as<BEHAVIOUR_Move, behaviour_move>, made_as<BEHAVIOUR_Roam, behaviour_roam>,
    made_as<BEHAVIOUR_Sentry, behaviour_sentry>, made_as<BEHAVIOUR_Hide, behaviour_hide>,
    made_as<BEHAVIOUR_PickUp, behaviour_pick_up>, made_as<BEHAVIOUR_Trigger, behaviour_trigger>,
    made_as<BEHAVIOUR_Treat, behaviour_treat>, made_as<BEHAVIOUR_EnterBuilding, behaviour_enter_building>,
    made_as<BEHAVIOUR_Garrison, behaviour_garrison>, made_as<BEHAVIOUR_Shuttle, behaviour_shuttle>,
    made_as<BEHAVIOUR_LayMine, behaviour_lay_mine>, made_as<BEHAVIOUR_Board, behaviour_board>,
    made_as<BEHAVIOUR_Passenger, behaviour_passenger>, made_as<BEHAVIOUR_ClearMines, behaviour_clear_mines>,
    made_as<BEHAVIOUR_Attack2, behaviour_attack2>, made_as<BEHAVIOUR_Patrol, behaviour_patrol>,
    made_as<BEHAVIOUR_Repair, behaviour_repair>>;

std::unique_ptr<behaviour> CreateBehaviour(int32_t kind) {
  return behaviour_table::Make(kind);
}
