#include "control/behaviours/behaviour.h"

#include "control/behaviours/behaviour_unit.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

bool WriteWords(file_stream &f, std::initializer_list<int32_t> words) {
  for (int32_t w : words)
    if (!WriteI32(&f, w)) return false;
  return true;
}

bool ReadWords(file_stream &f, std::initializer_list<int32_t *> words) {
  for (int32_t *w : words)
    if (!ReadI32(&f, *w)) return false;
  return true;
}

// RES_Ok when the version word read is one of those accepted, RES_Version
// for another, RES_Fail for a short record.
int ReadVersion(file_stream &f, int32_t &version, std::initializer_list<int32_t> accepted) {
  if (!ReadI32(&f, version)) return RES_Fail;
  for (int32_t v : accepted)
    if (version == v) return RES_Ok;
  LogPrint(LOG_Error, "behaviour::Read : unsupported record version %d", version);
  return RES_Version;
}

} // namespace

int behaviour::WriteRecord(file_stream &f, int32_t version, std::initializer_list<int32_t> fields) const {
  if (!WriteWords(f, {version, 1, int32_t(Rules.size())})) return RES_Fail;
  for (const trigger_rule &rule : Rules)
    if (rule.Write(f) != RES_Ok) return RES_Fail;
  return WriteWords(f, fields) ? RES_Ok : RES_Fail;
}

int behaviour::ReadHead(file_stream &f, std::initializer_list<int32_t> accepted, int32_t &version) {
  if (int r = ReadVersion(f, version, accepted)) return r;
  int32_t baseVersion, count;
  if (!ReadI32(&f, baseVersion) || !ReadI32(&f, count)) return RES_Fail;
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

int behaviour::ReadFields(file_stream &f, std::initializer_list<int32_t *> fields) {
  return ReadWords(f, fields) ? RES_Ok : RES_Fail;
}

bool behaviour::Update(behaviour_unit &unit) {
  return !RunRules(unit);
}

bool behaviour::RunRules(behaviour_unit &unit) {
  const std::size_t n = Rules.size();
  for (std::size_t i = 0; i < n; ++i) {
    trigger_rule &rule = Rules[i];
    if (rule.Actions.empty()) {
      if (rule.Test(unit)) continue;
      // A failed precondition passes over the rest of its chain and the
      // rule with actions that the chain guards.
      std::size_t next = i + 1;
      while (next < n && Rules[next].Actions.empty())
        ++next;
      if (next == n) return true;
      i = next;
      continue;
    }
    if (!rule.Test(unit)) continue;
    for (const trigger_action &action : rule.Actions)
      if (!action.Run(unit) || IsDropped) return false;
  }
  return true;
}

template <typename Self, int32_t Kind> int behaviour_target<Self, Kind>::Write(file_stream &f) const {
  return this->WriteRecord(f, 1, {this->State, Target});
}

template <typename Self, int32_t Kind> int behaviour_target<Self, Kind>::Read(file_stream &f) {
  int32_t version;
  // A guard's version 3 record is laid out as version 1.
  if (int r = Kind == BEHAVIOUR_Guard ? this->ReadHead(f, {1, 3}, version) : this->ReadHead(f, {1}, version))
    return r;
  return this->ReadFields(f, {&this->State, &Target});
}

template <typename Self, int32_t Kind> int behaviour_entry<Self, Kind>::Write(file_stream &f) const {
  return this->WriteRecord(f, 1, {this->State, Target, Entrance});
}

template <typename Self, int32_t Kind> int behaviour_entry<Self, Kind>::Read(file_stream &f) {
  int32_t version;
  if (int r = this->ReadHead(f, {1}, version)) return r;
  return this->ReadFields(f, {&this->State, &Target, &Entrance});
}

template class behaviour_target<behaviour_guard, BEHAVIOUR_Guard>;
template class behaviour_target<behaviour_attack, BEHAVIOUR_Attack>;
template class behaviour_target<behaviour_pick_up, BEHAVIOUR_PickUp>;
template class behaviour_target<behaviour_treat, BEHAVIOUR_Treat>;
template class behaviour_target<behaviour_attack2, BEHAVIOUR_Attack2>;
template class behaviour_target<behaviour_repair, BEHAVIOUR_Repair>;
template class behaviour_entry<behaviour_enter_building, BEHAVIOUR_EnterBuilding>;
template class behaviour_entry<behaviour_board, BEHAVIOUR_Board>;

int behaviour_move::Write(file_stream &f) const {
  return WriteRecord(f, 1, {State, Point.x.Raw, Point.y.Raw});
}

int behaviour_move::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, {&State, &Point.x.Raw, &Point.y.Raw});
}

int behaviour_lay_mine::Write(file_stream &f) const {
  return WriteRecord(f, 1, {State, Point.x.Raw, Point.y.Raw});
}

int behaviour_lay_mine::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, {&State, &Point.x.Raw, &Point.y.Raw});
}

int behaviour_roam::Write(file_stream &f) const {
  return WriteRecord(f, 2, {State, Home.x.Raw, Home.y.Raw, Radius, Target});
}

int behaviour_roam::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1, 2}, version)) return r;
  Target = 0;
  if (int r = ReadFields(f, {&State, &Home.x.Raw, &Home.y.Raw, &Radius})) return r;
  return version == 2 ? ReadFields(f, {&Target}) : RES_Ok;
}

int behaviour_sentry::Write(file_stream &f) const {
  return WriteRecord(f, 2, {State, Target, Home.x.Raw, Home.y.Raw});
}

int behaviour_sentry::Read(file_stream &f) {
  int32_t version, dropped;
  if (int r = ReadHead(f, {1, 2}, version)) return r;
  if (int r = ReadFields(f, {&State, &Target, &Home.x.Raw, &Home.y.Raw})) return r;
  return version == 1 ? ReadFields(f, {&dropped}) : RES_Ok;
}

int behaviour_hide::Write(file_stream &f) const {
  return WriteRecord(f, 1, {State});
}

int behaviour_hide::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, {&State});
}

int behaviour_trigger::Write(file_stream &f) const {
  return WriteRecord(f, 1, {State, Target, Home.x.Raw, Home.y.Raw, Radius, Spare});
}

int behaviour_trigger::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, {&State, &Target, &Home.x.Raw, &Home.y.Raw, &Radius, &Spare});
}

bool behaviour_trigger::Update(behaviour_unit &unit) {
  return !RunRules(unit) || unit.IsDead();
}

int behaviour_garrison::Write(file_stream &f) const {
  return WriteRecord(f, 1, {State, Building, Seat, Target});
}

int behaviour_garrison::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, {&State, &Building, &Seat, &Target});
}

int behaviour_passenger::Write(file_stream &f) const {
  return WriteRecord(f, 1, {State, Vehicle, Seat, Target});
}

int behaviour_passenger::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, {&State, &Vehicle, &Seat, &Target});
}

int behaviour_shuttle::Write(file_stream &f) const {
  return WriteRecord(f, 2, {State, Timer});
}

int behaviour_shuttle::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1, 2}, version)) return r;
  // Version 1 is the base record alone.
  State = 0;
  Timer = 0;
  return version == 2 ? ReadFields(f, {&State, &Timer}) : RES_Ok;
}

int behaviour_clear_mines::Write(file_stream &f) const {
  return WriteRecord(f, 1, {State, Point.x.Raw, Point.y.Raw, Mine});
}

int behaviour_clear_mines::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadHead(f, {1}, version)) return r;
  return ReadFields(f, {&State, &Point.x.Raw, &Point.y.Raw, &Mine});
}

int behaviour_patrol::Write(file_stream &f) const {
  if (WriteRecord(f, 2, {State, Waypoint, WaitTime, EndMode, int32_t(Route.size())}) != RES_Ok)
    return RES_Fail;
  for (const point2d &p : Route)
    if (!WriteWords(f, {p.x.Raw, p.y.Raw})) return RES_Fail;
  return WriteWords(f, {Target}) ? RES_Ok : RES_Fail;
}

int behaviour_patrol::Read(file_stream &f) {
  int32_t version, count;
  if (int r = ReadHead(f, {1, 2}, version)) return r;
  if (int r = ReadFields(f, {&State, &Waypoint, &WaitTime, &EndMode, &count})) return r;
  // The route grows as points arrive, so a spoiled count allocates nothing.
  std::vector<point2d> route;
  for (int32_t i = 0; i < count; ++i) {
    point2d p;
    if (ReadFields(f, {&p.x.Raw, &p.y.Raw})) return RES_Fail;
    route.push_back(p);
  }
  Route = std::move(route);
  // A waypoint before the first point is the first point.
  if (Waypoint < 0) Waypoint = 0;
  Target = 0;
  return version == 2 ? ReadFields(f, {&Target}) : RES_Ok;
}

namespace {

template <typename T> std::unique_ptr<behaviour> Make() {
  return std::unique_ptr<behaviour>(new (std::nothrow) T);
}

} // namespace

std::unique_ptr<behaviour> CreateBehaviour(int32_t kind) {
  switch (kind) {
  case BEHAVIOUR_Guard:
    return Make<behaviour_guard>();
  case BEHAVIOUR_Attack:
    return Make<behaviour_attack>();
  case BEHAVIOUR_Move:
    return Make<behaviour_move>();
  case BEHAVIOUR_Roam:
    return Make<behaviour_roam>();
  case BEHAVIOUR_Sentry:
    return Make<behaviour_sentry>();
  case BEHAVIOUR_Hide:
    return Make<behaviour_hide>();
  case BEHAVIOUR_PickUp:
    return Make<behaviour_pick_up>();
  case BEHAVIOUR_Trigger:
    return Make<behaviour_trigger>();
  case BEHAVIOUR_Treat:
    return Make<behaviour_treat>();
  case BEHAVIOUR_EnterBuilding:
    return Make<behaviour_enter_building>();
  case BEHAVIOUR_Garrison:
    return Make<behaviour_garrison>();
  case BEHAVIOUR_Shuttle:
    return Make<behaviour_shuttle>();
  case BEHAVIOUR_LayMine:
    return Make<behaviour_lay_mine>();
  case BEHAVIOUR_Board:
    return Make<behaviour_board>();
  case BEHAVIOUR_Passenger:
    return Make<behaviour_passenger>();
  case BEHAVIOUR_ClearMines:
    return Make<behaviour_clear_mines>();
  case BEHAVIOUR_Attack2:
    return Make<behaviour_attack2>();
  case BEHAVIOUR_Patrol:
    return Make<behaviour_patrol>();
  case BEHAVIOUR_Repair:
    return Make<behaviour_repair>();
  default:
    return nullptr;
  }
}
