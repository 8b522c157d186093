// The in-game screen in a running game: a level built with the level
// builder, started by the shell on the front-end bench, with item 700 made
// as the interface script's Dlg_Game makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/mission_front.h"
#include "control/units/unit_mind.h"
#include "dialogs/di_button.h"
#include "engine/result.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/ingame/game_dialog.h"
#include "frontend/session/game_session.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/level_builder/headless_world.h"
#include "tools/level_builder/level_builder.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/units/unit_object.h"
#include "world/units/unit_type.h"
#include "world/world.h"

namespace {

constexpr int32_t TYPE_Soldier = 10;

// A font with a 2 x 2 glyph for each letter of the pause text.
font PauseFont() {
  font f;
  for (char16_t c : std::u16string(u"ПАУЗ")) {
    sprite s;
    s.Init("", 2, 2, 0, 0, SPR_FormatPlain, 0, true);
    f.Glyphs.Sprites.PushBack(s);
    f.Codes.PushBack(uint16_t(c));
  }
  f.LineHeight = 3;
  f.Spacing = 1;
  f.UpdateMetrics();
  return f;
}

struct running_game : ::testing::Test {
  // The level "a.lvl" of two soldiers of side 1 (with "b.lvl" named next
  // when next is set), started; item 700 made over the view.
  void Start(const char *next = nullptr) {
    B.WriteScript("function Shell_Init() end\nfunction Dlg_Game() end\n");
    B.Shell->Init();
    for (const char *name : {"a", "b"}) {
      level_builder level(std::make_unique<unit_minds>(), name, 1024, 1024);
      level.AddType(KIND_Unit, TYPE_Soldier, "soldier", uint32_t(TF_Active) | CLASS_Infantry, 12, 12, 24, 1,
                    8, 8);
      level.AddSide(1);
      level.AddObject(TYPE_Soldier, 0, 0, 0, 1);
      level.AddObject(TYPE_Soldier, 30, 0, 0, 1);
      ASSERT_EQ(B.BuildLevel(level, (std::string(name) + ".lvl").c_str()), RES_Ok);
    }
    ASSERT_EQ(B.Shell->StartLevel("a.lvl"), RES_Ok);
    if (next) B.Shell->Session()->SetNextLevel(next);
    MakeScreen();
  }
  void MakeScreen() {
    dialog_item screen;
    screen.Place(ID_GameScreen, 0, 0, 0, IF_Enabled | IF_Visible);
    screen.W = 800;
    screen.H = 600 - 192;
    screen.WorkFunc = GameDialog;
    B.Dialogs.AddItem(screen);
  }
  game_controller *C() { return ControllerOf(B.Dialogs); }
  int32_t State() { return B.Shell->Session()->RunState(); }
  // The items of the next frame's queue drawn at the text line (y 550).
  int QueuedAtTextLine() {
    renderer &r = *B.Video.Renderer;
    r.Current->Clear();
    B.Dialogs.Draw(r);
    int n = 0;
    for (std::size_t i = 0; i < r.Current->Size(); ++i)
      if ((*r.Current)[i].Y >= 550 && (*r.Current)[i].Y < 553 && (*r.Current)[i].X >= 20) ++n;
    r.Current->Clear();
    return n;
  }

  // The texts stand at y 550: a screen of 800 x 600.
  frontend_fixture::bench B{800, 600};
};

TEST_F(running_game, PauseKeyPausesAndResumesWithItsText) {
  Start();
  B.Fonts.PushBack(PauseFont());
  ASSERT_NE(C(), nullptr);
  EXPECT_EQ(State(), RUN_Running);
  EXPECT_EQ(QueuedAtTextLine(), 0);
  B.TapKey(SCAN_Pause);
  EXPECT_EQ(State(), RUN_Paused);
  // "ПАУЗА": five glyphs at (20, 550).
  EXPECT_EQ(QueuedAtTextLine(), 5);
  // While paused, left clicks do nothing.
  B.Dialogs.Call(B.Dialogs.FindItem(ID_GameScreen), MSG_LButtonDown, 10, 10);
  EXPECT_EQ(C()->Mode, MODE_Command);
  B.TapKey(SCAN_Pause);
  EXPECT_EQ(State(), RUN_Running);
  EXPECT_EQ(QueuedAtTextLine(), 0);
}

TEST_F(running_game, DefeatOpensDialog1400OnceAsModal) {
  Start();
  dialog_item defeat;
  defeat.Place(ID_DefeatDialog, 0, 0, 0, 0);
  B.Dialogs.AddItem(defeat);
  B.Shell->Session()->SetState(RUN_Lost);
  B.Frames(3);
  EXPECT_EQ(B.Dialogs.ModalID, ID_DefeatDialog);
  EXPECT_TRUE(B.Dialogs.IsDialogActive(ID_DefeatDialog));
  EXPECT_EQ(B.Dialogs.ModalStack().size(), 1u);
}

TEST_F(running_game, VictoryWithANextLevelStartsIt) {
  Start("b.lvl");
  B.Shell->Session()->SetState(RUN_Won);
  B.Frames(1);
  // The victory box pauses the game and waits for its answer.
  EXPECT_EQ(State(), RUN_Paused);
  ASSERT_NE(C(), nullptr);
  C()->VictoryAnswer = 1;
  B.Frames(1);
  EXPECT_STREQ(B.Shell->Session()->World()->LevelFile, "b.lvl");
  EXPECT_EQ(State(), RUN_Running);
}

TEST_F(running_game, VictoryWithoutANextLevelLeavesForTheMainMenu) {
  Start();
  int pressed = 0;
  static int *Pressed;
  Pressed = &pressed;
  B.Dialogs.WorkFunctions.Add(
      "GM_ExitToMainMenuBT",
      [](dialog_item *, int msg, intptr_t, intptr_t) {
        if (msg == MSG_LButtonUp) ++*Pressed;
        return 0;
      },
      DLG_Item);
  di_ext_button exit;
  exit.Place(7000, ID_ExitQuestion, 0, 0, 0);
  exit.WorkFunc =
      B.Dialogs.WorkFunctions.Find(B.Dialogs.WorkFunctions.HandleOf("GM_ExitToMainMenuBT"))->Function;
  B.Dialogs.AddItem(exit);
  B.Shell->Session()->SetState(RUN_Won);
  B.Frames(1);
  C()->VictoryAnswer = 1;
  B.Frames(1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(C()->VictoryAnswer, -1);
}

TEST_F(running_game, TheScreenLetsGoOfTheWorldBeforeItGoes) {
  Start();
  ASSERT_NE(C(), nullptr);
  C()->Select(C()->World()->Objects.ActiveSlot(0));
  C()->StoreGroup(0);
  // A level change, a return to the menu: the screen is gone (detached)
  // before the world it showed, and nothing of it reaches the next one.
  ASSERT_EQ(B.Shell->StartLevel("b.lvl"), RES_Ok);
  EXPECT_EQ(C(), nullptr);
  MakeScreen();
  ASSERT_NE(C(), nullptr);
  EXPECT_EQ(C()->World(), B.Shell->Session()->World());
  EXPECT_EQ(C()->SelectionCount(), 0);
  EXPECT_TRUE(C()->Group(0).empty());
  B.Shell->EndSession();
  EXPECT_EQ(C(), nullptr);
  EXPECT_EQ(B.Dialogs.FindItem(ID_GameView), nullptr);
}

TEST_F(running_game, ScrollingMovesTheListenerAndTheView) {
  Start();
  B.TakeSounds();
  B.Key(SCAN_Right, KEY_Pressed);
  B.Frames(3);
  di_game_view *view = static_cast<di_game_view *>(B.Dialogs.FindItem(ID_GameView));
  ASSERT_NE(view, nullptr);
  EXPECT_GT(view->CameraX, fixed());
  EXPECT_LT(view->CameraY, fixed());
  const std::vector<std::string> calls = B.TakeSounds();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                          [](const std::string &c) { return c.rfind("ListenerSetPosition", 0) == 0; }));
}

// The interface script's own Dlg_Game makes the screen: a save and a load
// bring the selection and the groups back by id, and the old screen is
// gone before the saved world replaces its own.
TEST(ScriptedGame, SaveAndLoadKeepTheSelectionAndGroups) {
  frontend_fixture::bench b(800, 600);
  b.UseScriptInterface();
  b.WriteScript("function Shell_Init() end\n"
                "function Dlg_Game()\n"
                "  local item = GetDialogs():CreateItem(700, 0, 0, 0, 5)\n"
                "  item.W = 800 item.H = 408\n"
                "  item:SetWorkFunction(WorkFunction.GameDialog())\n"
                "end\n");
  b.Shell->Init();
  level_builder level(std::make_unique<unit_minds>(), "a", 1024, 1024);
  level.AddType(KIND_Unit, TYPE_Soldier, "soldier", uint32_t(TF_Active) | CLASS_Infantry, 12, 12, 24, 1, 8,
                8);
  level.AddSide(1);
  for (int i = 0; i < 3; ++i)
    level.AddObject(TYPE_Soldier, 30 * i, 0, 0, 1);
  ASSERT_EQ(b.BuildLevel(level, "a.lvl"), RES_Ok);
  ASSERT_EQ(b.Shell->StartLevel("a.lvl"), RES_Ok);
  game_controller *c = ControllerOf(b.Dialogs);
  ASSERT_NE(c, nullptr);
  world *w = c->World();
  ASSERT_NE(w, nullptr);
  std::vector<world_object *> soldiers;
  for (std::size_t i = 0; i < w->Objects.ActiveSlots(); ++i)
    if (world_object *o = w->Objects.ActiveSlot(i)) soldiers.push_back(o);
  ASSERT_EQ(soldiers.size(), 3u);
  c->Select(soldiers[0]);
  c->Select(soldiers[1]);
  c->StoreGroup(4);
  c->ClearSelection();
  c->Select(soldiers[2]);
  const std::vector<int32_t> group = c->Group(4), selection = c->SelectionIds();
  for (world_object *o : soldiers)
    EXPECT_EQ(o->RefCount, 1);
  ASSERT_EQ(b.Shell->SaveGame("keep.sav"), RES_Ok);
  ASSERT_EQ(b.Shell->LoadGame("keep.sav"), RES_Ok);
  game_controller *loaded = ControllerOf(b.Dialogs);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded->World(), nullptr);
  EXPECT_EQ(loaded->World(), b.Shell->Session()->World());
  EXPECT_EQ(loaded->Group(4), group);
  EXPECT_EQ(loaded->SelectionIds(), selection);
  // Selecting takes no reference counts: each soldier holds the world's
  // own reference alone, before the save and after the load.
  for (int32_t id : selection)
    EXPECT_EQ(loaded->World()->Objects.GetObject(id)->RefCount, 1);
  for (int32_t id : group)
    EXPECT_EQ(loaded->World()->Objects.GetObject(id)->RefCount, 1);
  EXPECT_TRUE(loaded->CheckInvariants());
}

// Played through the mouse alone: a left drag over the view selects the
// squad, a right click on the ground sends it there in formation, and the
// world steps it the same way twice.
TEST(PlayedGame, DragSelectAndRightClickMoveTheSquad) {
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    frontend_fixture::bench b(800, 600);
    b.WriteScript("function Shell_Init() end\nfunction Dlg_Game() end\n");
    b.Shell->Init();
    // The units' tick counts come from the random table.
    headless_world::SetRandomPosition(0);
    level_builder level(std::make_unique<unit_minds>(), "a", 1024, 1024);
    level.AddGround(1, "turf");
    level.CoverWithGround(1);
    object_type *type = level.AddType(KIND_Unit, TYPE_Soldier, "soldier",
                                      uint32_t(TF_Active) | CLASS_Infantry, 12, 12, 24, 1, 8, 8);
    static_cast<unit_type *>(type)->Capabilities = CAP_Move | CAP_Attack | CAP_Lie;
    for (int32_t code : {UA_Stand, UA_Lie, UA_Walk, UA_Crawl, UA_DieStanding}) {
      dir_anim_record r(code);
      r.FrameCount = 1;
      r.Speed = ANIM_Cycle / 8;
      type->Anims.PushBack(r);
    }
    level.AddSide(1);
    level.AddObject(TYPE_Soldier, 0, 0, 0, 1);
    level.AddObject(TYPE_Soldier, 30, 0, 0, 1);
    ASSERT_EQ(b.BuildLevel(level, "a.lvl"), RES_Ok);
    ASSERT_EQ(b.Shell->StartLevel("a.lvl"), RES_Ok);
    dialog_item screen;
    screen.Place(ID_GameScreen, 0, 0, 0, IF_Enabled | IF_Visible);
    screen.W = 800;
    screen.H = 408;
    screen.WorkFunc = GameDialog;
    b.Dialogs.AddItem(screen);
    b.Frames(2);
    // The drag.
    b.Mouse(100, 50);
    b.Button(0, KEY_Pressed);
    b.Frames(1);
    b.Mouse(700, 380);
    b.Frames(1);
    b.Button(0, KEY_Released);
    b.Frames(1);
    game_controller *c = ControllerOf(b.Dialogs);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->SelectionCount(), 2);
    // The right click, 150 px right of the view's centre.
    b.Mouse(550, 204);
    b.Button(1, KEY_Pressed);
    b.Frames(1);
    b.Button(1, KEY_Released);
    b.Frames(1);
    for (int i = 0; i < 2; ++i) {
      const behaviour *running = MindOf(*As<unit_object>(c->SelectionAt(i)))->List.Running();
      ASSERT_NE(running, nullptr);
      EXPECT_EQ(running->GetKind(), BEHAVIOUR_Move);
    }
    b.Frames(48);
    // Under way toward the point (screen right is +x, -y).
    EXPECT_GT(c->SelectionAt(0)->X, fixed(0));
    hash = c->World()->StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
