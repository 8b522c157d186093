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
#include "engine/scan_codes.h"

class dialog_system;
class game_controller;
class work_function_table;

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
