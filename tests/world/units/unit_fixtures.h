#pragma once
// What the unit tests share: a small world of their own making (path cells
// of 16 px centred on the origin, an object table, a spatial grid and a
// path finder, the test's types, the control parts the test's maker gives
// its units), stepped as the world steps; and types made in code: infantry
// with an animation for every action, a weapon, an item whose handlers
// the test writes. The world's tests give their units still controls;
// unit control's tests (tests/control/units/unit_fixtures.h) the program's.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/fixed.h"
#include "path/path_finder.h"
#include "tests/world/units/still_control.h"
#include "tools/level_builder/headless_world.h"
#include "world/grid/spatial_grid.h"
#include "world/objects/object_table.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace unit_fixtures {

// A headless world of the size given in path cells, its units given their
// control parts by controls, with what the tests reach for at hand.
class unit_world {
public:
  unit_world(
      int cellsX, int cellsY,
      std::unique_ptr<unit_control_maker> controls = std::make_unique<world_testing::still_control_maker>());

  world &W() { return *Headless.World; }
  const box3d &Bounds() const { return Headless.World->Bounds; }
  spatial_grid &Grid() { return W().Grid; }
  object_table &Objects() { return W().Objects; }
  path_finder &Paths() { return *W().PathFinder; }
  sound_list &Sounds() { return W().Types.LevelSounds; }
  object_type *FindType(int32_t typeId) { return W().FindType(typeId); }
  world_object *SpawnObject(object_type *type, fixed x, fixed y, fixed z) {
    return type ? W().SpawnObject(*type, x, y, z) : nullptr;
  }
  void RemoveObject(world_object &obj) { W().RemoveObject(obj); }

  void Step() { W().Step(1); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i)
      Step();
  }
  uint64_t StateHash() { return W().StateHash(); }

  // The world's library keeps a copy of the type: the copy.
  template <typename T> T &Hold(std::unique_ptr<T> type) { return static_cast<T &>(*W().Types.Add(*type)); }
  // A unit of the type spawned at the pixel point.
  unit_object &Spawn(object_type &type, int x, int y);
  // Blocks the path cells of the rectangle (cells, inclusive).
  void Wall(int x0, int y0, int x1, int y1);
  // The world point of a path cell's corner.
  point2d CellPoint(int cx, int cy) const;

  headless_world Headless;
};

// An action's animation: directional, 8 directions of two frames, a cycle
// of 8 steps (speed ANIM_Cycle / 8).
constexpr int32_t FIXTURE_ActionSpeed = ANIM_Cycle / 8;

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
  std::unique_ptr<base_type> Clone() const override;
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  // The handlers: EV_Carry and EV_Use with the record and the unit (the
  // use record's user for EV_Use); 0 when not set.
  std::function<int(carried_item &, unit_object &)> OnCarry, OnUse;
  std::vector<int> Events;
};
std::unique_ptr<scripted_item> MakeItem(int32_t typeId, uint32_t lowFlags = 0x46);

// A vehicle as the unit code sees one: a type of the vehicle kind, and a
// unit of that kind with a turret that notes its engine sounds.
class vehicle_stand_in_type : public unit_type {
public:
  int32_t GetKind() const override { return KIND_Vehicle; }
  std::unique_ptr<base_type> Clone() const override;
};
class vehicle_stand_in : public family_kind<vehicle_stand_in, KIND_Vehicle, unit_object> {
public:
  uint8_t *TurretAim() override { return &Turret; }
  void RunEngineSound(float vx, float vy) override;
  void StopEngineSound() override;

  uint8_t Turret = 0;
  // Whether an engine sound runs, and how often one was started (a new
  // one after a stop) and stopped.
  bool Running = false;
  int Starts = 0, Stops = 0;
};

// Events a type received, for the tests of event senders.
class recording_type : public unit_type {
public:
  std::unique_ptr<base_type> Clone() const override;
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;
  struct call {
    int Event;
    event_arg Subject, A, B;
  };
  std::vector<call> Calls;
};

} // namespace unit_fixtures
