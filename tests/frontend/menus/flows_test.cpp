// The menus as an interface script builds them, driven by scripted keys
// through the headless backends: a new game, loading, saving over a file,
// deleting, the exit question, restarting and leaving to the main menu.
#include "dialogs/dialog_system.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "frontend/menus/menu_common.h"
#include "frontend/shell/game_shell.h"
#include "tests/frontend/menus/menu_fixture.h"
#include "tests/testing/temp_dir.h"
#include "world/types/object_type.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using menu_fixture::menu_bench;
using namespace menus;

namespace {

// The main menu (100, the game submenu 200, the load dialog 300) and the
// in-game dialogs (the screen 700, the game menu 800, load 900, save 1000,
// exit 1200), each dialog's items hidden until it opens.
const char *const MenuScript = R"lua(
D = GetDialogs()
MainMenus = 0
function Window(id, fn, shown)
  local w = D:CreateItem(id, 0, 0, 0, 0)
  w:SetWorkFunction(WorkFunction[fn]())
  return w
end
function Button(id, parent, y, fn, flags)
  local b = D:CreateExtButton(id, parent, 10, y, flags, BANK.Button, 0, 0)
  b:SetWorkFunction(WorkFunction[fn]())
  return b
end
function FileDialog(id, fn, flags)
  Window(id, fn)
  D:CreateEdit(id + 50, id, 200, 10, 200, 10, flags, 1, 40)
  local list = D:CreateStatic(id + 51, id, 200, 40, flags, BANK.Panel)
  list:SetWorkFunction(WorkFunction.SYS_FileList())
end
function Menu()
  D:SetNormalFont(1)
  Window(100, 'MM_Main')
  Button(101, 100, 10, 'MM_GameBT', 5)
  Button(102, 100, 40, 'MM_ExitToOSBT', 5)
  Window(200, 'MM_Game')
  local new = Button(201, 200, 10, 'MM_NewGameBT', 0)
  new.LuaWorker = "StartLevel('squad.lvl', '')"
  Button(202, 200, 40, 'MM_LoadGameBT', 0)
  Button(203, 200, 70, 'MM_BackBT', 0)
  FileDialog(300, 'MM_Load', 0)
  Button(301, 300, 10, 'MM_LoadBT', 0)
  Button(302, 300, 40, 'MM_BackBT', 0)
end
function Dlg_MainMenu()
  MainMenus = MainMenus + 1
  D:DeleteAllItems()
  Menu()
end
Shell_MainMenu = Dlg_MainMenu
function Dlg_Game()
  local screen = D:CreateItem(700, 0, 0, 0, 0)
  D:CreateItem(710, 700, 0, 0, 5)
  Window(800, 'GM_Main')
  Button(801, 800, 10, 'GM_LoadMenuBT', 0)
  Button(802, 800, 40, 'GM_SaveMenuBT', 0)
  Button(803, 800, 70, 'GM_ExitMenuBT', 0)
  Button(804, 800, 100, 'GM_BackBT', 0)
  FileDialog(900, 'GM_Load', 0)
  Button(901, 900, 10, 'GM_LoadBT', 0)
  Button(902, 900, 40, 'GM_BackBT', 0)
  FileDialog(1000, 'GM_Save', 0)
  SaveBT = Button(1001, 1000, 10, 'GM_SaveBT', 0)
  Button(1002, 1000, 40, 'GM_DeleteBT', 0)
  Button(1003, 1000, 70, 'GM_BackBT', 0)
  Window(1200, 'GM_Exit')
  Button(1201, 1200, 10, 'GM_ExitToOSBT', 0)
  Button(1202, 1200, 40, 'GM_RestartLevelBT', 0)
  Button(1203, 1200, 70, 'GM_ExitToMainMenuBT', 0)
  Button(1204, 1200, 100, 'GM_BackBT', 0)
end
)lua";

struct flows : menu_bench {
  flows() : menu_bench(MenuScript) {}
  world *World() { return Shell->Session() ? Shell->Session()->World() : nullptr; }
  int32_t RunState() { return Shell->Session() ? Shell->Session()->RunState() : 0; }
  bool BoxOpen() { return Dialogs.FindItem(MB_Box) != nullptr; }
  // The player clicks into the edit field (the keys go there from now on)
  // and types the name.
  void Type(int editID, const std::u16string &text) {
    auto *edit = static_cast<di_edit *>(Dialogs.FindItem(editID));
    Click(edit->X + 2, edit->Y + 2);
    edit->SetText(text.c_str());
  }
  // The game menu opened from the running game, as its key does.
  void OpenGameMenu() {
    Shell->Session()->SetState(RUN_Paused);
    Dialogs.PushModal(0);
    Dialogs.ActivateDialog(MENU_GameMenu, true);
    Dialogs.SetModal(MENU_GameMenu);
  }
  void StartGame() {
    ASSERT_EQ(BuildSquadLevel("squad.lvl"), RES_Ok);
    TapKey(SCAN_G);
    TapKey(SCAN_N);
    ASSERT_NE(World(), nullptr);
  }
};

} // namespace

// New game: the script's chunk of the button starts the level with two
// strings; the menus' modal stack is left empty.
TEST(MenuFlows, NewGameStartsTheLevelTheScriptNames) {
  flows b;
  ASSERT_NE(b.Dialogs.FindItem(101), nullptr) << "the script built the menu";
  b.StartGame();
  EXPECT_STREQ(b.World()->LevelFile, "squad.lvl");
  EXPECT_EQ(b.RunState(), RUN_Running);
  EXPECT_TRUE(b.Dialogs.ModalStack().empty());
  EXPECT_NE(b.Dialogs.FindItem(MENU_GameMenu), nullptr) << "Dlg_Game built the in-game dialogs";
}

// Saving: a new name saves at once; an existing one asks first: No keeps
// the old file and the dialog, Yes replaces the file in one step (the old
// file is never deleted first) and resumes the game.
TEST(MenuFlows, SaveAsksBeforeReplacingAFile) {
  flows b;
  b.StartGame();
  b.OpenGameMenu();
  b.TapKey(SCAN_S);
  ASSERT_TRUE(b.Dialogs.IsDialogActive(MENU_GameSave));
  EXPECT_EQ(b.RunState(), RUN_Paused);
  b.Type(1050, u"first");
  b.TapKey(SCAN_Enter);
  ASSERT_TRUE(b.SaveExists("first.sav"));
  EXPECT_FALSE(b.BoxOpen());
  EXPECT_FALSE(b.Dialogs.IsDialogActive(MENU_GameSave));
  EXPECT_EQ(b.RunState(), RUN_Running);
  const std::string first = testing_support::ReadFileBytes(b.File("save/first.sav"));

  b.Frames(10); // the world moves on: the next save differs
  b.OpenGameMenu();
  b.TapKey(SCAN_S);
  b.Type(1050, u"first");
  b.TapKey(SCAN_Enter);
  ASSERT_TRUE(b.BoxOpen()) << "the name exists: a question";
  b.TapKey(SCAN_Escape); // No
  b.Frames(2);
  EXPECT_FALSE(b.BoxOpen());
  EXPECT_EQ(testing_support::ReadFileBytes(b.File("save/first.sav")), first);
  EXPECT_TRUE(b.Dialogs.IsDialogActive(MENU_GameSave)) << "No leaves everything as it was";

  b.TapKey(SCAN_Enter);
  ASSERT_TRUE(b.BoxOpen());
  b.TapKey(SCAN_Enter); // Yes
  b.Frames(2);
  EXPECT_FALSE(b.BoxOpen());
  const std::string second = testing_support::ReadFileBytes(b.File("save/first.sav"));
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_FALSE(b.Dialogs.IsDialogActive(MENU_GameSave));
  EXPECT_EQ(b.RunState(), RUN_Running);
  EXPECT_FALSE(std::filesystem::exists(b.File("save/first.sav.new")));
}

// A save the shell cannot write tells the player, and what stood there
// stays.
TEST(MenuFlows, AFailedSaveIsTold) {
  flows b;
  b.StartGame();
  std::filesystem::create_directories(b.File("save/taken.sav/inside"));
  b.OpenGameMenu();
  b.TapKey(SCAN_S);
  b.Type(1050, u"taken");
  b.TapKey(SCAN_Enter);
  ASSERT_TRUE(b.BoxOpen());
  EXPECT_TRUE(std::filesystem::is_directory(b.File("save/taken.sav")));
  EXPECT_EQ(b.RunState(), RUN_Paused) << "the box holds the game";
  b.TapKey(SCAN_Enter);
  b.Frames(2);
  EXPECT_EQ(b.RunState(), RUN_Running);
}

// Deleting asks first; the save dialog stays and lists the folder again.
// A name that is not there is told.
TEST(MenuFlows, DeleteAsksAndRefreshesTheList) {
  flows b;
  b.StartGame();
  b.WriteSave("old.sav");
  b.WriteSave("keep.sav");
  b.OpenGameMenu();
  b.TapKey(SCAN_S);
  const file_list *list = FileListOf(*b.Dialogs.FindItem(1051));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 2);
  // The delete key edits the field: the player clicks the button.
  dialog_item &deleteButton = *b.Dialogs.FindItem(1002);
  b.Type(1050, u"missing");
  b.ClickOn(deleteButton);
  ASSERT_TRUE(b.BoxOpen()) << "not found";
  b.TapKey(SCAN_Enter);
  b.Frames(2);
  b.Type(1050, u"old");
  b.ClickOn(deleteButton);
  ASSERT_TRUE(b.BoxOpen());
  EXPECT_TRUE(b.SaveExists("old.sav"));
  b.TapKey(SCAN_Enter); // Yes
  b.Frames(2);
  EXPECT_FALSE(b.SaveExists("old.sav"));
  EXPECT_TRUE(b.SaveExists("keep.sav"));
  EXPECT_EQ(list->Count(), 1);
  EXPECT_TRUE(b.Dialogs.IsDialogActive(MENU_GameSave));
}

// Loading in the game: a missing name is told and the dialog stays; a file
// that is no save game is told and the running game goes on as it was; a
// save game loads.
TEST(MenuFlows, LoadInTheGame) {
  flows b;
  b.StartGame();
  b.Frames(5);
  b.Shell->SaveGame("good.sav");
  const int32_t saved = b.World()->TickCount();
  b.WriteSave("bad.sav", "not a save game");
  b.Frames(20);
  world *running = b.World();
  const int32_t ticks = running->TickCount();
  ASSERT_GT(ticks, saved);
  b.OpenGameMenu();
  b.TapKey(SCAN_L);
  ASSERT_TRUE(b.Dialogs.IsDialogActive(MENU_GameLoad));
  b.Type(950, u"missing");
  b.TapKey(SCAN_Enter);
  EXPECT_TRUE(b.BoxOpen());
  b.TapKey(SCAN_Enter);
  b.Frames(2);
  EXPECT_TRUE(b.Dialogs.IsDialogActive(MENU_GameLoad));

  b.Type(950, u"bad");
  b.TapKey(SCAN_Enter);
  EXPECT_TRUE(b.BoxOpen()) << "the player is told";
  EXPECT_EQ(b.World(), running) << "the running game stays";
  EXPECT_EQ(b.World()->TickCount(), ticks);
  b.TapKey(SCAN_Enter);
  b.Frames(2);
  EXPECT_EQ(b.RunState(), RUN_Running);

  b.OpenGameMenu();
  b.TapKey(SCAN_L);
  b.Type(950, u"good");
  b.TapKey(SCAN_Enter);
  EXPECT_FALSE(b.BoxOpen());
  ASSERT_NE(b.World(), nullptr);
  EXPECT_EQ(b.World()->TickCount(), saved) << "the save game's world";
  EXPECT_EQ(b.RunState(), RUN_Running);
}

// Loading from the main menu: a name that is not there does nothing; a
// save game loads.
TEST(MenuFlows, LoadFromTheMainMenu) {
  flows b;
  b.StartGame();
  b.Shell->SaveGame("good.sav");
  b.Shell->EndSession();
  ASSERT_TRUE(b.Run("Dlg_MainMenu()"));
  b.TapKey(SCAN_G);
  b.TapKey(SCAN_L);
  ASSERT_TRUE(b.Dialogs.IsDialogActive(MENU_Load));
  b.Type(350, u"missing");
  b.TapKey(SCAN_Enter);
  EXPECT_FALSE(b.BoxOpen());
  EXPECT_TRUE(b.Dialogs.IsDialogActive(MENU_Load));
  EXPECT_EQ(b.World(), nullptr);
  // A file that is no save game: told, and the main menu is back.
  b.WriteSave("bad.sav", "not a save game");
  b.Type(350, u"bad");
  b.TapKey(SCAN_Enter);
  EXPECT_TRUE(b.BoxOpen());
  EXPECT_EQ(b.World(), nullptr);
  EXPECT_TRUE(b.Dialogs.IsDialogActive(MENU_Main));
  b.TapKey(SCAN_Enter);
  b.Frames(2);
  b.TapKey(SCAN_G);
  b.TapKey(SCAN_L);
  b.Type(350, u"good");
  b.TapKey(SCAN_Enter);
  ASSERT_NE(b.World(), nullptr);
  EXPECT_EQ(b.RunState(), RUN_Running);
  EXPECT_TRUE(b.Dialogs.ModalStack().empty());
}

// The native workers called by a script in a running game: numbers that are
// no live handle of the event's kind stand for nothing, answer 0 and leave
// the world as it was.
TEST(ScriptWorkers, MadeUpObjectsDoNothingInARunningGame) {
  flows b;
  b.StartGame();
  const uint64_t before = b.World()->StateHash();
  EXPECT_EQ(b.Number("wrk_GunFlash(12345, 4, 0, 0) + wrk_Explosion(-1, 4, 0, 0) + "
                     "wrk_AmmoBox(1, 5, 1, 1) + wrk_Jeep(2147483647, 1, 0, 0)"),
            0);
  EXPECT_EQ(b.World()->StateHash(), before);
}

// The exit dialog: the question closes the program only on Yes; restart
// starts the level again; the main menu ends the game and runs
// Dlg_MainMenu.
TEST(MenuFlows, TheExitDialog) {
  flows b;
  b.StartGame();
  b.Frames(20);
  const int32_t played = b.World()->TickCount();
  ASSERT_GT(played, 2);
  b.OpenGameMenu();
  b.TapKey(SCAN_Q);
  ASSERT_TRUE(b.Dialogs.IsDialogActive(MENU_GameExit));
  b.TapKey(SCAN_Q);
  ASSERT_TRUE(b.BoxOpen());
  b.TapKey(SCAN_Escape);
  b.Frames(2);
  EXPECT_TRUE(b.MainWindow.Exists()) << "No stays";

  b.TapKey(SCAN_R);
  ASSERT_NE(b.World(), nullptr);
  EXPECT_LT(b.World()->TickCount(), played) << "the level started again";
  EXPECT_STREQ(b.World()->LevelFile, "squad.lvl");
  EXPECT_EQ(b.RunState(), RUN_Running);
  EXPECT_EQ(b.Dialogs.ModalID, 0);
  EXPECT_TRUE(b.Dialogs.ModalStack().empty());

  b.OpenGameMenu();
  b.TapKey(SCAN_Q);
  b.TapKey(SCAN_M);
  EXPECT_EQ(b.Shell->Session(), nullptr);
  EXPECT_EQ(b.Number("MainMenus"), 1);
  EXPECT_NE(b.Dialogs.FindItem(MENU_Main), nullptr);
  EXPECT_EQ(b.Dialogs.FindItem(MENU_GameMenu), nullptr);

  b.StartGame();
  b.OpenGameMenu();
  b.TapKey(SCAN_Q);
  b.TapKey(SCAN_Q);
  b.TapKey(SCAN_Space);
  b.Frames(2);
  EXPECT_FALSE(b.MainWindow.Exists()) << "Space answers Yes";
}

// Params is the script's number: a script writing it on a button waiting
// for its box's answer, on the box's items or on a slider changes nothing
// the program follows.
TEST(MenuFlows, ParamsWrittenByAScriptIsOnlyANumber) {
  flows b;
  b.StartGame();
  b.WriteSave("x.sav", "old");
  ASSERT_TRUE(b.Run("slider = D:CreateStatic(1101, 1000, 10, 200, 0, BANK.Panel)\n"
                    "slider:SetWorkFunction(WorkFunction.SYS_MusicSlider())\n"
                    "slider.Params = 123456789"));
  b.OpenGameMenu();
  b.TapKey(SCAN_S);
  b.Type(1050, u"x");
  b.TapKey(SCAN_Enter);
  ASSERT_TRUE(b.BoxOpen());
  // A script answering for the player, and numbers over the box's own.
  ASSERT_TRUE(b.Run("SaveBT.Params = 1"));
  for (int id = MB_Box; id <= MB_NoButton; ++id)
    if (dialog_item *item = b.Dialogs.FindItem(id)) item->Params = 0xFFFFFFFFu;
  b.Frames(3);
  EXPECT_TRUE(b.BoxOpen());
  EXPECT_EQ(testing_support::ReadFileBytes(b.File("save/x.sav")), "old") << "no Yes came from the player";
  b.TapKey(SCAN_Escape);
  b.Frames(2);
  EXPECT_FALSE(b.BoxOpen());
  EXPECT_EQ(testing_support::ReadFileBytes(b.File("save/x.sav")), "old");

  dialog_item *slider = b.Dialogs.FindItem(1101);
  ASSERT_NE(SliderOf(*slider), nullptr);
  EXPECT_EQ(SliderOf(*slider)->Value, b.Config.MusicVolumeUsed());
  b.Dialogs.SendMessage(1101, MSG_LButtonUp, slider->W / 2, 0);
  EXPECT_EQ(SliderOf(*slider)->Value, 50);
  EXPECT_EQ(slider->Params, 123456789u);
  b.Frames(1);
}

// A type whose worker is a script function that hands its events on to a
// native worker: the handles the world gives the script take the native
// worker back to the objects, so the soldiers step as they do without a
// worker at all (the same state hash, twice).
TEST(ScriptWorkers, AScriptWorkerHandsItsEventsToANativeOne) {
  auto run = [](const char *worker) {
    random_index = random_index2 = 0;
    flows b;
    b.StartGame();
    EXPECT_TRUE(b.Run("Calls = 0\n"
                      "function Soldier(o, e, a, b) Calls = Calls + 1 return wrk_Jeep(o, e, a, b) end"));
    if (worker) b.World()->Types.GetType(1)->SetWorker(worker);
    b.Frames(40);
    return std::make_pair(b.World()->StateHash(), b.Number("Calls"));
  };
  const auto plain = run(nullptr);
  const auto scripted = run("Soldier");
  EXPECT_EQ(plain.second, 0);
  EXPECT_GT(scripted.second, 0);
  EXPECT_EQ(scripted.first, plain.first);
  EXPECT_EQ(run("Soldier"), scripted);
}

// A script worker that misuses a native worker fails on every event: each
// failure is logged with the script's message and the game goes on.
TEST(ScriptWorkers, AFailingWorkerIsLoggedAndTheGameGoesOn) {
  flows b;
  b.StartGame();
  ASSERT_TRUE(b.Run("function Broken(o, e, a, b) return wrk_Jeep(o) end"));
  b.World()->Types.GetType(1)->SetWorker("Broken");
  const int32_t ticks = b.World()->TickCount();
  b.Frames(10);
  EXPECT_GT(b.World()->TickCount(), ticks);
  EXPECT_TRUE(b.Log.Logged({"CallFunction", "Broken", "No matching overload"}));
}
