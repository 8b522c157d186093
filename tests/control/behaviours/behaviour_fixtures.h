#pragma once
// A unit as behaviours see it, over a bare world object, with the other
// units it can name by id; and rules made of countdowns whose counters
// show whether they were evaluated.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "control/behaviours/behaviour_list.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/behaviours/mission_front.h"
#include "world/objects/world_object.h"

namespace behaviour_fixtures {

// Records what the actions asked of the front-end, one line a call.
class recording_front : public mission_front {
public:
  void SetRunState(int32_t state) override { Calls.push_back("state " + std::to_string(state)); }
  void SetNextLevel(const std::string &level) override { Calls.push_back("next " + level); }
  void ShowMessage(int32_t text) override { Calls.push_back("message " + std::to_string(text)); }
  void MoveCamera(fixed x, fixed y) override {
    Calls.push_back("camera " + std::to_string(x.Raw) + " " + std::to_string(y.Raw));
  }
  std::vector<std::string> Calls;
};

class fake_unit : public behaviour_unit {
public:
  explicit fake_unit(int32_t id = 1) { Obj.ID = id; }
  world_object &Object() override { return Obj; }
  world *World() override { return nullptr; }
  bool IsDead() const override { return Dead; }
  behaviour_list &Behaviours() override { return List; }
  order_slot *OrderSlot() override { return nullptr; }
  behaviour_unit *FindUnit(int32_t id) override {
    if (id == 0 || id == Obj.ID) return this;
    auto it = Others.find(id);
    return it == Others.end() ? nullptr : it->second;
  }

  mission_front *Front() override { return FrontEnd; }
  object_array<world_object> &SearchList() override { return Found; }

  world_object Obj;
  bool Dead = false;
  mission_front *FrontEnd = nullptr;
  behaviour_list List;
  std::map<int32_t, behaviour_unit *> Others;
  object_array<world_object> Found;
};

// A rule testing a countdown: it holds now when counter is 0.
inline trigger_rule Countdown(int32_t counter, std::initializer_list<trigger_action> actions = {},
                              int32_t reload = 100) {
  trigger_rule r;
  r.Kind = TEST_Countdown;
  r.Params[0] = counter;
  r.Params[1] = reload;
  r.Actions = actions;
  return r;
}

inline trigger_action Action(int32_t kind, int32_t p0 = 0, int32_t p1 = 0) {
  trigger_action a;
  a.Kind = kind;
  a.Params[0] = p0;
  a.Params[1] = p1;
  return a;
}

} // namespace behaviour_fixtures
