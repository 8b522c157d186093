#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/little_endian.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/session/game_session.h"
#include "frontend/shell/game_shell.h"
#include "platform/host_file.h"
#include "tests/engine/log/log_capture.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/testing/temp_dir.h"
#include "world/units/unit_object.h"
#include "world/world.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

game_controller *Controller(dialog_system &dialogs);

// A bench with the game script and the squad level, the level started.
class SaveGame : public ::testing::Test {
protected:
  void SetUp() override {
    B.UseScriptInterface();
    ASSERT_TRUE(B.WriteGameScript());
    ASSERT_EQ(B.BuildSquadLevel("squad.lvl"), RES_Ok);
    ASSERT_EQ(B.Shell->Init(), RES_Ok);
    ASSERT_EQ(B.Shell->StartLevel("squad.lvl"), RES_Ok);
    ASSERT_NE(World(), nullptr);
  }
  world *World() { return B.Shell->Session() ? B.Shell->Session()->World() : nullptr; }
  std::vector<int32_t> UnitIds() {
    std::vector<int32_t> ids;
    for (std::size_t i = 0; i < World()->Objects.ActiveSlots(); ++i)
      if (world_object *o = World()->Objects.ActiveSlot(i)) ids.push_back(o->ID);
    return ids;
  }
  // The hash of the running world with the random table where it was.
  uint64_t HashAt(int position, int position2) {
    random_index = position;
    random_index2 = position2;
    return World()->StateHash();
  }
  std::string Saved(const char *name) { return ReadFileBytes(B.File(std::string("save/") + name)); }

  frontend_fixture::bench B;
  // Keeps the refusals' log lines out of the test's output.
  log_capture Log;
};

game_controller *Controller(dialog_system &dialogs) {
  dialog_item *screen = dialogs.FindItem(SHELL_GameDialog);
  return screen ? StateOf<game_controller>(*screen) : nullptr;
}

} // namespace

TEST_F(SaveGame, RoundTripGivesTheSavedStateAndTheSameFuture) {
  World()->Step(2);
  for (int i = 0; i < 40; ++i)
    World()->Step(1);
  World()->CameraX = fixed(120);
  World()->CameraY = fixed(-64);
  const std::vector<int32_t> ids = UnitIds();
  ASSERT_EQ(ids.size(), std::size_t(frontend_fixture::bench::SQUAD_Units));
  // Group 3 holds a unit that has died: the save leaves it out and the ids
  // after it move up.
  As<unit_object>(World()->Objects.GetObject(ids[1]))->Health = 0;
  game_controller *controller = Controller(B.Dialogs);
  ASSERT_NE(controller, nullptr);
  saved_selection groups;
  groups.Groups[3] = {ids[0], ids[1], ids[2]};
  groups.Groups[9] = {ids[3]};
  groups.Selection = {ids[2], ids[3]};
  controller->RestoreGroups(groups);
  ASSERT_EQ(B.Shell->SaveGame("slot1"), RES_Ok);
  const int p1 = random_index, p2 = random_index2;
  const uint64_t atSave = HashAt(p1, p2);
  for (int i = 0; i < 100; ++i)
    World()->Step(2);
  const uint64_t later = HashAt(random_index, random_index2);
  const int q1 = random_index, q2 = random_index2;

  ASSERT_EQ(B.Shell->LoadGame("slot1"), RES_Ok);
  EXPECT_EQ(B.Shell->Session()->RunState(), RUN_Running);
  EXPECT_EQ(HashAt(p1, p2), atSave);
  const saved_view &view = B.Shell->Session()->SavedView;
  EXPECT_EQ(view.CameraX.Raw, fixed(120).Raw);
  EXPECT_EQ(view.CameraY.Raw, fixed(-64).Raw);
  controller = Controller(B.Dialogs);
  ASSERT_NE(controller, nullptr);
  const saved_selection back = controller->SavedGroups();
  EXPECT_EQ(back.Groups[3], (std::vector<int32_t>{ids[0], ids[2]}));
  EXPECT_EQ(back.Groups[9], (std::vector<int32_t>{ids[3]}));
  EXPECT_EQ(back.Selection, (std::vector<int32_t>{ids[2], ids[3]}));
  EXPECT_EQ(view.SavedGroups[3][1], ids[2]);
  EXPECT_EQ(view.SavedGroups[3][2], 0);
  for (int i = 0; i < 100; ++i)
    World()->Step(2);
  EXPECT_EQ(HashAt(q1, q2), later);
  // The world's own counts only: one reference per object in play.
  for (int32_t id : UnitIds())
    EXPECT_EQ(World()->Objects.GetObject(id)->RefCount, 1);
}

// The random positions go with the save: the loaded game draws what the
// saved one would have drawn. A file written before them (it ends at the
// objects) loads with the positions as they stand.
TEST_F(SaveGame, TheRandomPositionsTravelWithTheSave) {
  for (int i = 0; i < 30; ++i)
    World()->Step(1);
  random_index = 77;
  random_index2 = 190;
  ASSERT_EQ(B.Shell->SaveGame("drawn"), RES_Ok);
  const uint64_t atSave = World()->StateHash();
  const std::string drawn = Saved("drawn");
  for (int i = 0; i < 40; ++i)
    World()->Step(1);
  ASSERT_EQ(B.Shell->LoadGame("drawn"), RES_Ok);
  EXPECT_EQ(random_index, 77);
  EXPECT_EQ(random_index2, 190);
  EXPECT_EQ(World()->StateHash(), atSave);
  ASSERT_TRUE(WriteFileBytes(B.File("save/older"), drawn.substr(0, drawn.size() - 12)));
  random_index = 3;
  random_index2 = 4;
  ASSERT_EQ(B.Shell->LoadGame("older"), RES_Ok);
  // Where they stood, moved on by the loading screen's hint.
  EXPECT_EQ(random_index, 4);
  EXPECT_EQ(random_index2, 4);
  EXPECT_EQ(World()->StateHash(), HashAt(77, 190));
}

TEST_F(SaveGame, TheLevelNameIsFollowedByZerosAndANameTooLongIsRefused) {
  world &w = *World();
  std::memset(w.LevelFile, 'x', sizeof w.LevelFile);
  std::strcpy(w.LevelFile, "squad.lvl");
  std::vector<uint8_t> bytes;
  ASSERT_EQ(B.Shell->Session()->Encode(bytes), RES_Ok);
  const std::size_t name = 4 + saved_view::VIEW_Bytes;
  ASSERT_GT(bytes.size(), name + 128);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[name])), "squad.lvl");
  for (std::size_t i = name + 9; i < name + 128; ++i)
    ASSERT_EQ(bytes[i], 0) << i;
  std::memset(w.LevelFile, 'x', sizeof w.LevelFile);
  EXPECT_EQ(B.Shell->Session()->Encode(bytes), RES_Fail);
  EXPECT_EQ(B.Shell->SaveGame("long"), RES_Fail);
  EXPECT_TRUE(Saved("long").empty());
}

TEST_F(SaveGame, TheSaveFolderIsMadeWhenMissing) {
  ASSERT_FALSE(std::filesystem::exists(B.File("save")));
  ASSERT_EQ(B.Shell->QuickSave(), RES_Ok);
  EXPECT_FALSE(Saved(SHELL_QuickSave).empty());
  EXPECT_FALSE(std::filesystem::exists(B.File(SHELL_QuickSave)));
}

TEST_F(SaveGame, TypedNamesArePlainFileNamesOfTheSaveFolder) {
  struct name_case {
    std::string Name;
    bool Accepted;
  };
  const name_case cases[] = {
      {"slot 1", true},
      {"Saved.game", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"   ", false},
      {".", false},
      {"..", false},
      {"../escape", false},
      {"..\\escape", false},
      {"sub/name", false},
      {"C:name", false},
      {"name:stream", false},
      {"tab\tname", false},
      {"line\nname", false},
      {"/abs", false},
  };
  for (const name_case &c : cases) {
    EXPECT_EQ(IsPlainSaveName(c.Name.c_str()), c.Accepted) << c.Name;
    EXPECT_EQ(B.Shell->SaveGame(c.Name.c_str()) == RES_Ok, c.Accepted) << c.Name;
    if (!c.Accepted) {
      EXPECT_EQ(B.Shell->LoadGame(c.Name.c_str()), RES_Fail) << c.Name;
    }
  }
  // Nothing written anywhere but the accepted names in the save folder.
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(B.File("save")))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(B.File("escape")));
  EXPECT_EQ(IsPlainSaveName(nullptr), false);
}

namespace {
bool FullDisk(int, std::size_t) {
  return false;
}
} // namespace

TEST_F(SaveGame, AFailedSaveKeepsTheOldFileWhole) {
  ASSERT_EQ(B.Shell->SaveGame("kept"), RES_Ok);
  const std::string before = Saved("kept");
  ASSERT_FALSE(before.empty());
  World()->Step(2);
  platform::SetHostWriteHook(FullDisk);
  const int full = B.Shell->SaveGame("kept");
  platform::SetHostWriteHook(nullptr);
  EXPECT_EQ(full, RES_Fail);
  EXPECT_EQ(Saved("kept"), before);
  EXPECT_FALSE(std::filesystem::exists(B.File("save/kept.new")));
  // A folder the program may not write to (not for the superuser, who may).
  if (::geteuid() != 0) {
    std::filesystem::permissions(B.File("save"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(B.Shell->SaveGame("kept"), RES_Fail);
    std::filesystem::permissions(B.File("save"), std::filesystem::perms::owner_all);
    EXPECT_EQ(Saved("kept"), before);
  }
}

TEST_F(SaveGame, AVersionOneFileLoadsWithTheCameraAndNoGroups) {
  World()->CameraX = fixed(33);
  World()->CameraZ = fixed(7);
  ASSERT_EQ(B.Shell->SaveGame("v2"), RES_Ok);
  const std::string v2 = Saved("v2");
  // Version 1: the camera alone in place of the whole view.
  std::string v1 = v2.substr(0, 4 + saved_view::VIEW_CameraBytes) + v2.substr(4 + saved_view::VIEW_Bytes);
  PutI32(v1.data(), 1);
  ASSERT_TRUE(WriteFileBytes(B.File("save/v1"), v1));
  ASSERT_EQ(B.Shell->LoadGame("v1"), RES_Ok);
  const saved_view &view = B.Shell->Session()->SavedView;
  EXPECT_EQ(view.CameraX.Raw, fixed(33).Raw);
  EXPECT_EQ(view.CameraZ.Raw, fixed(7).Raw);
  EXPECT_EQ(view.SavedSelection[0], 0);
  EXPECT_EQ(view.SavedGroups[0][0], 0);
  ASSERT_NE(Controller(B.Dialogs), nullptr);
  EXPECT_TRUE(Controller(B.Dialogs)->SavedGroups().Selection.empty());
}

TEST_F(SaveGame, BrokenFilesAreRefusedAndTheRunningGameGoesOn) {
  ASSERT_EQ(B.Shell->SaveGame("good"), RES_Ok);
  const std::string good = Saved("good");
  std::string v3 = good;
  PutI32(v3.data(), 3);
  std::string badName = good;
  std::memset(badName.data() + 4 + saved_view::VIEW_Bytes, 'n', 128);
  const std::size_t stateAt = 4 + saved_view::VIEW_Bytes + 128;
  struct broken {
    const char *What;
    std::string Bytes;
  };
  const broken cases[] = {
      {"empty", ""},
      {"version only", good.substr(0, 4)},
      {"cut in the view", good.substr(0, 300)},
      {"cut in the name", good.substr(0, stateAt - 20)},
      {"cut in the world state", good.substr(0, stateAt + 40)},
      {"cut in the objects", good.substr(0, good.size() - 30)},
      {"a byte short", good.substr(0, good.size() - 1)},
      {"bytes after the objects", good + "junk"},
      {"version 3", v3},
      {"no end to the level name", badName},
  };
  game_session *session = B.Shell->Session();
  world *running = World();
  World()->Step(2);
  const int p1 = random_index, p2 = random_index2;
  const uint64_t hash = HashAt(p1, p2);
  for (const broken &c : cases) {
    ASSERT_TRUE(WriteFileBytes(B.File("save/broken"), c.Bytes));
    EXPECT_EQ(B.Shell->LoadGame("broken"), RES_Fail) << c.What;
    EXPECT_EQ(B.Shell->Session(), session) << c.What;
    EXPECT_EQ(World(), running) << c.What;
    EXPECT_EQ(session->RunState(), RUN_Running) << c.What;
    EXPECT_NE(B.Dialogs.FindItem(SHELL_GameView), nullptr) << c.What;
    EXPECT_EQ(HashAt(p1, p2), hash) << c.What;
  }
  // The session's reader tells the version apart.
  ASSERT_TRUE(WriteFileBytes(B.File("save/broken"), v3));
  game_session fresh;
  EXPECT_EQ(fresh.Load(B.File("save/broken"), B.File("data/worlds")), RES_Fail); // no world
  EXPECT_EQ(B.Shell->LoadGame("missing"), RES_Fail);
  EXPECT_EQ(B.Shell->Session(), session);
}
