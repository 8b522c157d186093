// The first level played to its ends: the squad's commands on the level's
// own objects (an attack, a house to enter, the tank to board), the victory
// that starts the second level, and the defeat whose dialog restarts the
// level. The debug keys (Shift+Ctrl+D on the object under the cursor) stand
// in for the fighting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_item.h"
#include "engine/result.h"
#include "frontend/ingame/game_controller.h"
#include "tests/play/play_scenario.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/world.h"

using namespace play;

namespace {

// Type ids of the levels.
enum : int32_t {
  TYPE_Officer = 14,
  TYPE_Tank = 20,
  TYPE_AttackIndicator = 71,
  TYPE_House = 50,
};

class Mission : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(Game.Start(), RES_Ok) << Joined(Game.Log());
    ASSERT_TRUE(StartFirstLevel(Game)) << Joined(Game.Log());
  }
  void TearDown() override { EXPECT_EQ(Game.Errors(), std::vector<std::string>{}) << Joined(Game.Log()); }

  // The nearest live object of the type to the point, or null.
  world_object *Nearest(int32_t typeId, fixed x, fixed y) {
    world_object *best = nullptr;
    double bestD = 0;
    world *w = Game.World();
    for (std::size_t i = 0; w && i < w->Objects.ActiveSlots(); ++i) {
      world_object *o = w->Objects.ActiveSlot(i);
      if (!o || !o->Type || o->Type->TypeID != typeId || (o->Flags & OF_Removed)) continue;
      const double dx = (o->X - x).Raw, dy = (o->Y - y).Raw, d = dx * dx + dy * dy;
      if (!best || d < bestD) best = o, bestD = d;
    }
    return best;
  }
  int Count(int32_t typeId) {
    int n = 0;
    world *w = Game.World();
    for (std::size_t i = 0; w && i < w->Objects.ActiveSlots(); ++i) {
      world_object *o = w->Objects.ActiveSlot(i);
      n += o && o->Type && o->Type->TypeID == typeId && !(o->Flags & OF_Removed);
    }
    return n;
  }
  // Selects the soldier alone by a click on it.
  bool Pick(world_object &soldier) {
    LookAt(Game, soldier);
    int x, y;
    if (!Spot(Game, soldier, x, y)) return false;
    Game.Click(x, y);
    return Controller(Game)->SelectionCount() == 1 && Controller(Game)->SelectionAt(0) == &soldier;
  }
  // A right click on the object, with the view on it.
  bool Command(world_object &target) {
    LookAt(Game, target);
    int x, y;
    if (!Spot(Game, target, x, y)) return false;
    Game.Click(x, y, 1);
    return true;
  }
  // Frames until the soldier is hidden (inside a house or a vehicle), at
  // most n.
  bool HiddenWithin(world_object &soldier, int n) {
    for (int i = 0; i < n && !(soldier.Flags & OF_Hidden); ++i)
      Game.Frames(1);
    return soldier.Flags & OF_Hidden;
  }
  // Shift+Ctrl+D on the object until it is dead (at most 10 times).
  void Kill(world_object &target) {
    LookAt(Game, target);
    int x, y;
    if (!Spot(Game, target, x, y)) return;
    Game.MoveMouse(x, y);
    Game.Frames(1);
    for (int i = 0; i < 10 && Controller(Game) && Controller(Game)->Hovered() == &target; ++i) {
      Game.Hold(SCAN_LShift);
      Game.Hold(SCAN_LCtrl);
      Game.Press(SCAN_D);
      Game.Release(SCAN_LCtrl);
      Game.Release(SCAN_LShift);
      Game.Frames(2);
    }
  }
  std::string LevelFile() {
    world *w = Game.World();
    return w ? std::string(w->LevelFile, strnlen(w->LevelFile, sizeof w->LevelFile)) : "";
  }
  headless_game Game;
};

TEST_F(Mission, TheSquadAttacksEntersTheHouseAndBoardsTheTank) {
  std::vector<world_object *> squad = OwnSoldiers(Game);
  ASSERT_GE(squad.size(), 3u);
  world_object *house = Nearest(TYPE_House, squad[0]->X, squad[0]->Y);
  world_object *tank = Nearest(TYPE_Tank, squad[0]->X, squad[0]->Y);
  ASSERT_NE(house, nullptr);
  ASSERT_NE(tank, nullptr);

  // A right click on an enemy orders the attack: its indicator stands on
  // the target.
  std::vector<world_object *> enemies = Enemies(Game);
  ASSERT_FALSE(enemies.empty());
  ASSERT_TRUE(Pick(*squad[0]));
  const int indicators = Count(TYPE_AttackIndicator);
  ASSERT_TRUE(Command(*enemies[0]));
  EXPECT_GT(Count(TYPE_AttackIndicator), indicators);

  // One soldier into the house, another into the tank.
  ASSERT_TRUE(Pick(*squad[1]));
  ASSERT_TRUE(Command(*house));
  EXPECT_TRUE(HiddenWithin(*squad[1], 600));
  ASSERT_TRUE(Pick(*squad[2]));
  ASSERT_TRUE(Command(*tank));
  EXPECT_TRUE(HiddenWithin(*squad[2], 600));
}

TEST_F(Mission, TheOfficersDeathWinsAndStartsTheSecondLevel) {
  world_object *officer = Nearest(TYPE_Officer, 0, 0);
  ASSERT_NE(officer, nullptr);
  EXPECT_EQ(LevelFile(), "level1.lev");
  Kill(*officer);
  // The rules tell of the victory, the program shows the play time; each
  // box answered, the second level runs.
  for (int i = 0; i < 200 && LevelFile() == "level1.lev"; ++i) {
    Game.Frames(1);
    DismissMessages(Game, 1);
  }
  EXPECT_EQ(LevelFile(), "level2.lev");
  DismissMessages(Game);
  EXPECT_EQ(Game.RunState(), 1);
  EXPECT_TRUE(Game.Shown(2014));
}

TEST_F(Mission, TheSquadsDeathIsDefeatAndTheDialogRestartsTheLevel) {
  for (world_object *soldier : OwnSoldiers(Game))
    Kill(*soldier);
  for (int i = 0; i < 200 && !Game.Shown(1401); ++i) {
    Game.Frames(1);
    DismissMessages(Game, 1);
  }
  ASSERT_TRUE(Game.Shown(1401));
  EXPECT_EQ(Game.RunState(), 4);
  dialog_item *restart = Game.Item(1441);
  ASSERT_NE(restart, nullptr);
  Game.Click(restart->X + restart->W / 2, restart->Y + restart->H / 2);
  DismissMessages(Game);
  EXPECT_EQ(Game.RunState(), 1);
  EXPECT_FALSE(OwnSoldiers(Game).empty());
  EXPECT_EQ(LevelFile(), "level1.lev");
}

} // namespace
