#pragma once
// A small level for the in-game screen's tests, with the screen items of
// the level start made by hand: the game view 701 (640 x 480, camera at the
// origin) and the screen 700 running GameDialog, in a dialog system of
// their own with input set by hand. Sides 1 (own) and 2 (hostile to each
// other), and the types below; units are added where a test wants them.
// Draw() draws the world through the view, as a frame does, so that the
// pickers see its visible list.
#include <cstdint>

#include "dialogs/dialog_system.h"
#include "engine/input_system.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/ingame/game_dialog.h"
#include "graphics/renderer.h"
#include "tools/level_builder/level_builder.h"
#include "world/units/unit_object.h"

namespace ingame_testing {

enum : int32_t {
  TYPE_Soldier = 10,  // subclass 0, rank 0
  TYPE_Sergeant = 11, // subclass 1, rank 10
  TYPE_Medic = 12,    // subclass 4, rank 9
  TYPE_Tank = 20,
  TYPE_House = 30,
  TYPE_Crate = 40,  // an item
  TYPE_Tree = 50,   // active scenery (class 7)
  TYPE_Rifle = 60,  // a weapon of range 100
  TYPE_Cannon = 61, // a weapon of range 300
  TYPE_Marker = 70, // the move indicator
  TYPE_Target = 71, // the attack indicator
};

constexpr int PITCH_Width = 640, PITCH_Height = 480;
// Frames are 8 x 8 with the hot spot at (4, 8): an object at the camera
// point covers the view box (316, 232) to (324, 240).
constexpr int PITCH_Frame = 8;

struct pitch {
  explicit pitch(bool indicators = false);

  // A unit of the type at (x, y) px with every capability, full health.
  unit_object *Unit(int32_t type, int x, int y, int32_t side = 1);
  world_object *Object(int32_t type, int x, int y, int32_t side = 0);
  // A tank with the soldier as its crew (the soldier hidden aboard).
  unit_object *MannedTank(int x, int y, int32_t side = 1);
  void Draw();

  // Messages to the screen item, positions relative to it.
  int Send(int msg, intptr_t a = 0, intptr_t b = 0) { return Dialogs.Call(Item, msg, a, b); }
  int Key(int scan) { return Send(MSG_KeyDown, scan); }
  void Hold(int scan, bool held = true) { Input.Keys[scan] = held ? KEY_Held : KEY_Up; }
  // Hovers over the object: as if the cursor's update had found it.
  void Hover(world_object *obj) { C->SetHovered(obj); }

  level_builder Level;
  world &W;
  renderer Screen;
  input_system Input;
  dialog_system Dialogs;
  di_game_view *View = nullptr;
  dialog_item *Item = nullptr;
  game_controller *C = nullptr;
};

} // namespace ingame_testing
