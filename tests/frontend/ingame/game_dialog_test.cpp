#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "dialogs/di_button.h"
#include "platform/clock.h"
#include "tests/frontend/ingame/ingame_fixture.h"
#include "world/sides/fog_map.h"
#include "world/types/object_type.h"
#include "world/world.h"

using namespace ingame_testing;

namespace {

int32_t RunningKind(unit_object *unit) {
  const behaviour *b = MindOf(*unit)->List.Running();
  return b ? b->GetKind() : 0;
}

// Buttons of the HUD stand-in: one extended button per name, under the
// screen (700) or the game menu (800), counting its presses.
std::map<std::string, int> *Presses = nullptr;
template <int N> int Probe(dialog_item *item, int msg, intptr_t, intptr_t) {
  if (msg == MSG_LButtonUp && Presses) ++(*Presses)[item->LuaWorker];
  return 0;
}

struct screen_test : ::testing::Test {
  screen_test() { Presses = &Pressed; }
  ~screen_test() override { Presses = nullptr; }

  template <int N> dialog_item *Button(const char *function, int32_t dialog, bool visible = true) {
    P.Dialogs.WorkFunctions.Add(function, Probe<N>, DLG_Item);
    di_ext_button b;
    b.Place(5000 + N, dialog, 0, 0, visible ? IF_Visible | IF_Enabled : 0);
    b.WorkFunc = Probe<N>;
    b.LuaWorker = function;
    return P.Dialogs.AddItem(b);
  }
  void RightClick(int x0, int y0, int x1, int y1) {
    P.Send(MSG_RButtonDown, x0, y0);
    P.Send(MSG_MouseMove, x1, y1);
    P.Send(MSG_RButtonUp, x1, y1);
  }

  platform::fake_clock Clock{1000 * 1000};
  pitch P;
  std::map<std::string, int> Pressed;
};

TEST_F(screen_test, RightClickCommandsByWhatIsUnderTheCursor) {
  unit_object *medic = P.Unit(TYPE_Medic, 0, 0);
  unit_object *wounded = P.Unit(TYPE_Soldier, 40, 0);
  wounded->Health /= 2;
  unit_object *healthy = P.Unit(TYPE_Soldier, 80, 0);
  world_object *crate = P.Object(TYPE_Crate, 120, 0);
  unit_object *enemy = P.Unit(TYPE_Soldier, 160, 0, 2);
  world_object *house = P.Object(TYPE_House, -200, -200, 1);
  unit_object *tank = P.Unit(TYPE_Tank, 200, 200, 1);
  const struct {
    const char *Name;
    world_object *Hovered;
    int32_t Kind; // the medic's running behaviour after the click
  } cases[] = {
      {"a wounded friend is treated", wounded, BEHAVIOUR_Treat},
      {"a friend at full health gives no command", healthy, BEHAVIOUR_Treat},
      {"an item is picked up", crate, BEHAVIOUR_PickUp},
      {"the ground is walked to", nullptr, BEHAVIOUR_Move},
      {"an enemy is attacked", enemy, BEHAVIOUR_Attack},
      {"a building is entered", house, BEHAVIOUR_EnterBuilding},
      {"a vehicle is boarded", tank, BEHAVIOUR_Board},
  };
  P.C->Select(medic);
  for (const auto &c : cases) {
    P.Hover(c.Hovered);
    RightClick(100, 100, 100, 100);
    EXPECT_EQ(RunningKind(medic), c.Kind) << c.Name;
    EXPECT_EQ(P.C->Mode, MODE_Command) << c.Name;
  }
}

TEST_F(screen_test, RightDragOfMoreThan16PixelsGivesNoCommand) {
  const struct {
    int Dx, Dy;
    bool Moves;
  } cases[] = {{16, 0, true},  {0, -16, true}, {16, 16, true},
               {17, 0, false}, {0, 17, false}, {-17, 3, false}};
  for (const auto &c : cases) {
    pitch p;
    unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
    p.C->Select(a);
    p.Send(MSG_RButtonDown, 300, 200);
    p.Send(MSG_MouseMove, 300 + c.Dx, 200 + c.Dy);
    p.Send(MSG_RButtonUp, 300 + c.Dx, 200 + c.Dy);
    EXPECT_EQ(RunningKind(a) == BEHAVIOUR_Move, c.Moves) << c.Dx << "," << c.Dy;
    EXPECT_EQ(p.C->Mode, MODE_Command);
  }
}

TEST_F(screen_test, RightClickMoveChangesTheWorldTheSameTwice) {
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    pitch p;
    unit_object *a = p.Unit(TYPE_Soldier, 0, 0);
    p.Unit(TYPE_Soldier, 30, 0);
    p.C->Select(a);
    p.Send(MSG_RButtonDown, 400, 300);
    p.Send(MSG_RButtonUp, 400, 300);
    p.W.Step(2);
    hash = p.W.StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(screen_test, GroupKeysStoreRecallAndCentreOnADoubleTap) {
  unit_object *a = P.Unit(TYPE_Soldier, 200, 100);
  unit_object *b = P.Unit(TYPE_Soldier, 220, 140);
  // Ctrl+1 with an empty selection leaves group 1 unchanged.
  P.Hold(SCAN_LeftCtrl);
  P.Key(SCAN_1);
  EXPECT_TRUE(P.C->Group(0).empty());
  P.C->Select(a);
  P.C->Select(b);
  P.Key(SCAN_1);
  P.Hold(SCAN_LeftCtrl, false);
  ASSERT_EQ(P.C->Group(0).size(), 2u);
  P.C->ClearSelection();
  const struct {
    uint32_t GapMs;
    bool Centres;
  } cases[] = {{299, true}, {300, false}};
  for (const auto &c : cases) {
    P.View->MoveCamera(fixed(), fixed());
    Clock.AdvanceMs(1000);
    P.Key(SCAN_1);
    EXPECT_EQ(P.C->SelectionCount(), 2);
    EXPECT_EQ(P.View->CameraX, fixed()) << "a single press only recalls";
    Clock.AdvanceMs(c.GapMs);
    P.Key(SCAN_1);
    // The centre of the two boxes (12 x 12 px): (216, 126).
    EXPECT_EQ(P.View->CameraX == fixed(216) && P.View->CameraY == fixed(126), c.Centres) << c.GapMs;
  }
}

TEST_F(screen_test, ModeKeysPressOnlyVisibleButtons) {
  Button<1>("GI_MoveButton", ID_GameScreen, false);
  Button<2>("GI_AttackButton", ID_GameScreen, true);
  Button<3>("GI_QuickSaveButton", ID_GameScreen, false);
  Button<4>("GI_CancelButton", ID_GameScreen, true);
  EXPECT_EQ(P.Key(SCAN_Q), 0);
  P.Key(SCAN_W);
  // F5 presses the quick-save button whether or not it is visible.
  EXPECT_EQ(P.Key(SCAN_F5), 1);
  EXPECT_EQ(Pressed["GI_MoveButton"], 0);
  EXPECT_EQ(Pressed["GI_AttackButton"], 1);
  EXPECT_EQ(Pressed["GI_QuickSaveButton"], 1);
  // In a target mode, Esc and C cancel; Q is no mode key there.
  P.C->SetMode(MODE_Friend);
  P.Key(SCAN_Escape);
  P.Key(SCAN_C);
  P.Key(SCAN_W);
  EXPECT_EQ(Pressed["GI_CancelButton"], 2);
  EXPECT_EQ(Pressed["GI_AttackButton"], 1);
}

TEST_F(screen_test, RightButtonCancelsPointAndTargetModesButNotFriendly) {
  const struct {
    int Mode, After;
  } cases[] = {{MODE_Point, MODE_Command},
               {MODE_Attack, MODE_Command},
               {MODE_Place, MODE_Command},
               {MODE_Friend, MODE_Friend},
               {MODE_Drag, MODE_Drag}};
  for (const auto &c : cases) {
    P.C->SetMode(c.Mode);
    P.Send(MSG_RButtonUp, 10, 10);
    EXPECT_EQ(P.C->Mode, c.After) << c.Mode;
  }
}

TEST_F(screen_test, ArrowKeysScrollSixteenPixelsAnUpdateUntilTheBounds) {
  P.Hold(SCAN_Right);
  P.Send(MSG_Update);
  EXPECT_EQ(P.View->CameraX, fixed(16));
  EXPECT_EQ(P.View->CameraY, fixed(-16));
  for (int i = 0; i < 200; ++i)
    P.Send(MSG_Update);
  EXPECT_EQ(P.View->CameraX, P.W.Bounds.x1);
  EXPECT_EQ(P.View->CameraY, P.W.Bounds.y0);
  P.Hold(SCAN_Right, false);
  P.Hold(SCAN_Up);
  P.Send(MSG_Update);
  EXPECT_EQ(P.View->CameraX, P.W.Bounds.x1 - fixed(16));
  EXPECT_EQ(P.View->CameraY, P.W.Bounds.y0);
}

TEST_F(screen_test, LeftDragSelectsTheRectangle) {
  unit_object *a = P.Unit(TYPE_Soldier, 0, 0);
  unit_object *b = P.Unit(TYPE_Soldier, 20, 0);
  P.Draw();
  P.Send(MSG_LButtonDown, 600, 400);
  EXPECT_EQ(P.C->Mode, MODE_Drag);
  EXPECT_EQ(P.Dialogs.CaptureID, ID_GameScreen);
  P.Send(MSG_MouseMove, 10, 10);
  EXPECT_EQ(P.C->DragRect.X1, 10);
  EXPECT_EQ(P.C->DragRect.X2, 600);
  ASSERT_NE(P.C->HLine, nullptr);
  P.Send(MSG_LButtonUp, 10, 10);
  EXPECT_EQ(P.C->Mode, MODE_Command);
  EXPECT_EQ(P.Dialogs.CaptureID, 0);
  EXPECT_EQ(P.C->SelectionCount(), 2);
  EXPECT_TRUE(P.C->IsSelected(a) && P.C->IsSelected(b));
}

TEST_F(screen_test, DebugKeysNeedShiftAndCtrlAndTheSpawnNeedsItsType) {
  unit_object *a = P.Unit(TYPE_Soldier, 0, 0);
  a->Health = 100;
  P.C->Select(a);
  P.Hold(SCAN_LeftShift);
  P.Hold(SCAN_LeftCtrl);
  P.Key(SCAN_H);
  EXPECT_EQ(a->Health, a->UnitType()->MaxHealth);
  // No type 2687 in this level: C makes nothing.
  const uint64_t before = P.W.StateHash();
  P.Key(SCAN_C);
  EXPECT_EQ(P.W.StateHash(), before);
  P.Key(SCAN_M);
  const fog_map *fog = P.W.Sides.FindSide(1);
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(fog->Cells()[0], 0xFF);
  // With the type, C makes one of side 1.
  P.Level.AddType(KIND_Object, INGAME_DebugSpawnType, "spawned", TF_Active | CLASS_Obstacle, 4, 4, 4);
  const std::size_t slots = P.W.Objects.ActiveSlots();
  P.Key(SCAN_C);
  ASSERT_EQ(P.W.Objects.ActiveSlots(), slots + 1);
  EXPECT_EQ(P.W.Objects.ActiveSlot(slots)->Side, 1);
}

} // namespace
