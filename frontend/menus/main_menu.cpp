// The main menu's windows and buttons.
#include "dialogs/dialog_system.h"
#include "engine/result.h"
#include "frontend/menus/menu_common.h"
#include "frontend/menus/menu_work_functions.h"
#include "frontend/shell/game_shell.h"

using namespace menus;

namespace {

// A button that opens the dialog over its own, then the default handling.
int Opener(dialog_item *item, int msg, intptr_t a, intptr_t b, int32_t id) {
  if (msg == MSG_LButtonUp && item->Owner) OpenOver(*item->Owner, item->ParentID, id);
  return ButtonDefault(item, msg, a, b);
}

} // namespace

int MM_Main(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {
      {SCAN_E, MM_ExitToOSBT}, {SCAN_O, MM_OptionsBT}, {SCAN_G, MM_GameBT}, {SCAN_C, MM_CreditsBT}};
  if (msg == MSG_Attach) item->SetFocus();
  if (msg == MSG_KeyDown) PressHotkey(*item, int(a), keys);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int MM_Game(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {
      {SCAN_Escape, MM_BackBT}, {SCAN_L, MM_LoadGameBT}, {SCAN_N, MM_NewGameBT}};
  if (msg == MSG_KeyDown) PressHotkey(*item, int(a), keys);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int MM_Load(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {{SCAN_Escape, MM_BackBT}, {SCAN_Enter, MM_LoadBT}};
  if (msg == MSG_KeyDown) PressHotkey(*item, int(a), keys);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int MM_Options(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {{SCAN_Escape, MM_BackBT}};
  if (msg == MSG_KeyDown) PressHotkey(*item, int(a), keys);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int MM_GameBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return Opener(item, msg, a, b, MENU_Game);
}
int MM_OptionsBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return Opener(item, msg, a, b, MENU_Options);
}
int MM_CreditsBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return Opener(item, msg, a, b, MENU_Credits);
}

int MM_LoadGameBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_LButtonUp && item->Owner) {
    OpenOver(*item->Owner, item->ParentID, MENU_Load);
    RefreshFileList(*item->Owner, MENU_Load);
  }
  return ButtonDefault(item, msg, a, b);
}

int MM_BackBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_LButtonUp && item->Owner) Back(*item);
  return ButtonDefault(item, msg, a, b);
}

// Leaves the menus; the script's chunk of the button starts the level.
int MM_NewGameBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_LButtonUp && item->Owner) PopAll(*item->Owner);
  return ButtonDefault(item, msg, a, b);
}

int MM_ExitToOSBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg != MSG_LButtonUp) return ButtonDefault(item, msg, a, b);
  CloseProgram(*item);
  return 0;
}

// A name that is not in the save folder does nothing. A load that fails
// after the menus closed brings the main menu back with a message.
int MM_LoadBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  const int result = ButtonDefault(item, msg, a, b);
  game_shell *shell = ShellOf(*item);
  std::string name;
  if (msg != MSG_LButtonUp || !shell || !UsableSaveName(*item, *shell, &name) || !SaveExists(*shell, name))
    return result;
  dialog_system &d = *item->Owner;
  d.ActivateDialog(item->ParentID, false);
  PopAll(d);
  if (shell->LoadGame(name.c_str()) != RES_Ok) {
    d.ActivateDialog(MENU_Main, true);
    TellLoadFailed(*item, *shell);
  }
  return result;
}
