// A whole run of the game on the program's own heap gives back every byte
// it took. The sanitizer run's leak checker sees only the C library heap
// (that build puts the global operators there); this is the same check for
// the heap the released program runs on, whose blocks no leak checker sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/memory/memory_manager.h"
#include "engine/result.h"
#include "platform/path_resolver.h"
#include "tests/play/play_scenario.h"

using namespace play;

namespace {

std::size_t HeapInUse() {
  memory_info info;
  TheMemory().GetInfo(info);
  return info.Allocated;
}

TEST(GameLife, ARunFromStartToShutdownGivesTheProgramsHeapBackWhole) {
  if (!tarmo_heap_operators_replaced())
    GTEST_SKIP() << "built on the C library heap: the leak checker covers it";
  platform::ClearPathCache();
  const std::size_t before = HeapInUse();
  {
    headless_game game;
    ASSERT_EQ(game.Start(), RES_Ok) << Joined(game.Log());
    ASSERT_TRUE(StartFirstLevel(game)) << Joined(game.Log());
    SelectSquad(game);
    game.Click(game.Width / 2 + 120, (game.Height - 192) / 2 + 40, 1);
    game.Frames(20);
    game.Press(SCAN_F5);
    ASSERT_TRUE(game.HasFile("save/QuickSave.sav"));
    game.Frames(20);
    game.Press(SCAN_F6);
    game.Frames(5);
    game.Press(SCAN_Esc);
    game.Frames(2);
    EXPECT_EQ(game.Errors(), std::vector<std::string>{}) << Joined(game.Log());
  }
  // The path resolver's listings of the folders the run used stay for the
  // process (cmake/dependencies.cmake); everything else must be gone.
  platform::ClearPathCache();
  EXPECT_EQ(HeapInUse(), before);
}

} // namespace
