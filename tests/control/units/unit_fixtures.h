#pragma once
// What the unit and order tests share: a small world of their own making
// (path cells of 16 px centred on the origin, an object table, a spatial
// grid and a path finder, the test's types, the unit control of the
// program), stepped as the world steps; and types made in code: infantry
// with an animation for every action, a weapon, an item whose handlers
// the test writes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/path/path_finder.h"
#include "control/units/unit_mind.h"
#include "engine/fixed.h"
#include "world/grid/spatial_grid.h"
#include "world/objects/object_table.h"
#include "world/units/unit_object.h"
#include "world/units/unit_world.h"
#include "world/weapons/weapon_type.h"

namespace unit_fixtures {

class mini_world : public unit_world {
public:
  // cellsX x cellsY path cells of 16 px; the world reaches 256 px up and
  // down.
  mini_world(int cellsX, int cellsY);
  ~mini_world() override;

  int32_t TickCount() const override { return Ticks; }
  object_type *FindType(int32_t typeId) override;
  sound_list *Sounds() override { return SoundList; }
  audio_system *Audio() override { return AudioSystem; }
  object_workers *Workers() override { return nullptr; }

  const box3d &Bounds() const override { return Box; }
  spatial_grid &Grid() override { return GridIndex; }
  object_table &Objects() override { return Table; }
  path_finder &Paths() override { return Finder; }
  world_object *SpawnObject(object_type *type, fixed x, fixed y, fixed z) override;
  void RemoveObject(world_object &obj) override;
  bool PointToCell(int x, int y, int &cellX, int &cellY) const override;
  void UpdateArea(fixed x0, fixed y0, fixed x1, fixed y1) override;
  std::unique_ptr<unit_control> MakeUnitControl() override { return Minds->Make(); }

  // One world step: EV_Tick to every active object from the last slot
  // down, the path finder's requests, the purge, the clock.
  void Step();
  void Steps(int n) {
    for (int i = 0; i < n; ++i)
      Step();
  }
  // A hash of everything the world saves: the object table's record and
  // the path finder's.
  uint64_t StateHash();

  // The world keeps the type.
  template <typename T> T &Hold(std::unique_ptr<T> type) {
    T &held = *type;
    Types[type->TypeID] = std::move(type);
    return held;
  }
  // A unit of the type spawned at the pixel point.
  unit_object &Spawn(object_type &type, int x, int y);
  // Blocks the path cells of the rectangle (cells, inclusive).
  void Wall(int x0, int y0, int x1, int y1);
  // The world point of a path cell's corner.
  point2d CellPoint(int cx, int cy) const;

  int32_t Ticks = 0;
  std::map<int32_t, std::unique_ptr<object_type>> Types;
  sound_list *SoundList = nullptr;
  audio_system *AudioSystem = nullptr;
  std::unique_ptr<unit_control_maker> Minds = std::make_unique<unit_minds>();
  // Areas whose costs and heights were to be updated.
  std::vector<box3d> Updated;

private:
  box3d Box;
  object_table Table{this};
  spatial_grid GridIndex;
  path_finder Finder;
};

// An action's animation: directional, 8 directions of two frames, a cycle
// of 8 steps (speed ANIM_Cycle / 8).
constexpr int32_t KActionSpeed = ANIM_Cycle / 8;

// An infantry type (class 3, active, 12 x 12 px) with an animation for
// every action code, its frames laid one after another.
std::unique_ptr<unit_type> MakeInfantry(int32_t typeId);
// A weapon of the given range (px), magazine and shot delay.
std::unique_ptr<weapon_type> MakeWeapon(int32_t typeId, int32_t range = 100, int32_t magazine = 30,
                                        int32_t shotDelay = 4);

// An item type whose handlers the test gives: a carried and usable one
// (low flags byte 0x46) unless flags say otherwise.
class scripted_item : public object_type {
public:
  scripted_item *Clone() const override;
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  // The handlers: EV_Carry and EV_Use with the record and the unit (the
  // use record's user for EV_Use); 0 when not set.
  std::function<int(carried_item &, unit_object &)> OnCarry, OnUse;
  std::vector<int> Events;
};
std::unique_ptr<scripted_item> MakeItem(int32_t typeId, uint32_t lowFlags = 0x46);

// Events a type received, for the tests of event senders.
class recording_type : public unit_type {
public:
  recording_type *Clone() const override;
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;
  struct call {
    int Event;
    event_arg Subject, A, B;
  };
  std::vector<call> Calls;
};

// A stand-in for the behaviour list that the tests set: the running
// behaviour's kind and state, and whom it chases.
class fake_behaviours : public unit_behaviours {
public:
  std::unique_ptr<unit_behaviours> Clone() const override { return std::make_unique<fake_behaviours>(*this); }
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  void Start(unit_object &) override {}
  void Update(unit_object &) override {}
  int32_t RunningKind() const override { return Kind; }
  int32_t RunningState() const override { return State; }
  void Chase(int32_t objectId) override {
    Target = objectId;
    State = BEHAVIOUR_Chasing;
  }

  int32_t Kind = BEHAVIOUR_None;
  int32_t State = 0;
  int32_t Target = 0;
};

// The unit's behaviours as the fake (made when the unit has none yet).
fake_behaviours &BehavioursOf(unit_object &unit);
// The unit's order slot.
order_slot &OrdersOf(unit_object &unit);

} // namespace unit_fixtures
