// The interface script run by the program on the build's own data: the
// main menu it builds at start-up and the dialogs behind it.
#include <gtest/gtest.h>

#include "dialogs/dialog_item.h"
#include "engine/result.h"
#include "tests/play/play_fixture.h"

using play::Joined;

namespace {

// Every display size the script lays out for.
class MainMenu : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(MainMenu, StandsAfterStartUpWithoutScriptErrors) {
  play::headless_game game(GetParam().first, GetParam().second);
  ASSERT_EQ(game.Start(), RES_Ok) << Joined(game.Log());
  EXPECT_EQ(game.Errors(), std::vector<std::string>{}) << Joined(game.Log());
  // The menu and its four buttons are shown; the dialogs behind it wait
  // hidden; the loading screen's hint is there, hidden.
  EXPECT_TRUE(game.Shown(100));
  for (int id = 141; id <= 144; ++id)
    EXPECT_TRUE(game.Shown(id)) << id;
  for (int id : {200, 300, 400, 500})
    EXPECT_FALSE(game.Shown(id + 1)) << id;
  ASSERT_NE(game.Item(50), nullptr);
  EXPECT_FALSE(game.Shown(50));
}

INSTANTIATE_TEST_SUITE_P(Displays, MainMenu,
                         ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto &info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace

namespace {

enum : uint8_t {
  KEY_Esc = 0x01,
  KEY_G = 0x22,
  KEY_O = 0x18,
  KEY_C = 0x2E,
  KEY_L = 0x26,
};

// The buttons' centres are where the script puts them: the main menu's
// column starts 40 rows into its window (ids 141..144), the game menu's 36
// rows (241..243).
struct button_place {
  int X, Y;
};
button_place Centre(const play::headless_game &game, int id) {
  dialog_item *item = game.Item(id);
  return item ? button_place{item->X + item->W / 2, item->Y + item->H / 2} : button_place{-1, -1};
}

TEST(MenuWalk, KeysAndClicksOpenAndCloseTheDialogs) {
  play::headless_game game;
  ASSERT_EQ(game.Start(), RES_Ok) << Joined(game.Log());
  // G opens the game menu over the main menu, Esc goes back.
  game.Press(KEY_G);
  EXPECT_TRUE(game.Shown(201));
  EXPECT_FALSE(game.Shown(101));
  game.Press(KEY_Esc);
  EXPECT_TRUE(game.Shown(101));
  EXPECT_FALSE(game.Shown(201));
  // Options and credits by their buttons, back by Esc.
  for (int button : {142, 143}) {
    SCOPED_TRACE(button);
    const button_place p = Centre(game, button);
    game.Click(p.X, p.Y);
    const int opened = button == 142 ? 401 : 501;
    EXPECT_TRUE(game.Shown(opened));
    EXPECT_FALSE(game.Shown(101));
    game.Press(KEY_Esc);
    EXPECT_TRUE(game.Shown(101));
    EXPECT_FALSE(game.Shown(opened));
  }
  // The load dialog two levels down, and back up step by step (its Back
  // button: with no saved game the list, which has the keys, takes Esc too).
  game.Press(KEY_G);
  game.Press(KEY_L);
  EXPECT_TRUE(game.Shown(301));
  EXPECT_TRUE(game.Shown(311)); // the list of saved games
  const button_place back = Centre(game, 342);
  game.Click(back.X, back.Y);
  EXPECT_TRUE(game.Shown(201));
  game.Press(KEY_Esc);
  EXPECT_TRUE(game.Shown(101));
  EXPECT_EQ(game.Errors(), std::vector<std::string>{}) << Joined(game.Log());
}

} // namespace
