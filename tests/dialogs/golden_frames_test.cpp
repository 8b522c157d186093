// A few dialog items drawn on the headless display, compared pixel for
// pixel with the stored pictures of how they look.
#include <gtest/gtest.h>

#include "tests/dialogs/golden_scenes.h"

using namespace dialog_fixtures;

class GoldenFrames : public ::testing::TestWithParam<golden_scene> {};

TEST_P(GoldenFrames, MatchTheStoredPicture) {
  scene s;
  GetParam().Build(s);
  EXPECT_TRUE(MatchesGolden(GetParam().Name, s.Frame(), scene::SCENE_Width, scene::SCENE_Height));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, GoldenFrames, ::testing::ValuesIn(GoldenScenes()),
                         [](const auto &info) { return std::string(info.param.Name); });
