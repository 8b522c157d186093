// The menus' windows and buttons driven by scripted keys and clicks: the
// moves on the modal stack, the hotkeys, the typed save name.
#include "dialogs/dialog_system.h"
#include "frontend/menus/menu_common.h"
#include "tests/frontend/menus/menu_fixture.h"

#include <gtest/gtest.h>

#include <string>

using menu_fixture::menu_bench;
using namespace menus;

namespace {

// The main menu and its dialogs, as an interface script makes them.
struct main_menu : menu_bench {
  main_menu() {
    Window(MENU_Main, "MM_Main");
    Button(101, MENU_Main, 10, 10, "MM_GameBT");
    Button(102, MENU_Main, 10, 40, "MM_OptionsBT");
    Button(103, MENU_Main, 10, 70, "MM_CreditsBT");
    Button(104, MENU_Main, 10, 100, "MM_ExitToOSBT");
    Window(MENU_Game, "MM_Game", false);
    Button(201, MENU_Game, 10, 10, "MM_NewGameBT");
    Button(202, MENU_Game, 10, 40, "MM_LoadGameBT");
    Button(203, MENU_Game, 10, 70, "MM_BackBT");
    Window(MENU_Load, "MM_Load", false);
    Button(301, MENU_Load, 10, 10, "MM_LoadBT");
    Button(302, MENU_Load, 10, 40, "MM_BackBT");
    Edit(303, MENU_Load, u"");
    Control(304, MENU_Load, 100, 100, 120, 55, "SYS_FileList");
    for (int id : {MENU_Options, MENU_Credits}) {
      Window(id, id == MENU_Options ? "MM_Options" : "MM_Credits", false);
      Button(id + 1, id, 10, 10, "MM_BackBT");
    }
  }
};

// The dialogs shown, in id order.
std::vector<int32_t> Shown(dialog_system &d) {
  std::vector<int32_t> shown;
  for (int id : {100, 200, 300, 400, 500, 800, 900, 1000, 1100, 1200})
    if (d.IsDialogActive(id)) shown.push_back(id);
  return shown;
}

} // namespace

// Each hotkey presses its window's button; opening pushes the dialog to
// return to, Back pops it; Esc on the load dialog returns to the game
// submenu; a new game leaves the modal stack empty; E closes the program.
TEST(MainMenu, HotkeysMoveBetweenTheDialogsOnTheModalStack) {
  main_menu b;
  EXPECT_EQ(b.Dialogs.FocusID, MENU_Main) << "the main menu takes the keyboard";
  b.WriteSave("one.sav");
  struct step {
    int Key;
    std::vector<int32_t> Shown;
    int32_t Modal;
    std::size_t Stack;
  } steps[] = {
      {SCAN_G, {200}, 200, 1},    {SCAN_L, {300}, 300, 2},    {SCAN_Escape, {200}, 200, 1},
      {SCAN_Escape, {100}, 0, 0}, {SCAN_O, {400}, 400, 1},    {SCAN_Escape, {100}, 0, 0},
      {SCAN_C, {500}, 500, 1},    {SCAN_Escape, {100}, 0, 0}, {SCAN_G, {200}, 200, 1},
      {SCAN_N, {200}, 0, 0},
  };
  for (const step &s : steps) {
    SCOPED_TRACE(s.Key);
    b.TapKey(s.Key);
    EXPECT_EQ(Shown(b.Dialogs), s.Shown);
    EXPECT_EQ(b.Dialogs.ModalID, s.Modal);
    EXPECT_EQ(b.Dialogs.ModalStack().size(), s.Stack);
    if (s.Key == SCAN_L) {
      const file_list *list = FileListOf(*b.Dialogs.FindItem(304));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->Count(), 1) << "the load dialog lists the save folder when it opens";
      EXPECT_EQ(static_cast<di_edit *>(b.Dialogs.FindItem(303))->Text.substr(0, 3), u"one");
    }
  }
  // A click works as the key does.
  b.Dialogs.ActivateDialog(MENU_Game, false);
  b.Dialogs.ActivateDialog(MENU_Main, true);
  b.ClickOn(*b.Dialogs.FindItem(102));
  EXPECT_EQ(Shown(b.Dialogs), std::vector<int32_t>{400});
  b.TapKey(SCAN_Escape);
  ASSERT_TRUE(b.MainWindow.Exists());
  b.TapKey(SCAN_E);
  EXPECT_FALSE(b.MainWindow.Exists()) << "E leaves without a question";
}

// The game menu's dialogs open over it and go back to it; the load dialog
// swallows every key it does not know.
TEST(GameMenu, HotkeysMoveBetweenTheDialogsOnTheModalStack) {
  menu_bench b;
  b.Window(MENU_GameMenu, "GM_Main");
  b.Button(801, MENU_GameMenu, 10, 10, "GM_LoadMenuBT");
  b.Button(802, MENU_GameMenu, 10, 40, "GM_SaveMenuBT");
  b.Button(803, MENU_GameMenu, 10, 70, "GM_ExitMenuBT");
  b.Button(804, MENU_GameMenu, 10, 100, "GM_OptionsMenuBT");
  b.Button(805, MENU_GameMenu, 10, 130, "GM_BackBT");
  const char *windows[] = {"GM_Load", "GM_Save", "GM_Options", "GM_Exit"};
  int i = 0;
  for (int id : {MENU_GameLoad, MENU_GameSave, MENU_GameOptions, MENU_GameExit}) {
    b.Window(id, windows[i++], false);
    b.Button(id + 1, id, 10, 10, "GM_BackBT");
  }
  b.Dialogs.SetModal(MENU_GameMenu);
  struct step {
    int Key;
    std::vector<int32_t> Shown;
    std::size_t Stack;
  } steps[] = {
      {SCAN_S, {1000}, 1},     {SCAN_Escape, {800}, 0}, {SCAN_L, {900}, 1},      {SCAN_Q, {900}, 1},
      {SCAN_Escape, {800}, 0}, {SCAN_O, {1100}, 1},     {SCAN_Escape, {800}, 0}, {SCAN_Q, {1200}, 1},
      {SCAN_Escape, {800}, 0}, {SCAN_Escape, {}, 0},
  };
  for (const step &s : steps) {
    SCOPED_TRACE(s.Key);
    b.TapKey(s.Key);
    EXPECT_EQ(Shown(b.Dialogs), s.Shown);
    EXPECT_EQ(b.Dialogs.ModalStack().size(), s.Stack);
  }
}

// The name typed beside a button: trailing blanks go and ".sav" comes;
// names that cannot be a file of the save folder are told apart, never cut.
TEST(TypedSaveName, IsTheEditTextWithItsExtensionOrRefused) {
  menu_bench b;
  b.Window(MENU_GameSave, "GM_Save");
  di_ext_button *button = b.Button(1001, MENU_GameSave, 10, 10, "GM_SaveBT");
  di_edit *edit = b.Edit(1002, MENU_GameSave, u"");
  const std::u16string longest(MENU_MaxFileName - 4, u'x');
  struct typed {
    std::u16string Text;
    name_result Result;
    std::string Name;
  } cases[] = {
      {u"abc   ", NAME_Ok, "abc.sav"},
      {u" ", NAME_Ok, " .sav"},
      {u"\u0418\u0433\u0440\u0430", NAME_Ok, "\xC8\xE3\xF0\xE0.sav"}, // the code page's Cyrillic
      {longest, NAME_Ok, std::string(longest.begin(), longest.end()) + ".sav"},
      {longest + u"y", NAME_TooLong, ""},
      {u"../x", NAME_Invalid, ""},
      {u"a\\b", NAME_Invalid, ""},
      {u"\u4E2D", NAME_Invalid, ""},
  };
  for (const typed &t : cases) {
    edit->MaxLength = 400;
    edit->SetText(t.Text.c_str());
    std::string name;
    EXPECT_EQ(TypedSaveName(*button, &name), t.Result) << name;
    if (t.Result == NAME_Ok) EXPECT_EQ(name, t.Name);
  }
  b.Dialogs.DeleteItem(1002);
  b.Frames(1);
  std::string name;
  EXPECT_EQ(TypedSaveName(*button, &name), NAME_NoEdit);
}
