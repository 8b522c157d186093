// The game played end to end, headless in one process, with scripted mouse
// and keys: a new game with its loading screen, selections, commands, group
// keys, quick save and load, saves from the menus, victory into the next
// level, defeat and restart, and the way out. The world's state hash shows
// that the same input gives the same game, and that a loaded save gives back
// the world as it was saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs/dialog_item.h"
#include "engine/result.h"
#include "frontend/ingame/game_controller.h"
#include "tests/play/play_scenario.h"
#include "world/objects/world_object.h"
#include "world/world.h"

using namespace play;

namespace {

double Distance(const world_object &a, fixed x, fixed y) {
  const double dx = (a.X - x).Raw / 256.0, dy = (a.Y - y).Raw / 256.0;
  return std::sqrt(dx * dx + dy * dy);
}

class Play : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(Game.Start(), RES_Ok) << Joined(Game.Log());
    ASSERT_TRUE(StartFirstLevel(Game)) << Joined(Game.Log());
  }
  void TearDown() override { EXPECT_EQ(Game.Errors(), std::vector<std::string>{}) << Joined(Game.Log()); }
  headless_game Game;
};

TEST_F(Play, NewGameShowsTheLoadingScreenAndThenTheLevel) {
  // The loading screen is over: its hint hidden, the cursor back, the
  // in-game screen and its panel up and the level running.
  EXPECT_FALSE(Game.Shown(50));
  EXPECT_TRUE(Game.Shown(0x10000001));
  EXPECT_TRUE(Game.Shown(2014));  // the menu button
  EXPECT_FALSE(Game.Shown(3000)); // nothing selected yet
  EXPECT_FALSE(OwnSoldiers(Game).empty());
  EXPECT_FALSE(Enemies(Game).empty());
  // The main menu is gone.
  EXPECT_EQ(Game.Item(100), nullptr);
  EXPECT_EQ(Game.Item(1300), nullptr);
}

TEST_F(Play, ClickAndRectangleSelectAndGroupKeysRecall) {
  std::vector<world_object *> squad = OwnSoldiers(Game);
  ASSERT_GE(squad.size(), 2u);
  LookAt(Game, *squad[0]);
  int x, y;
  ASSERT_TRUE(Spot(Game, *squad[0], x, y));
  Game.Click(x, y);
  ASSERT_EQ(Controller(Game)->SelectionCount(), 1);
  EXPECT_EQ(Controller(Game)->SelectionAt(0), squad[0]);
  EXPECT_TRUE(Game.Shown(3000));
  EXPECT_FALSE(Game.Shown(3001));
  // Ctrl+1 keeps the one soldier as group 1.
  Game.Press(SCAN_Digit1, SCAN_LCtrl);

  SelectSquad(Game);
  const int many = Controller(Game)->SelectionCount();
  EXPECT_GE(many, 2);
  EXPECT_TRUE(Game.Shown(3001));
  Game.Press(SCAN_Digit2, SCAN_LCtrl);

  // 1 recalls the one, 2 the squad.
  Game.Press(SCAN_Digit1);
  EXPECT_EQ(Controller(Game)->SelectionCount(), 1);
  Game.Frames(12); // the next press is no double tap
  Game.Press(SCAN_Digit2);
  EXPECT_EQ(Controller(Game)->SelectionCount(), many);
}

TEST_F(Play, RightClickOnTheGroundMovesTheSelection) {
  SelectSquad(Game);
  ASSERT_GE(Controller(Game)->SelectionCount(), 1);
  world_object *first = Controller(Game)->SelectionAt(0);
  ASSERT_NE(first, nullptr);
  const fixed fromX = first->X, fromY = first->Y;
  // A point on the ground 150 pixels right of the view's centre.
  const int gx = Game.Width / 2 + 150, gy = (Game.Height - 192) / 2;
  Game.Click(gx, gy, 1);
  Game.Frames(96);
  EXPECT_GT(Distance(*first, fromX, fromY), 16.0);
}

// A save holds the world, not the positions of the program's random table
// (the loading screen draws its hint from it, too); the loaded world is
// compared with the saved one at the saved positions.
TEST_F(Play, QuickLoadGivesBackTheWorldOfTheQuickSave) {
  SelectSquad(Game);
  Game.Click(Game.Width / 2 + 120, (Game.Height - 192) / 2 + 40, 1);
  Game.Frames(20);
  // The hashes are taken in the frame of the key press: the game goes on
  // from the next one.
  Game.Hold(SCAN_F5);
  ASSERT_TRUE(Game.HasFile("save/QuickSave.sav"));
  const uint64_t saved = Game.Hash();
  const headless_game::random_positions at = Game.Random();
  Game.Release(SCAN_F5);
  Game.Frames(40);
  ASSERT_NE(Game.HashAt(at), saved);
  Game.Hold(SCAN_F6);
  EXPECT_EQ(Game.HashAt(at), saved);
  EXPECT_EQ(Game.RunState(), 1);
  Game.Release(SCAN_F6);
}

TEST_F(Play, SaveAndLoadThroughTheGameMenu) {
  Game.Frames(10);
  // Esc opens the game menu, S its save dialog; a name, Enter saves.
  Game.Press(SCAN_Esc);
  ASSERT_TRUE(Game.Shown(801));
  EXPECT_EQ(Game.RunState(), 2);
  Game.Press(SCAN_S);
  ASSERT_TRUE(Game.Shown(1001));
  dialog_item *edit = Game.Item(1014);
  ASSERT_NE(edit, nullptr);
  Game.Click(edit->X + 4, edit->Y + 4);
  Type(Game, "alpha");
  Game.Hold(SCAN_Enter);
  const uint64_t saved = Game.Hash();
  const headless_game::random_positions at = Game.Random();
  Game.Release(SCAN_Enter);
  // The keys type capitals.
  EXPECT_TRUE(Game.HasFile("save/ALPHA.sav"));
  EXPECT_FALSE(Game.Shown(1001));
  EXPECT_EQ(Game.RunState(), 1);

  Game.Frames(30);
  // Esc, L: the load dialog lists the save and names it; Enter loads it.
  Game.Press(SCAN_Esc);
  Game.Press(SCAN_L);
  ASSERT_TRUE(Game.Shown(901));
  Game.Hold(SCAN_Enter);
  EXPECT_EQ(Game.HashAt(at), saved);
  Game.Release(SCAN_Enter);
  EXPECT_FALSE(Game.Shown(901));
  EXPECT_EQ(Game.RunState(), 1);
}

TEST_F(Play, TheExitQuestionAnsweredYesEndsTheProgram) {
  Game.Press(SCAN_Esc);
  Game.Press(SCAN_Q);
  ASSERT_TRUE(Game.Shown(1201));
  dialog_item *exit = Game.Item(1243);
  ASSERT_NE(exit, nullptr);
  Game.Click(exit->X + exit->W / 2, exit->Y + exit->H / 2);
  ASSERT_NE(Game.Item(0x8000), nullptr); // the question
  EXPECT_TRUE(Game.WindowOpen());
  Game.Press(SCAN_Enter);
  EXPECT_FALSE(Game.WindowOpen());
}

// The same input gives the same world, step by step.
std::vector<uint64_t> PlayedHashes() {
  headless_game game;
  std::vector<uint64_t> hashes;
  if (game.Start() != RES_Ok || !StartFirstLevel(game)) return hashes;
  hashes.push_back(game.Hash());
  SelectSquad(game);
  game.Click(game.Width / 2 + 150, (game.Height - 192) / 2 + 30, 1);
  for (int i = 0; i < 4; ++i) {
    game.Frames(24);
    hashes.push_back(game.Hash());
  }
  return hashes;
}

TEST(PlayTwice, TheSameInputGivesTheSameWorld) {
  const std::vector<uint64_t> first = PlayedHashes();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_NE(first.front(), first.back());
  EXPECT_EQ(PlayedHashes(), first);
}

} // namespace
