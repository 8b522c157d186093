#pragma once
// The work functions of the in-game panel, which the interface script
// builds from ordinary dialog items and gives these functions by name
// (WorkFunction.GI_MoveButton and so on): the command buttons, the menu,
// quick save and quick load buttons, the unit icons of the selection, the
// item icons, the weapon, shield and location icons, the minimap, and the
// frame-rate and version lines; and the screen size for the script.
//
// Every one of them looks up the in-game screen (item 700) and its game
// controller at each message and keeps no pointer to either. An item made
// before the screen or its controller exists, or one that outlives them,
// behaves as it would with an empty selection: it draws what its class
// draws and acts on nothing. What an item makes at run time (composed
// pictures, tooltips, the minimap's pictures) lives in the item's State
// and goes with it.
#include <cstdint>

#include "dialogs/dialog_item.h"

class video_device;

// The first item icon's ID; icon n is ID_FirstItemIcon + n.
constexpr int32_t ID_FirstItemIcon = 2021;
class work_function_table;

// Command buttons (di_ext_button). A release sets the controller's mode and
// sub-command or gives the command to the selection; with an empty
// selection the buttons from move to clear mines answer 1 and do nothing.
int GI_MoveButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_AttackButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_GuardButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_DownUpButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
// Every selected building's garrison and every selected vehicle's
// passengers get out.
int GI_LeaveButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_Attack2Button(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_TreatButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_RepairButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_SpyGlassButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
// The agitation command does nothing in the game: a release answers 1.
int GI_AgitationButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_MiningButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_ReminingButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
// Back to the command mode from the point, attack and friend modes; in the
// other modes (the place mode of an item among them) nothing.
int GI_CancelButton(dialog_item *item, int msg, intptr_t a, intptr_t b);

// The game menu (dialog 800) opens as a modal dialog and the game pauses.
int GI_GameMenuButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
// Saves or loads "QuickSave.sav", then the game runs.
int GI_QuickSaveButton(dialog_item *item, int msg, intptr_t a, intptr_t b);
int GI_QuickLoadButton(dialog_item *item, int msg, intptr_t a, intptr_t b);

// Unit picture i (items 3000 + i, di_static) of the selection, of a
// selected building's occupants or of a selected vehicle's crew, with its
// health and ammunition bars.
int GI_ObjectIcon(dialog_item *item, int msg, intptr_t a, intptr_t b);
// The weapon figures of a single selected unit (di_static), as a label and
// a tooltip.
int GI_AttackIcon(dialog_item *item, int msg, intptr_t a, intptr_t b);
// Draws nothing and answers 0 to everything: the panel keeps its place.
int GI_ShieldIcon(dialog_item *item, int msg, intptr_t a, intptr_t b);
// The icon of a selected vehicle or building (di_static).
int GI_LocationIcon(dialog_item *item, int msg, intptr_t a, intptr_t b);
// Usable carried item n (items 2021 + n, di_ext_button) of the
// controller's item unit: its icon over the button's pictures, its tooltip,
// its use on a click and its drop on a right click.
int GI_ItemIcon(dialog_item *item, int msg, intptr_t a, intptr_t b);

// The minimap (di_static): the world's overview picture with the player's
// units and the view rectangle; a left click moves the view, a right click
// sends the selection.
int GI_SmallMap(dialog_item *item, int msg, intptr_t a, intptr_t b);

// Text lines (di_text): "FPS n" while the configuration's show-FPS bit is
// set, and the version.
int FpsString(dialog_item *item, int msg, intptr_t a, intptr_t b);
int VerString(dialog_item *item, int msg, intptr_t a, intptr_t b);

// The display's size in pixels, for the script.
int GetScreenWidth(const video_device &video);
int GetScreenHeigth(const video_device &video);

// Adds every function above that an item can carry, under its own name.
void AddHudWorkFunctions(work_function_table &table);
