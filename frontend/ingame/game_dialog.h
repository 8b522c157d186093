#pragma once
// The in-game screen: the work function of item 700, which the interface
// script makes after a level has loaded (WorkFunction.GameDialog). It owns
// the game controller for as long as it is attached (in the item's State)
// and drives the frame on every message: the end of the mission, the pause
// and exit questions, the sound listener, the scrolling of the view and
// the object under the cursor, the command texts and the hint, the mouse
// selection and commands, and every hotkey of the game.
#include <cstdint>

#include "dialogs/dialog_item.h"

class dialog_system;
class game_controller;
class work_function_table;

// Scan codes the screen reads.
enum : int {
  KEY_Esc = 0x01,
  KEY_1 = 0x02,
  KEY_0 = 0x0B,
  KEY_Q = 0x10,
  KEY_W = 0x11,
  KEY_E = 0x12,
  KEY_R = 0x13,
  KEY_O = 0x18,
  KEY_LCtrl = 0x1D,
  KEY_A = 0x1E,
  KEY_S = 0x1F,
  KEY_D = 0x20,
  KEY_F = 0x21,
  KEY_H = 0x23,
  KEY_L = 0x26,
  KEY_LShift = 0x2A,
  KEY_Z = 0x2C,
  KEY_X = 0x2D,
  KEY_C = 0x2E,
  KEY_V = 0x2F,
  KEY_M = 0x32,
  KEY_RShift = 0x36,
  KEY_LAlt = 0x38,
  KEY_F4 = 0x3E,
  KEY_F5 = 0x3F,
  KEY_F6 = 0x40,
  KEY_F10 = 0x44,
  KEY_F11 = 0x57,
  KEY_F12 = 0x58,
  KEY_RCtrl = 0x9D,
  KEY_RAlt = 0xB8,
  KEY_Pause = 0xC5,
  KEY_Up = 0xC8,
  KEY_Left = 0xCB,
  KEY_Right = 0xCD,
  KEY_Down = 0xD0,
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
