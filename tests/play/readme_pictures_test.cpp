// The README's pictures, made from the headless game: the main menu, and
// the first level in play with a selection. They are written into the build
// tree at every run, and into docs/ when TARMO_UPDATE_GOLDEN is set (with the
// golden frames they go with).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/result.h"
#include "tests/play/frame_pictures.h"
#include "tests/play/play_fixture.h"
#include "tests/play/play_scenario.h"
#include "tests/testing/build_dirs.h"

namespace {

void WritePicture(const play::headless_game &game, const std::string &name) {
  const std::vector<uint8_t> rgb = play::FrameRgb(game.Frame());
  EXPECT_TRUE(play::WritePng(testing_support::BinaryDir() + "/docs/" + name, rgb, game.Width, game.Height));
  if (std::getenv("TARMO_UPDATE_GOLDEN"))
    EXPECT_TRUE(play::WritePng(testing_support::SourceDir() + "/docs/" + name, rgb, game.Width, game.Height));
}

TEST(ReadmePictures, MainMenuAndALevelInPlay) {
  play::headless_game game;
  ASSERT_EQ(game.Start(), RES_Ok);
  game.Frames(3);
  WritePicture(game, "main_menu.png");

  ASSERT_TRUE(play::StartFirstLevel(game));
  play::SelectSquad(game);
  game.Frames(48);
  WritePicture(game, "level.png");
}

} // namespace
