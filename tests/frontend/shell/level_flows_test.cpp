#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialogs/di_text.h"
#include "engine/memory/memory_manager.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/shell/game_shell.h"
#include "tests/engine/log/log_capture.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/platform/sound_fixtures.h"
#include "world/world.h"

namespace {

// The game script, two levels (the first leads to the second), the shell
// started.
class LevelFlows : public ::testing::Test {
protected:
  void SetUp() override {
    B.UseScriptInterface();
    ASSERT_TRUE(B.WriteGameScript());
    ASSERT_EQ(B.BuildSquadLevel("first.lvl", "first"), RES_Ok);
    ASSERT_EQ(B.BuildSquadLevel("second.lvl", "second"), RES_Ok);
    ASSERT_EQ(B.Shell->Init(), RES_Ok);
  }
  world *World() { return B.Shell->Session() ? B.Shell->Session()->World() : nullptr; }
  world *ViewWorld() {
    auto *view = dynamic_cast<di_game_view *>(B.Dialogs.FindItem(SHELL_GameView));
    return view ? view->World : nullptr;
  }
  // The running state as the main loop sees it.
  bool Running() { return B.Shell->Session() && B.Shell->Session()->RunState() == RUN_Running; }

  frontend_fixture::bench B;
  log_capture Log;
};

} // namespace

TEST_F(LevelFlows, ALevelStartsRunsAndStartsAgainTheSameWay) {
  random_index = random_index2 = 10;
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  EXPECT_TRUE(Running());
  EXPECT_EQ(ViewWorld(), World());
  EXPECT_NE(B.Dialogs.FindItem(SHELL_GameDialog), nullptr);
  EXPECT_EQ(B.Progress.Enabled, 0);
  for (int i = 0; i < 50; ++i)
    World()->Step(2);
  random_index = random_index2 = 77;
  const uint64_t first = World()->StateHash();
  // Restart: the old screen and world go, the level runs the same way.
  random_index = random_index2 = 10;
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  EXPECT_EQ(ViewWorld(), World());
  EXPECT_EQ(World()->Ticks, 0);
  for (int i = 0; i < 50; ++i)
    World()->Step(2);
  random_index = random_index2 = 77;
  EXPECT_EQ(World()->StateHash(), first);
  // The main loop's passes run the world on the clock.
  const int32_t ticks = World()->Ticks;
  B.Frames(10);
  EXPECT_GT(World()->Ticks, ticks);
}

TEST_F(LevelFlows, VictoryGoesOnToTheNextLevelOnAFreshWorld) {
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  // The level's rules win the mission and name the next level.
  game_session *session = B.Shell->Session();
  session->SetNextLevel("second.lvl");
  session->SetState(RUN_Won);
  const int32_t ticks = World()->Ticks;
  B.Frames(5);
  EXPECT_EQ(World()->Ticks, ticks); // a won game stands still
  ASSERT_EQ(B.Shell->StartNextLevel(), RES_Ok);
  EXPECT_EQ(B.Shell->Session(), session);
  EXPECT_STREQ(World()->BaseName, "second");
  EXPECT_TRUE(Running());
  EXPECT_EQ(ViewWorld(), World());
  EXPECT_TRUE(session->NextLevel().empty());
  // Without a next level there is nothing to go on to.
  session->SetState(RUN_Won);
  EXPECT_EQ(B.Shell->StartNextLevel(), RES_Fail);
  EXPECT_EQ(B.Shell->Session(), session);
  // A name too long for the field is refused, never cut.
  EXPECT_FALSE(session->SetNextLevel(std::string(128, 'n')));
  EXPECT_TRUE(session->NextLevel().empty());
}

TEST_F(LevelFlows, ADefeatStopsTheWorld) {
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  B.Shell->Session()->SetState(RUN_Lost);
  const int32_t ticks = World()->Ticks;
  B.Frames(8);
  EXPECT_EQ(World()->Ticks, ticks);
  EXPECT_EQ(B.Shell->Session()->RunState(), RUN_Lost);
}

TEST_F(LevelFlows, AFailedLoadComesBackToAUsableMainMenu) {
  const char *const broken[] = {"missing.lvl", "garbage.lvl"};
  ASSERT_TRUE(B.WriteFile("data/worlds/garbage.lvl", "not a level at all"));
  int menus = 0;
  for (const char *level : broken) {
    SCOPED_TRACE(level);
    ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
    EXPECT_EQ(B.Shell->StartLevel(level), RES_Fail);
    EXPECT_EQ(B.Shell->Session(), nullptr); // never set running
    EXPECT_EQ(B.Dialogs.FindItem(SHELL_GameDialog), nullptr);
    EXPECT_EQ(B.Dialogs.FindItem(SHELL_GameView), nullptr);
    EXPECT_EQ(B.Progress.Enabled, 0);
    EXPECT_EQ(B.LuaNumber("MainMenus"), ++menus);
    // The message box tells the player; the menu takes input again.
    ASSERT_NE(B.Dialogs.FindItem(MB_Box), nullptr);
    B.TapKey(SCAN_Enter);
    EXPECT_EQ(B.Dialogs.FindItem(MB_Box), nullptr);
    B.Frames(3);
  }
  // A save game that cannot be loaded after the check (its level is gone)
  // comes back the same way.
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  ASSERT_EQ(B.Shell->SaveGame("slot"), RES_Ok);
  ASSERT_TRUE(B.WriteFile("data/worlds/first.arh", "damaged"));
  std::filesystem::remove(B.File("data/worlds/scripts/first.lua"));
  ASSERT_TRUE(B.WriteFile("data/worlds/first.tls", "damaged"));
  EXPECT_EQ(B.Shell->LoadGame("slot"), RES_Fail);
  EXPECT_NE(B.Shell->Session(), nullptr); // refused by the check: the game goes on
  EXPECT_TRUE(Running());
  // And from the menu the game starts again.
  ASSERT_EQ(B.Shell->StartLevel("second.lvl"), RES_Ok);
  EXPECT_TRUE(Running());
}

TEST_F(LevelFlows, AtExitTheScreenLetsGoOfTheWorldBeforeItGoes) {
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  ASSERT_NE(B.Dialogs.FindItem(SHELL_GameDialog), nullptr);
  B.Shell.reset();
  // Every in-game item is gone (detached) with the shell.
  EXPECT_EQ(B.Dialogs.FindItem(SHELL_GameDialog), nullptr);
  EXPECT_EQ(B.Dialogs.FindItem(SHELL_GameView), nullptr);
  for (std::size_t i = 0; i < B.Dialogs.ItemCount(); ++i)
    EXPECT_NE(B.Dialogs.ItemAt(i)->ParentID, SHELL_GameDialog);
}

TEST_F(LevelFlows, LevelStartsInARowLeaveTheHeapFlat) {
  auto allocated = [] {
    memory_info info;
    TheMemory().GetInfo(info);
    return info.Allocated;
  };
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  const std::size_t settled = allocated();
  for (int i = 0; i < 18; ++i)
    ASSERT_EQ(B.Shell->StartLevel(i % 2 ? "first.lvl" : "second.lvl"), RES_Ok);
  ASSERT_EQ(B.Shell->StartLevel("first.lvl"), RES_Ok);
  const std::size_t after = allocated();
  EXPECT_LE(after, settled + settled / 100) << settled << " -> " << after;
}

TEST_F(LevelFlows, AGameStartedByTheScriptIsSavedQuitAndLoadedWithItsHash) {
  ASSERT_EQ(B.Script.RunString("StartLevel('first.lvl', '')"), RES_Ok);
  ASSERT_TRUE(Running());
  B.Frames(20);
  for (int i = 0; i < 30; ++i)
    World()->Step(2);
  ASSERT_EQ(B.Shell->SaveGame("journey"), RES_Ok);
  const int p1 = random_index, p2 = random_index2;
  const uint64_t saved = World()->StateHash();
  // Quit: the shell goes with its session; a new one starts the program
  // again and loads the game.
  const shell_services services = B.Shell->Services();
  B.Shell.reset();
  B.Shell = std::make_unique<game_shell>(services);
  ASSERT_EQ(B.Shell->Init(), RES_Ok);
  ASSERT_EQ(B.Shell->LoadGame("journey"), RES_Ok);
  EXPECT_TRUE(Running());
  random_index = p1;
  random_index2 = p2;
  EXPECT_EQ(World()->StateHash(), saved);
  B.Frames(5);
  EXPECT_GT(World()->Ticks, 0);
}

TEST_F(LevelFlows, EachLevelStartGivesBackThePreviousLevelsSamples) {
  std::filesystem::create_directories(B.File("data/worlds"));
  ASSERT_TRUE(
      sound_fixtures::WriteTone(B.File("data/worlds/wind.wav"), sound_fixtures::file_kind::Wav, 0.01));
  ASSERT_EQ(B.BuildSquadLevel("windy.lvl", "windy", 0, "wind.wav"), RES_Ok);
  B.TakeSounds();
  int loaded = 0, unloaded = 0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(B.Shell->StartLevel("windy.lvl"), RES_Ok);
    for (const std::string &c : B.TakeSounds()) {
      if (c.rfind("SampleLoadFile", 0) == 0 && c.find("wind.wav") != std::string::npos) ++loaded;
      if (c.rfind("SampleUnload ", 0) == 0) ++unloaded;
    }
    // Only the running level's sample stays loaded.
    EXPECT_EQ(loaded - unloaded, 1) << "start " << i;
  }
  B.Shell->EndSession();
  for (const std::string &c : B.TakeSounds())
    if (c.rfind("SampleUnload ", 0) == 0) ++unloaded;
  EXPECT_EQ(loaded, unloaded);
}
