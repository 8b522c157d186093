#pragma once
// The level being played: one record that owns everything placed on the map
// and everything the map is made of. It holds the level's names, its bounds,
// the type library, the object table and the spatial grid that finds the
// objects by area, the sides with their fog, the level texts, the path
// finder's grid, the minimap image, the height grid, the clock that runs it
// at 24 steps a second, the view it was last drawn with and the ambient
// track.
//
// Standing rules (tests/world/world_invariants.h checks them): every object
// of the object table that is not removed is filed in the grid, and no
// removed object is; every stored object's World is this world.
//
// World state record (little-endian; the level file and every save game
// carry it, the object table's record after it): u32 version 1 (1 and 4
// read), i32 x0, y0, z0, x1, y1, z1 (Bounds), i32 TickCount, 128 bytes base
// name, the spatial grid record, the side table record, the path finder
// record, (version 1 only) the height grid record, the minimap's sprite
// description and pixels, i32 x 4 Reserved, i32 PlayTime, u32 PlayTimeStamp,
// i32 AmbientSound. A saved world adds the random positions' block after
// the object table (WriteSaved).
#include <cstdint>
#include <memory>

#include "engine/containers/array.h"
#include "engine/fixed.h"
#include "engine/text/text_table.h"
#include "engine/timer.h"
#include "graphics/graphics_services.h"
#include "graphics/sprites/sprite.h"
#include "path/path_finder.h"
#include "world/grid/spatial_grid.h"
#include "world/height_grid.h"
#include "world/objects/object_table.h"
#include "world/objects/object_workers.h"
#include "world/objects/object_world.h"
#include "world/objects/search_lists.h"
#include "world/sides/side_table.h"
#include "world/types/type_library.h"
#include "world/units/unit_control.h"

class audio_system;
class object_type;
class renderer;
class script_interpreter;
class world_object;
struct file_stream;
struct sound_record;

// The standard world: 8192 x 8192 x 512 px.
constexpr int32_t WORLD_StandardSizeXY = 8192;
constexpr int32_t WORLD_StandardSizeZ = 512;
// World steps per second of the world's clock, and the most one Tick runs.
constexpr double WORLD_StepsPerSecond = 24.0;
constexpr int WORLD_MaxStepsPerTick = 2;
// The fog of every side decays on every step whose count is a multiple of
// this.
constexpr int32_t WORLD_FogDecayPeriod = 8;
// Side and height cells are 16 px.
constexpr int32_t WORLD_CellPixels = 16;
// The move cost of a cell that cannot be crossed.
constexpr int32_t WORLD_Blocked = 10000;
constexpr int WORLD_NameSize = 128;

// What a world uses of the program around it, each outliving the world.
// The timers are required; a world without a script runs no level script
// and hands no event to a named worker, one without a sound device plays
// nothing, one without unit control gives its units no orders or
// behaviours (unit control's unit_minds is the program's; a unit without
// a control part cannot be written). The graphics services are what the
// types' frames load through: the source images they are rebuilt from and
// the loading screen's indicator (graphics/graphics_services.h).
struct world_services {
  timer_list &Timers;
  script_interpreter *Script = nullptr;
  audio_system *Audio = nullptr;
  unit_control_maker *UnitControls = nullptr;
  graphics_services Graphics = {};
};

class world : public object_world {
public:
  // A world of the given size in whole pixels, centred on the origin, empty
  // and with its clock running.
  explicit world(const world_services &services, int32_t sizeX = WORLD_StandardSizeXY,
                 int32_t sizeY = WORLD_StandardSizeXY, int32_t sizeZ = WORLD_StandardSizeZ);
  // Stops the ambient track and the clock, then deletes every object.
  ~world() override;
  world(const world &) = delete;
  world &operator=(const world &) = delete;

  // object_world
  int32_t TickCount() const override { return Ticks; }
  object_type *FindType(int32_t typeId) override;
  sound_list *Sounds() override { return &Types.LevelSounds; }
  audio_system *Audio() override { return Services.Audio; }
  object_workers *Workers() override { return ObjectWorkers.get(); }
  world *Level() override { return this; }
  const world *Level() const override { return this; }

  // Takes the object in and files it in the grid, with the world's
  // reference as its only one; a unit trades its mover for one off the
  // grid (unit_object::TradeMover). The stored object, or null (the object
  // deleted) when there is none, it has no type or memory runs out.
  world_object *AddObject(std::unique_ptr<world_object> obj);
  // Takes a stored object out of play: out of the grid, flagged removed, the
  // world's reference dropped; it stays in the table until the purge. A
  // second removal changes nothing. Always 0.
  int RemoveObject(world_object &obj);
  // A new object of the type at the point (moved inside the bounds with its
  // size), told it was spawned before it is stored: the stored object, or
  // null for a type whose kind makes no objects and once the object table
  // holds its limit (then nothing is made and no random value drawn).
  world_object *SpawnObject(object_type &type, fixed x, fixed y, fixed z);

  // Runs the steps due on the clock (at most two; after a stall the world
  // does not catch up) and adds the real time spent to PlayTime.
  void Tick();
  // Runs n world steps, at most two; none for n of 0 or less. Each step
  // ticks the live active objects from the last slot down (objects added
  // during the pass are ticked only when they take an empty slot below the
  // one visited, removed ones are skipped), serves the path finder, purges,
  // counts the step and, on every eighth, decays the fog.
  void Step(int n);

  // Stores the view, rebuilds Visible (in drawing order) and draws each
  // visible object at its screen point.
  void Draw(renderer &out, fixed cameraX, fixed cameraY, fixed cameraZ, int width, int height);
  // The screen point of a world point in the view of the last Draw.
  void ScreenPoint(fixed x, fixed y, fixed z, int *sx, int *sy) const;

  // The ambient track: the channel; 0 when there is no sound device.
  int PlayAmbient(const sound_record &record);
  // RES_Ok, or RES_Fail when the sound device refuses; AmbientSound is kept.
  int StopAmbient();

  void CreateTimer();
  void FreeTimer();
  // The clock restarts at 0 and the play time counts from now.
  void ResetTimer();

  // Each corner coordinate moved into Bounds.
  box3d &ClampBox(box3d &box) const;
  // The second and fourth Reserved counters to 0.
  void ResetCounters();
  // Every side's fog decays once.
  void DecayFog();

  // The world state record. Write: RES_Ok, or RES_Fail when a part fails. Read:
  // RES_Ok; RES_Version for a version other than 1 and 4; RES_Fail when a part
  // fails or the base name is not a plain file name (no terminator, a path
  // separator or a drive). A refused record leaves the world as it was. A
  // version 4 record has no height grid: the world gets a grid of the path
  // finder's size, all open ground.
  int Write(file_stream &f);
  int Read(file_stream &f);

  // A saved world as the level loader and the save game's load read it:
  // the world state record, the object table record and the random
  // positions' block. RES_Ok, or RES_Fail when a part fails.
  int WriteSaved(file_stream &f);
  // The random positions' block, which may follow the object table in a
  // level file or a save game: u32 version 1, i32 random_index, i32
  // random_index2 (each 0 to 255). Files written before it end at the
  // object table and load as before (the positions stay where they are).
  // Read: 0 when the stream ends here or the block is whole, the positions
  // kept until the load finishes (the level script has run then, and a
  // refused load changes nothing outside the world); RES_Version for another
  // version; RES_Fail for a short block, a position out of range or bytes after
  // it.
  int WriteRandomPositions(file_stream &f) const;
  int ReadRandomPositions(file_stream &f);

  // Heights and move costs of the cells under a rectangle of world
  // coordinates (x0, y0) to (x1, y1), from the objects standing there.
  void UpdateHeights(const rect2d &rect);
  void UpdateMoveCosts(const rect2d &rect);
  // The move cost of path cell (cx, cy) from the objects found there, in
  // query order: none is blocked; ground makes it passable, a blocking
  // object closes it again; hidden objects do not count.
  int32_t CellCost(const object_array<world_object> &objects, int cx, int cy) const;
  // The cost of the path cell under a world point; WORLD_Blocked outside.
  int32_t GetMoveCost(fixed x, fixed y) const;
  // A point in whole world pixels to the path cell or height cell under it,
  // in place, limited to the grid.
  void PointToCell(int *x, int *y) const;
  void PointToHeightCell(int *x, int *y) const;

  // Loads the level file and its companions from Folder: the world state, the
  // texts (a missing file is no failure), the type library, the samples, the
  // level script in a new script thread, the objects (and the random positions
  // when the file has them, taken last), their graphics, and files the live
  // objects in the grid. RES_Ok; RES_NoFile when the level file cannot be
  // opened, read or closed; RES_Fail when a later step fails. A failed load
  // leaves nothing registered: the level archive, the script thread and the
  // level's samples are given back.
  int LoadLevel(const char *levelFile, const char *archive = nullptr);
  // The rest of a level's load once the world state record is read (Read),
  // the stream standing at the object table (the caller closes it); name is
  // for the log. RES_Ok or RES_Fail as LoadLevel.
  int LoadFrom(file_stream &f, const char *name, const char *archive);
  // A save game's load in two halves, the world state read before. First
  // the level's type library, the saved objects and the random positions
  // when the file has them, touching nothing outside the world (the
  // objects are dropped again on failure); then the texts, the samples,
  // the graphics, the level script in a new thread (last, once nothing can
  // fail), the grid, the ambient track and the random positions. Each RES_Ok,
  // or RES_Fail with the failure logged.
  int ReadSaved(file_stream &f, const char *name, const char *archive);
  int FinishSaved(const char *name, const char *archive);
  // The graphics of every type in use and of the items, scenery and indicator
  // types, with the level archive registered meanwhile: RES_Ok, or RES_Fail at
  // the first type whose graphics do not load.
  int LoadGraphics();
  // A companion file's name: name in Folder.
  std::string LevelPath(const std::string &name) const {
    return Folder.empty() ? name : Folder + "\\" + name;
  }

  // What the world's graphics load through (its services').
  const graphics_services &Graphics() const { return Services.Graphics; }

  // The orders and behaviours of a new unit, from the services' unit
  // control; null without it (the unit then has none) or without memory.
  std::unique_ptr<unit_control> MakeUnitControl() {
    return Services.UnitControls ? Services.UnitControls->Make() : nullptr;
  }

  // A hash of everything the world saves and of the random table's
  // positions, without the wall-clock fields (PlayTime, PlayTimeStamp) and
  // the sound channels: equal for two runs that went the same way.
  uint64_t StateHash();

  char LevelFile[WORLD_NameSize] = {};
  // The folder of the level's files (a program name or host path, such as
  // the program folder's data\worlds); empty: the current directory.
  std::string Folder;
  // The base name of the level's companion files.
  char BaseName[WORLD_NameSize] = {};
  box3d Bounds;
  type_library Types;
  object_table Objects;
  spatial_grid Grid;
  side_table Sides;
  text_table Texts;
  // Its 16 px cells carry the move costs.
  std::unique_ptr<path_finder> PathFinder;
  sprite MiniMap;
  height_grid Heights;
  // World steps done since the level was made.
  int32_t Ticks = 0;
  delta_timer Timer;
  fixed CameraX, CameraY, CameraZ;
  int32_t ViewWidth = 0, ViewHeight = 0;
  // The visible objects in drawing order, rebuilt by each Draw.
  object_array<world_object> Visible;
  int32_t AmbientChannel = 0;
  // ID of the level sound playing as the ambient track, 0 none.
  int32_t AmbientSound = 0;
  // The player's side.
  int32_t OwnSide = 1;
  // Carried through the world state; read by nothing.
  int32_t Reserved[4] = {};
  // Milliseconds of real time spent in running ticks.
  int32_t PlayTime = 0;
  uint32_t PlayTimeStamp = 0;
  // The lists that area damage and trigger tests search the world with.
  search_lists Searches;

private:
  // The path finder as every world sets it up: a ring of 128 requests served
  // 9 a step, an open list of 128 cells and 65536 movers.
  static constexpr int WORLD_PathRing = 128;
  static constexpr int WORLD_PathOpenList = 128;
  static constexpr int WORLD_PathPerTick = 8;
  static constexpr int WORLD_PathMovers = 0x10000;

  void StepOnce();
  int WriteState(file_stream &f, bool withClock);
  void LoadTexts(const char *archive);
  void RunLevelScript(const char *archive);
  // Every live object into the grid.
  void FileLiveObjects();
  // Gives back what a failed load registered.
  void AbandonLoad(bool thread, bool samples);
  // The random positions a load read, into the random table's positions.
  void TakeRandomPositions();

  world_services Services;
  std::unique_ptr<object_workers> ObjectWorkers;
  bool TimerCreated = false;
  // The random positions read with the objects, until the load finishes.
  bool HasReadPositions = false;
  int32_t ReadPositions[2] = {};
};
