#pragma once
// What the panel's work functions reach, looked up afresh at every message
// and answered as null when it is not there: the in-game screen's
// controller, the world it shows, the game view, the shell.
#include <cstdint>

class dialog_item;
class di_game_view;
class game_controller;
class game_shell;
class object_type;
class renderer;
class sprite;
class world;

// The controller of item 700 of the item's dialog system.
game_controller *HudController(dialog_item &item);
// The game view (item 701) of the item's dialog system.
di_game_view *HudView(dialog_item &item);
// The world the screen shows: the controller's, else the view's.
world *HudWorld(dialog_item &item);
game_shell *HudShell(dialog_item &item);

// Whether a Shift key is held (state held of the item's input system).
bool ShiftHeld(const dialog_item &item);

// The icon picture of a type: the first frame of its animation 2, when it
// has pixels to draw; null otherwise.
sprite *IconFrame(object_type *type);
// Queues a picture on the screen (draw id 1, no effects); nothing for null.
void DrawScreenSprite(renderer &out, sprite *picture, int x, int y);

// A range of bank pictures the interface script names (Ext_Name2Spr), as
// first and last index; 0 for names the script does not know.
struct bank_range {
  int First = 0, Last = 0;
};
bank_range NamedRange(dialog_item &item, const char *first, const char *last);
