// The script interface as the interface script uses it: the classes with
// their bases, properties and methods, the globals and the two tables, and
// scripts that misuse them.
#include "dialogs/di_button.h"
#include "dialogs/di_text.h"
#include "engine/result.h"
#include "frontend/hud/hud.h"
#include "frontend/ingame/game_dialog.h"
#include "frontend/menus/menu_work_functions.h"
#include "frontend/script/script_interface.h"
#include "frontend/shell/game_shell.h"
#include "tests/frontend/script/script_fixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <set>
#include <string>

using script_fixture::script_bench;

namespace {

int SomeWork(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

} // namespace

// Each class reads and writes its own properties and those of its bases, and
// its methods reach the program's object.
TEST(ScriptInterface, ClassesOfferTheirPropertiesAndMethodsWithThoseOfTheirBases) {
  script_bench b;
  b.UseTestBank();
  const int handle = b.Dialogs.WorkFunctions.Add("MM_Main", SomeWork, DLG_Item);
  ASSERT_TRUE(
      b.Run("d = GetDialogs()\n"
            "item = d:CreateItem(10, 0, 1, 2, 5)\n"
            "item.W = 30 item.H = 40 item.Flags = 4 item.Params = 77 item.LuaWorker = 'Go()'\n"
            "item:SetWorkFunction(WorkFunction.MM_Main())\n"
            "st = d:CreateStatic(11, 10, 3, 4, 5, 1)\n"
            "st:SetTooltip(100, 50, 0, 1, 3, 99)\n"
            "bt = d:CreateButton(12, 10, 5, 6, 5, 2)\n"
            "bt.Type = 2 bt.State = 2 bt.ActSound = 8 bt.PushSound = 9\n"
            "bt:SetText(1, 0, 1, 3)\n"
            "ext = d:CreateExtButton(13, 10, 7, 8, 5, 1, 2, 3)\n"
            "ext.ID = 14 ext.X = 70 ext.Type = 3 ext.ActSound = 6 ext.ActSprite = nil\n"
            "tx = d:CreateText(15, 10, 9, 10, 5, 1, 0)\n"
            "ed = d:CreateEdit(16, 10, 11, 12, 60, 10, 5, 1, 8)\n"
            "ed.Y = 13\n"
            "sum = item.X + item.Y + item.W + st.ParentID + bt.Type + ext.ID + tx.ID + ed.Y + item.Params\n"
            "pictures = (st.MainSprite and 1 or 0) + (ext.ActSprite and 10 or 0) + "
            "(ext.PushSprite and 100 or 0)"));
  dialog_item *item = b.Dialogs.FindItem(10);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->W, 30);
  EXPECT_EQ(item->H, 40);
  EXPECT_EQ(item->Flags, 4u);
  EXPECT_EQ(item->Params, 77u);
  EXPECT_EQ(item->LuaWorker, "Go()");
  EXPECT_EQ(item->WorkFunc, &SomeWork);
  EXPECT_NE(handle, 0);

  auto *st = dynamic_cast<di_static *>(b.Dialogs.FindItem(11));
  ASSERT_NE(st, nullptr);
  EXPECT_NE(st->Tooltip, nullptr) << "SetTooltip took its six arguments";

  auto *bt = dynamic_cast<di_button *>(b.Dialogs.FindItem(12));
  ASSERT_NE(bt, nullptr);
  EXPECT_EQ(bt->Type, BT_Toggle);
  EXPECT_EQ(bt->State, BS_Down);
  EXPECT_EQ(bt->ActSound, 8u);
  EXPECT_EQ(bt->PushSound, 9u);
  EXPECT_EQ(bt->CaptionFont, b.Fonts.Find(script_bench::BENCH_Font));

  auto *ext = dynamic_cast<di_ext_button *>(b.Dialogs.FindItem(14));
  ASSERT_NE(ext, nullptr) << "ID written through the base's property";
  EXPECT_EQ(ext->X, 70);
  EXPECT_EQ(ext->Type, BT_Radio);
  EXPECT_EQ(ext->ActSound, 6u);
  EXPECT_EQ(ext->ActSprite, nullptr);
  EXPECT_NE(ext->PushSprite, nullptr);

  ASSERT_NE(dynamic_cast<di_text *>(b.Dialogs.FindItem(15)), nullptr);
  auto *ed = dynamic_cast<di_edit *>(b.Dialogs.FindItem(16));
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->Y, 13);
  EXPECT_EQ(b.Number("sum"), 1 + 2 + 30 + 10 + 2 + 14 + 15 + 13 + 77);
  EXPECT_EQ(b.Number("pictures"), 101);
}

// The dialog system's setters and the makers' nil answers.
TEST(ScriptInterface, DialogSystemMethodsReachTheDialogSystem) {
  script_bench b;
  b.UseTestBank();
  ASSERT_TRUE(b.Run("d = GetDialogs()\n"
                    "d:SetActivateSound(4) d:SetPushSound(5)\n"
                    "d:SetOurTooltipTemplate(3) d:SetEnemyTooltipTemplate(2)\n"
                    "d:SetSmallFont(1) d:SetNormalFont(1)\n"
                    "d:SetProgress(1, 3) d:SetProgressBackground(2)\n"
                    "slot = d:AddCursor(1, 1, 3)\n"
                    "d:SetCursor(1, 1) d:ShowCursor(0)\n"
                    "noStatic = d:CreateStatic(1, 0, 0, 0, 5, 99) == nil\n"
                    "noExt = d:CreateExtButton(2, 0, 0, 0, 5, 99, 1, 1) == nil\n"
                    "noEdit = d:CreateEdit(3, 0, 0, 0, 10, 10, 5, 42, 8) == nil\n"
                    "d:CreateItem(20, 0, 0, 0, 5)\n"
                    "deleted = d:DeleteItem(20) missing = d:DeleteItem(21)\n"
                    "d:CreateItem(22, 0, 0, 0, 5)"));
  EXPECT_EQ(b.Dialogs.ActivateSound, 4u);
  EXPECT_EQ(b.Dialogs.PushSound, 5u);
  EXPECT_EQ(b.Dialogs.OurTooltipTemplate, b.Dialogs.BankSprite(3));
  EXPECT_EQ(b.Dialogs.EnemyTooltipTemplate, b.Dialogs.BankSprite(2));
  EXPECT_EQ(b.Dialogs.SmallFont, b.Fonts.Find(1));
  EXPECT_EQ(b.Dialogs.NormalFont, b.Fonts.Find(1));
  EXPECT_EQ(b.Dialogs.ProgressFirst, 1);
  EXPECT_EQ(b.Dialogs.ProgressLast, 3);
  EXPECT_EQ(b.Dialogs.ProgressBackground, 2);
  EXPECT_EQ(b.Number("slot"), 1);
  EXPECT_EQ(b.Dialogs.Cursors[1].LastFrame, 3);
  EXPECT_EQ(b.Number("(noStatic and 1 or 0) + (noExt and 10 or 0) + (noEdit and 100 or 0)"), 111);
  EXPECT_EQ(b.Number("deleted"), 0);
  EXPECT_EQ(b.Number("missing"), dialog_system::DIALOG_NoItem);
  ASSERT_TRUE(b.Run("GetDialogs():DeleteAllItems()"));
  EXPECT_EQ(b.Dialogs.FindItem(22), nullptr);
}

// Calls that do not match what is registered, and items that are gone, are
// errors of the calling script: logged, the rest of the chunk does not run,
// the program's objects stay as they were, and the next script runs.
TEST(ScriptInterface, MisuseIsAnErrorOfTheCallingScriptOnly) {
  script_bench b;
  b.UseTestBank();
  ASSERT_TRUE(b.Run("kept = GetDialogs():CreateButton(30, 0, 0, 0, 5, 1)"));
  struct misuse {
    const char *Chunk;
    const char *Logged;
  } cases[] = {
      {"GetDialogs():CreateItem(1, 2)", "No matching overload"},
      {"GetDialogs():CreateItem('1', 0, 0, 0, 5)", "No matching overload"},
      {"GetDialogs():CreateItem(1, 0, 0, 0, 5, 6)", "No matching overload"},
      {"GetDialogs().DeleteItem(30)", "No matching overload"},
      {"kept:SetText('font', 0, 0, 0)", "No matching overload"},
      {"kept.Type = 'push'", "No matching overload"},
      {"kept.LuaWorker = 5", "No matching overload"},
      {"kept.MainSprite = 5", "only be cleared"},
      {"StartLevel('level.lvl')", "No matching overload"},
      {"StartLevel('level.lvl', nil)", "No matching overload"},
      {"StartLevel(1, 2)", "No matching overload"},
      {"WorkFunction.MM_Main(1)", "No matching overload"},
      {"System.GetScreenWidth('x')", "No matching overload"},
      {"wrk_GunFlash(1, 2, 3)", "No matching overload"},
      {"GetShell():AddSprite(5, 0)", "No matching overload"},
  };
  for (const misuse &m : cases) {
    SCOPED_TRACE(m.Chunk);
    ASSERT_TRUE(b.Run("reached = 0"));
    EXPECT_FALSE(b.Run(std::string(m.Chunk) + "\nreached = 1"));
    EXPECT_TRUE(b.Log.Logged({"RunString", m.Logged}));
    EXPECT_EQ(b.Number("reached"), 0);
    EXPECT_EQ(b.Dialogs.FindItem(1), nullptr);
    ASSERT_NE(b.Dialogs.FindItem(30), nullptr);
    EXPECT_EQ(b.Dialogs.FindItem(30)->ID, 30);
  }

  // A script that kept an item after deleting it: gone once the dialog
  // system purged it.
  ASSERT_TRUE(b.Run("GetDialogs():DeleteItem(30)"));
  b.Frames(1);
  ASSERT_EQ(b.Dialogs.FindItem(30), nullptr);
  for (const char *chunk :
       {"x = kept.ID", "kept.X = 5", "kept:SetText(1, 0, 0, 0)", "kept:SetWorkFunction(1)"}) {
    EXPECT_FALSE(b.Run(chunk)) << chunk;
    EXPECT_TRUE(b.Log.Logged({"RunString", "no longer exists"})) << chunk;
  }
  EXPECT_TRUE(b.Run("GetDialogs():CreateItem(31, 0, 0, 0, 5)"));
}

// WorkFunction holds every name of the interface, each answering the handle
// the dialog system's table holds for it; a name the program has not added
// answers 0.
TEST(ScriptInterface, WorkFunctionNamesEveryFunctionOfTheInterface) {
  script_bench b;
  std::set<std::string> names(ScriptWorkFunctionNames, ScriptWorkFunctionNames + SCRIPT_WorkFunctionNames);
  EXPECT_EQ(names.size(), std::size_t(SCRIPT_WorkFunctionNames)) << "no name twice";
  for (const std::string &name : names)
    EXPECT_TRUE(b.Run("assert_function = WorkFunction." + name + "()")) << name;
  EXPECT_EQ(b.Number("WorkFunction.GI_SmallMap()"), 0);
  const int handle = b.Dialogs.WorkFunctions.Add("GI_SmallMap", SomeWork, DLG_Static);
  EXPECT_EQ(b.Number("WorkFunction.GI_SmallMap()"), handle);
  EXPECT_FALSE(b.Run("WorkFunction.NoSuchFunction()"));
}

// With every module's functions added, as the program adds them at start-up,
// every name answers a handle, and MM_Options and MM_Credits the same one.
TEST(ScriptInterface, EveryWorkFunctionNameAnswersAHandleOnceTheModulesAddedTheirs) {
  script_bench b;
  AddInGameWorkFunctions(b.Dialogs.WorkFunctions);
  AddHudWorkFunctions(b.Dialogs.WorkFunctions);
  AddMenuWorkFunctions(b.Dialogs.WorkFunctions);
  AddShellWorkFunctions(b.Dialogs.WorkFunctions);
  std::set<int> handles;
  for (const char *name : ScriptWorkFunctionNames) {
    const int handle = b.Number((std::string("WorkFunction.") + name + "()").c_str());
    EXPECT_NE(handle, 0) << name;
    EXPECT_EQ(handle, b.Dialogs.WorkFunctions.HandleOf(name)) << name;
    handles.insert(handle);
  }
  EXPECT_EQ(b.Number("WorkFunction.MM_Options() == WorkFunction.MM_Credits() and 1 or 0"), 1);
  EXPECT_EQ(handles.size(), std::size_t(SCRIPT_WorkFunctionNames - 1)) << "57 functions behind 58 names";
}

// System: the display size, with the height under its one spelling.
TEST(ScriptInterface, SystemAnswersTheDisplaySize) {
  script_bench b;
  EXPECT_EQ(b.Number("System.GetScreenWidth()"), b.Video.Width);
  EXPECT_EQ(b.Number("System.GetScreenHeigth()"), b.Video.Height);
  EXPECT_EQ(b.Number("System.GetScreenHeight == nil and 1 or 0"), 1);
  lua_State *L = b.Script.Main;
  lua_getglobal(L, "System");
  std::set<std::string> names;
  for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1))
    names.insert(lua_tostring(L, -2));
  lua_pop(L, 1);
  EXPECT_EQ(names, (std::set<std::string>{"GetScreenWidth", "GetScreenHeigth"}));
}

// GetShell answers nil until the program has made the shell; the shell's
// methods reach it; ExitProgramm asks the application to close.
TEST(ScriptInterface, ShellAndGlobals) {
  script_bench b;
  std::unique_ptr<game_shell> made = std::move(b.Shell);
  EXPECT_EQ(b.Number("GetShell() == nil and 1 or 0"), 1);
  b.Shell = std::move(made);
  ASSERT_TRUE(b.Run("shell = GetShell()\n"
                    "sound = shell:AddSound('sounds\\\\Click.wav', 1)\n"
                    "played = shell:PlaySound(sound)"));
  EXPECT_NE(b.Shell->Sounds().Find(b.Number("sound")), nullptr);
  ASSERT_TRUE(b.Run("ExitProgramm()"));
  EXPECT_EQ(b.Host.Exits, 1);
  // Without a running world the workers do nothing and answer 0.
  EXPECT_EQ(b.Number("wrk_GunFlash(1, 2, 3, 4) + wrk_Explosion(1, 2, 3, 4) + wrk_AmmoBox(1, 2, 3, 4) + "
                     "wrk_Jeep(1, 2, 3, 4)"),
            0);
  b.Shell.reset();
  EXPECT_FALSE(b.Run("shell:PlaySound(1)")) << "a shell kept after it went";
  EXPECT_TRUE(b.Log.Logged({"RunString", "no game shell"}));
}
