#pragma once
// What the menus' work functions share: the scan codes of their hotkeys,
// presses of a window's buttons, the moves on the modal stack, the typed
// save name and the message boxes.
#include <cstdint>
#include <string>

#include "dialogs/di_text.h"
#include "dialogs/dialog_item.h"
#include "engine/scan_codes.h"

class dialog_system;
class game_shell;
class sprite;

namespace menus {

// A hotkey of a window and the work function of the button it presses.
struct hotkey {
  int Key;
  work_function Button;
};

// Presses the window's extended button that has the function, as a click
// would (MSG_LButtonUp with (0, 0)); nothing without one.
void PressButton(dialog_item &window, work_function button);
// The button of the key among the window's hotkeys pressed; true when the
// key was one of them.
template <std::size_t N> bool PressHotkey(dialog_item &window, int key, const hotkey (&keys)[N]) {
  for (const hotkey &k : keys)
    if (k.Key == key) {
      PressButton(window, k.Button);
      return true;
    }
  return false;
}

// Opens the dialog id over the one given: `over` deactivated, pushed as the
// dialog to return to, id activated and made modal.
void OpenOver(dialog_system &d, int32_t over, int32_t id);
// Back: the button's dialog deactivated, the one below re-activated;
// answers it (0 when there was none).
int32_t Back(dialog_item &button);
// Pops the whole modal stack.
void PopAll(dialog_system &d);
// Sends MSG_Refresh to the save-file list of the dialog.
void RefreshFileList(dialog_system &d, int32_t dialogID);

// The save file typed in the edit field beside the button.
enum name_result {
  NAME_Ok,      // *name is the file name, ".sav" appended
  NAME_NoEdit,  // no edit field beside the button
  NAME_TooLong, // longer than MENU_MaxFileName (or the folder's path)
  NAME_Invalid, // a folder separator, a 0 inside, or a character without an 8-bit form
};
name_result TypedSaveName(dialog_item &button, std::string *name);
// The host path of a save file of the save folder.
std::string SavePath(game_shell &shell, const std::string &name);
// True when the save folder holds the file (folders do not count).
bool SaveExists(game_shell &shell, const std::string &name);
// The typed name checked, with a box for a name that cannot be a file
// (the button's dialog stays); false when there is no usable name.
bool UsableSaveName(dialog_item &button, game_shell &shell, std::string *name);

// A message box with the interface text in the button's caption font; the
// answer (1 OK or Yes, 0 No) goes into *answer when it closes, or nowhere.
void ShowBox(dialog_item &button, game_shell &shell, int32_t text, int kind, int *answer = nullptr);

// After a load that failed: the player is told unless the shell already
// did (a box is open).
void TellLoadFailed(dialog_item &button, game_shell &shell);

// Where a button keeps the answer of its box until its next update.
class answer_state : public item_state {
public:
  int Answer = 0;
};
// The button's answer slot, made when missing.
answer_state &AnswerOf(dialog_item &button);
// On MSG_Update: a Yes since the last update is taken (the slot back to 0);
// true when there was one.
bool TakeYes(dialog_item &button);

// The bank picture the interface script's Ext_Name2Spr names; null when it
// names none (a failing Ext_Name2Spr is logged).
sprite *NamedPicture(dialog_system &d, const char *name);

// Closes the main window the shell was given: the message loop ends and the
// program shuts down in order.
void CloseProgram(dialog_item &item);

// The di_ext_button's default handling.
int ButtonDefault(dialog_item *item, int msg, intptr_t a, intptr_t b);

} // namespace menus
