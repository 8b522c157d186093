// The command buttons of the panel and the menu, quick save and quick load
// buttons.
#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "dialogs/di_button.h"
#include "dialogs/dialog_system.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_access.h"
#include "frontend/hud/hud_leave.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/shell/game_shell.h"
#include "world/buildings/building_object.h"
#include "world/vehicles/vehicle_object.h"
#include "world/world.h"

namespace {

using command = void (*)(game_controller &c);

// A command button: a release gives its command when something is
// selected; the hit test is the plain box; everything else is the
// extended button's.
int CommandButton(dialog_item *item, int msg, intptr_t a, intptr_t b, command act) {
  if (msg == MSG_HitTest) return item->BoxTest(a, b);
  if (msg == MSG_LButtonUp) {
    game_controller *c = HudController(*item);
    if (!c || c->SelectionCount() == 0) return 1;
    act(*c);
  }
  return di_ext_button::DefaultWorkFunction(item, msg, a, b);
}

void Target(game_controller &c, int mode, int sub) {
  c.SetMode(mode);
  c.SubCommand = sub;
}

} // namespace

bool LetOut(world &w, int32_t unitId, bool garrison) {
  unit_object *unit = As<unit_object>(w.Objects.GetObject(unitId));
  unit_mind *mind = unit ? MindOf(*unit) : nullptr;
  behaviour *running = mind ? mind->List.Running() : nullptr;
  if (!running) return false;
  if (garrison ? !dynamic_cast<behaviour_garrison *>(running) : !dynamic_cast<behaviour_passenger *>(running))
    return false;
  running->State = garrison ? int32_t(GARRISON_Leaving) : int32_t(PASSENGER_Leaving);
  return true;
}

void LeaveAll(game_controller &c) {
  world *w = c.World();
  if (!w) return;
  for (int i = 0; i < c.SelectionCount(); ++i) {
    world_object *member = c.SelectionAt(i);
    if (building_object *house = As<building_object>(member)) {
      for (int32_t id : house->Occupants)
        LetOut(*w, id, true);
    } else if (vehicle_object *car = As<vehicle_object>(member)) {
      for (int32_t id : car->Crew())
        LetOut(*w, id, false);
    }
  }
}

int GI_MoveButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { Target(c, MODE_Point, SUB_Move); });
}
int GI_AttackButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { Target(c, MODE_Attack, SUB_Move); });
}
int GI_GuardButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { c.Guard(); });
}
int GI_DownUpButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { c.DownUp(); });
}
int GI_LeaveButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, LeaveAll);
}
int GI_Attack2Button(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { Target(c, MODE_Attack, SUB_Attack2); });
}
int GI_TreatButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { Target(c, MODE_Friend, SUB_Treat); });
}
int GI_RepairButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { Target(c, MODE_Friend, SUB_Repair); });
}
int GI_SpyGlassButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { Target(c, MODE_Point, SUB_Binoculars); });
}
int GI_AgitationButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_HitTest) return item->BoxTest(a, b);
  if (msg == MSG_LButtonUp) return 1;
  return di_ext_button::DefaultWorkFunction(item, msg, a, b);
}
int GI_MiningButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { Target(c, MODE_Point, SUB_LayMine); });
}
int GI_ReminingButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return CommandButton(item, msg, a, b, [](game_controller &c) { Target(c, MODE_Point, SUB_ClearMines); });
}

int GI_CancelButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_HitTest) return item->BoxTest(a, b);
  if (msg == MSG_LButtonUp) {
    game_controller *c = HudController(*item);
    if (!c) return 1;
    switch (c->Mode) {
    case MODE_Command:
    case MODE_Point:
    case MODE_Attack:
    case MODE_Friend:
      c->SetMode(MODE_Command);
      break;
    default:
      return 1;
    }
  }
  return di_ext_button::DefaultWorkFunction(item, msg, a, b);
}

int GI_GameMenuButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  // Only in a game: with the in-game screen and its controller.
  if (msg == MSG_LButtonUp && item->Owner && HudController(*item)) {
    if (game_shell *shell = HudShell(*item))
      if (game_session *session = shell->Session()) session->SetState(RUN_Paused);
    dialog_system &d = *item->Owner;
    d.PushModal(0);
    d.ActivateDialog(ID_GameMenu, true);
    d.SetModal(ID_GameMenu);
  }
  return di_ext_button::DefaultWorkFunction(item, msg, a, b);
}

namespace {

// Quick save or load, then the game runs (in the session there is then);
// only in a game, with the in-game screen and its controller.
int QuickButton(dialog_item *item, int msg, intptr_t a, intptr_t b, bool save) {
  if (msg == MSG_LButtonUp && HudController(*item))
    if (game_shell *shell = HudShell(*item)) {
      if (save)
        shell->SaveGame(SHELL_QuickSave);
      else
        shell->LoadGame(SHELL_QuickSave);
      if (game_session *session = shell->Session()) session->SetState(RUN_Running);
    }
  return di_ext_button::DefaultWorkFunction(item, msg, a, b);
}

} // namespace

int GI_QuickSaveButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return QuickButton(item, msg, a, b, true);
}
int GI_QuickLoadButton(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return QuickButton(item, msg, a, b, false);
}
