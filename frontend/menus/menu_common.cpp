#include "frontend/menus/menu_common.h"

#include "dialogs/di_button.h"
#include "dialogs/dialog_system.h"
#include "engine/text/codepage.h"
#include "frontend/menus/menu_work_functions.h"
#include "frontend/shell/game_shell.h"
#include "graphics/text/font.h"
#include "platform/host_file.h"
#include "platform/main_window.h"

namespace menus {

namespace {

// The longest host path the file system takes.
constexpr std::size_t MENU_MaxPath = 4095;

} // namespace

void PressButton(dialog_item &window, work_function button) {
  dialog_system *d = window.Owner;
  if (!d) return;
  if (dialog_item *child = d->FindChild(window.ID, DLG_ExtButton, button))
    d->Call(child, MSG_LButtonUp, 0, 0);
}

void OpenOver(dialog_system &d, int32_t over, int32_t id) {
  d.ActivateDialog(over, false);
  d.PushModal(over);
  d.ActivateDialog(id, true);
  d.SetModal(id);
}

int32_t Back(dialog_item &button) {
  dialog_system &d = *button.Owner;
  d.ActivateDialog(button.ParentID, false);
  const int32_t below = d.PopModal();
  if (below != 0) d.ActivateDialog(below, true);
  return below;
}

void PopAll(dialog_system &d) {
  while (!d.ModalStack().empty())
    d.PopModal();
}

void RefreshFileList(dialog_system &d, int32_t dialogID) {
  if (dialog_item *list = d.FindChild(dialogID, DLG_Static, SYS_FileList)) d.Call(list, MSG_Refresh, 0, 0);
}

name_result TypedSaveName(dialog_item &button, std::string *name) {
  dialog_system *d = button.Owner;
  auto *edit = d ? dynamic_cast<di_edit *>(d->FindChild(button.ParentID, DLG_Edit, nullptr)) : nullptr;
  if (!edit) return NAME_NoEdit;
  const std::u16string &text = edit->Text;
  // Trailing blanks and terminators go; the first character stays.
  std::size_t n = text.size();
  while (n > 1 && (text[n - 1] == u' ' || text[n - 1] == 0))
    --n;
  name->clear();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    const unsigned char byte = Utf16ToCodePage(c);
    if (c == 0 || c == u'/' || c == u'\\' || (byte == '?' && c != u'?')) return NAME_Invalid;
    name->push_back(static_cast<char>(byte));
  }
  name->append(".sav");
  return name->size() > MENU_MaxFileName ? NAME_TooLong : NAME_Ok;
}

std::string SavePath(game_shell &shell, const std::string &name) {
  return shell.ProgramPath(("save/" + name).c_str());
}

bool SaveExists(game_shell &shell, const std::string &name) {
  bool folder = false;
  return platform::HostExists(SavePath(shell, name).c_str(), &folder) && !folder;
}

bool UsableSaveName(dialog_item &button, game_shell &shell, std::string *name) {
  name_result r = TypedSaveName(button, name);
  if (r == NAME_Ok && SavePath(shell, *name).size() > MENU_MaxPath) r = NAME_TooLong;
  switch (r) {
  case NAME_Ok:
    return true;
  case NAME_NoEdit:
    return false;
  case NAME_TooLong:
    ShowBox(button, shell, MENU_TextNameTooLong, MB_Ok);
    return false;
  case NAME_Invalid:
    ShowBox(button, shell, MENU_TextBadName, MB_Ok);
    return false;
  }
  return false;
}

void ShowBox(dialog_item &button, game_shell &shell, int32_t text, int kind, int *answer) {
  dialog_system *d = button.Owner;
  if (!d) return;
  // The caption font as the font list holds it.
  font *f = nullptr;
  if (auto *b = dynamic_cast<di_button *>(&button); b && b->CaptionFont) f = d->FindFont(b->CaptionFont->ID);
  const char16_t *words = d->InterfaceText(text);
  shell.ShowMessageBox(words ? words : u"", f, kind, 0, 0, answer);
}

void TellLoadFailed(dialog_item &button, game_shell &shell) {
  if (button.Owner && !button.Owner->FindItem(MB_Box)) ShowBox(button, shell, MENU_TextLoadFailed, MB_Ok);
}

answer_state &AnswerOf(dialog_item &button) {
  if (answer_state *s = StateOf<answer_state>(button)) return *s;
  auto made = std::make_unique<answer_state>();
  answer_state &s = *made;
  button.State = std::move(made);
  return s;
}

bool TakeYes(dialog_item &button) {
  answer_state *s = StateOf<answer_state>(button);
  if (!s || s->Answer != 1) return false;
  s->Answer = 0;
  return true;
}

void CloseProgram(dialog_item &item) {
  game_shell *shell = ShellOf(item);
  if (shell && shell->Services().Window) shell->Services().Window->Destroy();
}

int ButtonDefault(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return di_ext_button::DefaultWorkFunction(item, msg, a, b);
}

} // namespace menus
