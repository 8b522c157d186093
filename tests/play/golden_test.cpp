// The screens of the game drawn on the headless display, compared pixel for
// pixel (through their fingerprints) with the frames they were accepted
// with; a frame that differs is left in <build>/play_golden.
#include <gtest/gtest.h>

#include "dialogs/dialog_item.h"
#include "engine/result.h"
#include "tests/play/frame_pictures.h"
#include "tests/play/play_scenario.h"

using namespace play;

namespace {

// The part of a frame in the rectangle.
std::vector<uint16_t> Cut(const std::vector<uint16_t> &frame, int width, int x, int y, int w, int h) {
  std::vector<uint16_t> part;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col)
      part.push_back(frame[std::size_t(row) * width + col]);
  return part;
}

TEST(GoldenScreens, MainMenu) {
  headless_game game;
  ASSERT_EQ(game.Start(), RES_Ok);
  game.Frames(3);
  EXPECT_TRUE(MatchesGolden("main_menu", game.Frame(), game.Width, game.Height));
}

// The level's own screens, from one start of the first level.
class GoldenLevel : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(Game.Start(), RES_Ok);
    ASSERT_TRUE(StartFirstLevel(Game));
  }
  headless_game Game;
};

TEST_F(GoldenLevel, LoadingScreenHalfWay) {
  ASSERT_FALSE(Game.LoadingFrame.empty());
  EXPECT_TRUE(MatchesGolden("loading_screen", Game.LoadingFrame, Game.Width, Game.Height));
}

TEST_F(GoldenLevel, PanelWithASelectionAndTheMinimap) {
  SelectSquad(Game);
  Game.Frames(40); // the minimap repaints on every 32nd update
  EXPECT_TRUE(MatchesGolden("hud_selection", Game.Frame(), Game.Width, Game.Height));
  dialog_item *map = Game.Item(5003);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(MatchesGolden("minimap", Cut(Game.Frame(), Game.Width, map->X, map->Y, map->W, map->H), map->W,
                            map->H));
}

TEST_F(GoldenLevel, ExitQuestionBox) {
  Game.Press(SCAN_F4, SCAN_LAlt);
  ASSERT_NE(Game.Item(0x8000), nullptr);
  Game.Frames(2);
  EXPECT_TRUE(MatchesGolden("message_box", Game.Frame(), Game.Width, Game.Height));
}

TEST_F(GoldenLevel, SaveDialog) {
  Game.Press(SCAN_F12);
  ASSERT_TRUE(Game.Shown(1001));
  Game.Frames(2);
  EXPECT_TRUE(MatchesGolden("save_dialog", Game.Frame(), Game.Width, Game.Height));
}

} // namespace
