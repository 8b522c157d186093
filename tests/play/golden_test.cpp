// The screens of the game drawn on the headless display, compared pixel for
// pixel (through their fingerprints) with the frames they were accepted
// with; a frame that differs is left in <build>/play_golden.
#include <gtest/gtest.h>

#include "engine/result.h"
#include "tests/play/frame_pictures.h"
#include "tests/play/play_fixture.h"

namespace {

TEST(GoldenScreens, MainMenu) {
  play::headless_game game;
  ASSERT_EQ(game.Start(), RES_Ok);
  game.Frames(3);
  EXPECT_TRUE(play::MatchesGolden("main_menu", game.Frame(), game.Width, game.Height));
}

} // namespace
