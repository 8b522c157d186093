#pragma once
// The state of the in-game screen: what the player has selected, which
// command waits for a target, the ten selection groups, the selection
// rectangle, the object under the cursor, the answers of the exit and
// victory boxes and the hint line. The in-game screen's work function
// (GameDialog, frontend/ingame/game_dialog.h) makes it when it is attached
// to item 700 and keeps it in that item's State; the HUD and the minimap
// reach it through ControllerOf.
//
// Every command replaces the behaviour lists of the selected units that
// qualify with one new behaviour; the units' behaviours then give orders.
//
// References to world objects: the selection, the groups, the hovered
// object and the item unit are object ids, resolved through the world's
// object table at every use. The controller holds no reference counts, so
// it never gives one back twice and a save holds the world's own counts
// only. A removed object resolves to nothing and counts as dead for every
// selection and group test; UpdateCommandButtons (every update of the
// screen) drops such ids from the selection and from every group long
// before the table could give the id to a new object (a removed object
// waits 33 world steps for its purge, and the world runs at most two steps
// between two updates).
//
// Standing rules (CheckInvariants): the selection holds at most 15 ids,
// none twice, no 0, in rank order as far as its members still resolve;
// each group holds at most 15 ids, none twice, no 0.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_item.h"
#include "engine/fixed.h"

class di_game_view;
class dialog_system;
class renderer;
class sprite;
class unit_object;
class world;
class world_object;

// Cursor modes (game_controller::Mode).
enum : int {
  MODE_Command = 1,   // clicks select, right clicks command
  MODE_Drag = 2,      // dragging a selection rectangle
  MODE_RightHeld = 3, // right button held
  MODE_Point = 4,     // waiting for a point on the map
  MODE_Attack = 5,    // waiting for a target to attack
  MODE_Friend = 6,    // waiting for a friendly target
  MODE_Place = 9,     // waiting for a place for an item
};

// Which command a target mode serves (game_controller::SubCommand).
enum : int {
  SUB_Move = 0,
  SUB_ItemUse = 1,
  SUB_Binoculars = 2,
  SUB_LayMine = 3,
  SUB_ClearMines = 4,
  SUB_Attack2 = 5,
  SUB_Treat = 6,
  SUB_Repair = 7,
};

// Fixed item ids of the in-game screen.
enum : int32_t {
  ID_GameScreen = 700,
  ID_GameView = 701,
  ID_GameMenu = 800,
  ID_ExitQuestion = 1200,
  ID_DefeatDialog = 1400,
  ID_FirstCommandButton = 2001, // 2001-2012: the capability bits 0x1 .. 0x800
  ID_CancelButton = 2013,
  ID_FirstSelectionIcon = 3000, // 3000-3014
  ID_UnitPanel = 4000,          // the building or vehicle panel
};

constexpr int CONTROL_MaxSelection = 15;
constexpr int CONTROL_Groups = 10;
constexpr int CONTROL_CommandButtons = 12;
// The hint holds at most this many characters (without the terminator).
constexpr std::size_t CONTROL_HintLength = 1023;
// The pixels of one formation step.
constexpr int CONTROL_FormationStep = 24;
// Margin kept from the world's bounds by move targets, in pixels.
constexpr int CONTROL_MoveMargin = 16;

struct screen_point {
  int X = 0, Y = 0;
};
struct screen_rect {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool HasArea() const { return X2 != X1 && Y2 != Y1; }
};

// The argument of an item use: the unit that uses it, and the point or the
// object it is used on (ids; 0 none).
struct item_use_record {
  int32_t User = 0;
  point3d TargetPoint;
  int32_t TargetObject = 0;
};

// The selection and groups as the save flow keeps them: object ids.
struct saved_selection {
  std::vector<int32_t> Selection;
  std::array<std::vector<int32_t>, CONTROL_Groups> Groups;
  int32_t LastGroup = 0;
};

class game_controller : public item_state {
public:
  // Mode 1, empty selection and groups, both answers -1, no line sprites,
  // nothing hovered, no hint. The world is the one the screen shows (not
  // owned; null: every command does nothing).
  game_controller(dialog_item &item, world *shown);
  // Frees the line sprites; holds nothing of the world to give back.
  ~game_controller() override;
  game_controller(const game_controller &) = delete;
  game_controller &operator=(const game_controller &) = delete;

  void SetMode(int mode) { Mode = mode; }

  // Selection. Select takes soldiers (up to 15, in rank order), or one
  // vehicle or selectable building alone; dead, hidden and other objects
  // are refused.
  void Select(world_object *obj);
  void Deselect(world_object *obj);
  void ClearSelection();
  // The click or rectangle selection at the end of a left drag.
  void SelectAt(bool add);
  bool IsSelected(const world_object *obj) const;
  int SelectionCount() const { return int(Selection.size()); }
  // Member i resolved; null when it is gone from the world.
  world_object *SelectionAt(int i) const;
  const std::vector<int32_t> &SelectionIds() const { return Selection; }

  // Groups (0 for key 1 .. 9 for key 0). Store: with a non-empty selection
  // the group becomes its live own members. Recall: with a non-empty
  // group, the selection is emptied unless add, then its live own members
  // are selected. Both answer whether the group was changed or recalled.
  bool StoreGroup(int g);
  bool RecallGroup(int g, bool add);
  const std::vector<int32_t> &Group(int g) const { return Groups[std::size_t(g)]; }
  // The camera point of the view centred on the selection; false for an
  // empty selection.
  bool SelectionCentre(fixed &x, fixed &y) const;

  // What the save flow keeps, and what it gives back after a load (ids
  // that name no object there are dropped; the selection is rebuilt
  // through Select, so its rules hold).
  saved_selection SavedGroups() const;
  void RestoreGroups(const saved_selection &saved);

  // The drag rectangle's line sprites and their drawing.
  void MakeDragRect();
  void DrawDragRect(renderer &out);
  void DrawSelectionBars(renderer &out);
  void DrawCursorInfo(renderer &out);

  // Commands.
  void MoveTo(point2d point);
  void Attack(int32_t id);
  void EnterBuilding(int32_t id);
  void BoardVehicle(int32_t id);
  void PickUp(int32_t id);
  void Guard();
  void DownUp();
  void Attack2(int32_t id);
  void Treat(int32_t id);
  void Repair(int32_t id);
  // The binoculars point command: no effect.
  void Agitate(point2d point);
  void LayMine(point2d point);
  void ClearMines(point2d point);

  // HUD visibility, once per update of the screen (UpdateCommandButtons
  // runs UpdateSelectionIcons and cleans the selection and the groups).
  void UpdateSelectionIcons(dialog_item &item);
  void UpdateCommandButtons(dialog_item &item);

  // The hint line: the text cut to 1023 characters (never inside a
  // colour escape or a surrogate pair), shown for ms from now.
  void ShowHint(const char16_t *text, int ms);
  void ClearHint() { Hint.clear(); }
  bool HasHint() const { return !Hint.empty(); }
  const std::u16string &HintText() const { return Hint; }

  // The object under the cursor, resolved; null when none or gone.
  world_object *Hovered() const;
  void SetHovered(world_object *obj);
  // The unit whose usable items the item icons show; null when none.
  unit_object *ItemUnit() const;

  world *World() const { return Shown; }
  dialog_item &Item() const { return Screen; }
  // The game view item 701 of the screen's dialog system; null when there
  // is none.
  di_game_view *View() const;

  // For the tests: the standing rules above.
  bool CheckInvariants() const;

  int Mode = MODE_Command;
  int SubCommand = SUB_Move;
  item_use_record ItemUse;
  int ItemSlot = 0;
  int32_t ItemType = 0;
  screen_point DragAnchor;
  screen_rect DragRect;
  std::unique_ptr<sprite> HLine, VLine;
  screen_point RightPress, RightCurrent;
  point2d RightCamera;
  int ExitAnswer = -1;
  int VictoryAnswer = -1;
  uint32_t LastGroupTime = 0;
  int LastGroup = 0;
  uint32_t HintStart = 0;
  int HintDuration = 0;
  // The cursor slot DrawCursorInfo set last.
  int CursorSlot = 0;

private:
  // The bank ranges of the bars ("HealthLineS" .. "HealthLineE",
  // "AmmoLineS" .. "AmmoLineE"), asked of the script until it names them.
  void NameBars();
  int32_t Bars[4] = {};

  dialog_item &Screen;
  world *Shown;
  std::vector<int32_t> Selection;
  std::array<std::vector<int32_t>, CONTROL_Groups> Groups;
  int32_t HoveredId = 0;
  int32_t ItemUnitId = 0;
  std::u16string Hint;
};

// The rank of a type's subclass in the selection (higher stands earlier).
int SelectionRank(uint32_t typeFlags);

// The hint text cut to at most max characters at a character boundary:
// never inside a surrogate pair or a colour escape.
std::u16string CutHint(const char16_t *text, std::size_t max);
