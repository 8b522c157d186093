#pragma once
// The in-game screen: the work function of item 700, which the interface
// script makes after a level has loaded (WorkFunction.GameDialog). It owns
// the game controller for as long as it is attached (in the item's State)
// and drives the frame on every message: the end of the mission, the pause
// and exit questions, the sound listener, the scrolling of the view and
// the object under the cursor, the command texts and the hint, the mouse
// selection and commands, and every hotkey of the game.
#include <cstdint>

#include "dialogs/di_text.h"
#include "dialogs/dialog_item.h"

class dialog_system;
class game_controller;
class work_function_table;

// Scan codes the screen reads besides those of the edit field
// (dialogs/di_text.h).
enum : int {
  SCAN_1 = 0x02,
  SCAN_0 = 0x0B,
  SCAN_Q = 0x10,
  SCAN_W = 0x11,
  SCAN_E = 0x12,
  SCAN_R = 0x13,
  SCAN_O = 0x18,
  SCAN_A = 0x1E,
  SCAN_S = 0x1F,
  SCAN_D = 0x20,
  SCAN_F = 0x21,
  SCAN_H = 0x23,
  SCAN_L = 0x26,
  SCAN_Z = 0x2C,
  SCAN_X = 0x2D,
  SCAN_C = 0x2E,
  SCAN_V = 0x2F,
  SCAN_M = 0x32,
  SCAN_F4 = 0x3E,
  SCAN_F5 = 0x3F,
  SCAN_F6 = 0x40,
  SCAN_Pause = 0xC5,
  SCAN_Up = 0xC8,
  SCAN_Down = 0xD0,
};

// The type id the debug key Shift+Ctrl+C spawns.
constexpr int32_t INGAME_DebugSpawnType = 2687;
// Two presses of a group key closer than this centre the view (ms).
constexpr uint32_t INGAME_DoubleTapMs = 300;
// A right drag of more than this (pixels, either axis) gives no command.
constexpr int INGAME_RightDragLimit = 16;
// Scrolling: the step in fixed units (16 px) and the edge band in pixels.
constexpr int32_t INGAME_ScrollStep = 4096;
constexpr int INGAME_ScrollEdge = 8;

// The work function of item 700.
int GameDialog(dialog_item *item, int msg, intptr_t a, intptr_t b);

// The controller of item 700 of the dialog system; null when there is no
// such item or it has none.
game_controller *ControllerOf(dialog_system &dialogs);

// Adds GameDialog (and the view's GameView) to the table.
void AddInGameWorkFunctions(work_function_table &table);
