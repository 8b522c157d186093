// The in-game menu's windows and buttons.
#include "dialogs/dialog_system.h"
#include "engine/audio/audio_system.h"
#include "engine/result.h"
#include "engine/script/script_interpreter.h"
#include "frontend/menus/menu_common.h"
#include "frontend/menus/menu_work_functions.h"
#include "frontend/shell/game_shell.h"
#include "platform/host_file.h"
#include "platform/sound_library.h"
#include "world/world.h"

#include <cstring>
#include <string>

using namespace menus;

namespace {

game_session *SessionOf(dialog_item &item) {
  game_shell *shell = ShellOf(item);
  return shell ? shell->Session() : nullptr;
}

void SetRunState(dialog_item &item, int32_t state) {
  if (game_session *s = SessionOf(item)) s->SetState(state);
}

// Opens one of the game menu's dialogs: over the game menu when the button
// sits in it, else (a key or button of the in-game screen) over the paused
// game. The load and save dialogs show the save folder.
int Opener(dialog_item *item, int msg, intptr_t a, intptr_t b, int32_t id) {
  if (msg == MSG_LButtonUp && item->Owner) {
    dialog_system &d = *item->Owner;
    int32_t below = 0;
    if (d.IsDialogActive(item->ParentID)) {
      below = item->ParentID;
      d.ActivateDialog(below, false);
    } else {
      SetRunState(*item, RUN_Paused);
    }
    d.PushModal(below);
    d.ActivateDialog(id, true);
    d.SetModal(id);
    if (id == MENU_GameLoad || id == MENU_GameSave) RefreshFileList(d, id);
  }
  return ButtonDefault(item, msg, a, b);
}

// The in-game dialogs deleted and the dialog system's input state cleared,
// before the world they show goes: every item lets go of it first.
void CloseInGameDialogs(dialog_system &d) {
  for (int32_t id = MENU_InGame; id <= MENU_LastInGame; id += 100)
    d.DeleteItem(id);
  PopAll(d);
  const std::vector<int32_t> active = d.ActiveDialogs();
  for (int32_t id : active)
    d.ActivateDialog(id, false);
  d.ModalID = d.FocusID = d.HoverID = d.CaptureID = 0;
  d.PurgeDeleted();
}

// A confirmed button: its box's Yes is acted on at the next update.
int AskThenConfirm(dialog_item *item, int msg) {
  if (msg == MSG_Update && TakeYes(*item) && item->Owner) item->Owner->Call(item, MSG_Confirmed, 0, 0);
  return 0;
}

} // namespace

int GM_Main(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {{SCAN_Escape, GM_BackBT},
                                    {SCAN_Q, GM_ExitMenuBT},
                                    {SCAN_O, GM_OptionsMenuBT},
                                    {SCAN_S, GM_SaveMenuBT},
                                    {SCAN_L, GM_LoadMenuBT}};
  if (msg == MSG_KeyDown) PressHotkey(*item, int(a), keys);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

// Every other key goes nowhere.
int GM_Load(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {{SCAN_Escape, GM_BackBT}, {SCAN_Enter, GM_LoadBT}};
  if (msg != MSG_KeyDown) return dialog_item::DefaultWorkFunction(item, msg, a, b);
  PressHotkey(*item, int(a), keys);
  return 1;
}

int GM_Save(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {
      {SCAN_Escape, GM_BackBT}, {SCAN_Enter, GM_SaveBT}, {SCAN_Delete, GM_DeleteBT}};
  if (msg == MSG_KeyDown) PressHotkey(*item, int(a), keys);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int GM_Exit(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {{SCAN_Escape, GM_BackBT},
                                    {SCAN_Q, GM_ExitToOSBT},
                                    {SCAN_R, GM_RestartLevelBT},
                                    {SCAN_M, GM_ExitToMainMenuBT}};
  if (msg == MSG_KeyDown) PressHotkey(*item, int(a), keys);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int GM_Options(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  static constexpr hotkey keys[] = {{SCAN_Escape, GM_BackBT}};
  if (msg == MSG_KeyDown) PressHotkey(*item, int(a), keys);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int GM_LoadMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return Opener(item, msg, a, b, MENU_GameLoad);
}
int GM_SaveMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return Opener(item, msg, a, b, MENU_GameSave);
}
int GM_ExitMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return Opener(item, msg, a, b, MENU_GameExit);
}
int GM_OptionsMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return Opener(item, msg, a, b, MENU_GameOptions);
}

// With no menu below, the game resumes.
int GM_BackBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_LButtonUp && item->Owner && Back(*item) == 0) SetRunState(*item, RUN_Running);
  return ButtonDefault(item, msg, a, b);
}

// A load that fails leaves the running game as it was and says so.
int GM_LoadBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  const int result = ButtonDefault(item, msg, a, b);
  game_shell *shell = ShellOf(*item);
  std::string name;
  if (msg != MSG_LButtonUp || !shell || !UsableSaveName(*item, *shell, &name)) return result;
  if (!SaveExists(*shell, name)) {
    ShowBox(*item, *shell, MENU_TextNotFound, MB_Ok);
    return result;
  }
  dialog_system &d = *item->Owner;
  d.ActivateDialog(item->ParentID, false);
  PopAll(d);
  const int loaded = shell->LoadGame(name.c_str());
  SetRunState(*item, RUN_Running);
  if (loaded != RES_Ok) TellLoadFailed(*item, *shell);
  return result;
}

// An existing file is overwritten only after a Yes, and then replaced in
// one step by the shell's save: a failed save leaves the old file whole.
int GM_SaveBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_Attach) AnswerOf(*item);
  const int result = ButtonDefault(item, msg, a, b);
  AskThenConfirm(item, msg);
  game_shell *shell = ShellOf(*item);
  std::string name;
  if ((msg != MSG_LButtonUp && msg != MSG_Confirmed) || !shell || !UsableSaveName(*item, *shell, &name))
    return result;
  if (msg == MSG_LButtonUp) {
    if (!SaveExists(*shell, name)) {
      item->Owner->Call(item, MSG_Confirmed, 0, 0);
    } else {
      answer_state &answer = AnswerOf(*item);
      answer.Answer = 0;
      ShowBox(*item, *shell, MENU_TextOverwrite, MB_YesNo, &answer.Answer);
    }
    return result;
  }
  dialog_system &d = *item->Owner;
  d.ActivateDialog(item->ParentID, false);
  PopAll(d);
  const int saved = shell->SaveGame(name.c_str());
  SetRunState(*item, RUN_Running);
  if (saved != RES_Ok) ShowBox(*item, *shell, MENU_TextSaveFailed, MB_Ok);
  return result;
}

// The save dialog stays open and lists the folder again.
int GM_DeleteBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_Attach) AnswerOf(*item);
  const int result = ButtonDefault(item, msg, a, b);
  AskThenConfirm(item, msg);
  game_shell *shell = ShellOf(*item);
  std::string name;
  if ((msg != MSG_LButtonUp && msg != MSG_Confirmed) || !shell || !UsableSaveName(*item, *shell, &name))
    return result;
  if (msg == MSG_LButtonUp) {
    if (!SaveExists(*shell, name)) {
      ShowBox(*item, *shell, MENU_TextNotFound, MB_Ok);
    } else {
      answer_state &answer = AnswerOf(*item);
      answer.Answer = 0;
      ShowBox(*item, *shell, MENU_TextDelete, MB_YesNo, &answer.Answer);
    }
    return result;
  }
  if (!platform::HostDelete(SavePath(*shell, name).c_str()))
    ShowBox(*item, *shell, MENU_TextDeleteFailed, MB_Ok);
  RefreshFileList(*item->Owner, MENU_GameSave);
  return result;
}

int GM_ExitToOSBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_Attach) AnswerOf(*item);
  if (msg == MSG_LButtonUp) {
    if (game_shell *shell = ShellOf(*item)) {
      answer_state &answer = AnswerOf(*item);
      answer.Answer = 0;
      ShowBox(*item, *shell, MENU_TextExit, MB_YesNo, &answer.Answer);
    }
  } else if (msg == MSG_Update && TakeYes(*item)) {
    CloseProgram(*item);
  }
  return ButtonDefault(item, msg, a, b);
}

int GM_RestartLevelBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg != MSG_LButtonUp) return ButtonDefault(item, msg, a, b);
  game_shell *shell = ShellOf(*item);
  game_session *session = shell ? shell->Session() : nullptr;
  world *w = session ? session->World() : nullptr;
  if (!w) return 1;
  const std::string level(w->LevelFile, strnlen(w->LevelFile, sizeof w->LevelFile));
  CloseInGameDialogs(*item->Owner);
  shell->StartLevel(level.c_str());
  return 1;
}

int GM_ExitToMainMenuBT(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg != MSG_LButtonUp || !item->Owner) return ButtonDefault(item, msg, a, b);
  dialog_system &d = *item->Owner;
  if (d.Services.Audio && d.Services.Audio->Library())
    d.Services.Audio->Library()->ChannelGroupStop(platform::SOUND_GroupEffects);
  CloseInGameDialogs(d);
  if (game_shell *shell = ShellOf(*item)) shell->EndSession();
  if (d.Services.Script) d.Services.Script->RunString("Dlg_MainMenu()");
  return 1;
}
