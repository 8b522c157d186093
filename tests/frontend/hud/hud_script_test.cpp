// The panel as an interface script builds it: items made and given their
// functions through the WorkFunction table, then driven by mouse input
// through the dialog system on the headless bench.
#include <gtest/gtest.h>

#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "frontend/hud/hud.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/ingame/game_dialog.h"
#include "tests/frontend/hud/hud_world.h"
#include "tests/frontend/script/script_fixture.h"

using namespace hud_fixtures;

namespace {

class scripted_panel {
public:
  scripted_panel() : Level(208, 128) {
    B.UseTestBank();
    AddHudWorkFunctions(B.Dialogs.WorkFunctions);
    dialog_item *screen = B.Dialogs.CreateItem(ID_GameScreen, 0, 0, 0, IF_Enabled | IF_Visible);
    screen->State = std::make_unique<game_controller>(*screen, &Level.W());
    di_game_view view(&Level.W(), fixed(300), fixed(300), fixed(0));
    view.Place(ID_GameView, ID_GameScreen, 0, 0, IF_Enabled | IF_Visible);
    view.W = B.Video.Width;
    view.H = B.Video.Height;
    B.Dialogs.AddItem(view);
  }
  ~scripted_panel() { B.Dialogs.DeleteAllItems(); }

  game_controller &Control() { return *ControllerOf(B.Dialogs); }
  di_game_view &View() { return *static_cast<di_game_view *>(B.Dialogs.FindItem(ID_GameView)); }
  void Click(int button, int x, int y) {
    B.Mouse(x, y);
    B.Button(button, KEY_Pressed);
    B.Frames(1);
    B.Button(button, KEY_Released);
    B.Frames(1);
  }

  hud_world Level;
  script_fixture::script_bench B;
};

} // namespace

TEST(ScriptedPanel, WorksFromTheInterfaceScript) {
  scripted_panel p;
  ASSERT_TRUE(p.B.Run(R"(
    local d = GetDialogs()
    d:CreateItem(750, 0, 0, 0, 5)
    local move = d:CreateExtButton(5001, 750, 10, 400, 5, 1, 2, 2)
    move:SetWorkFunction(WorkFunction.GI_MoveButton())
    local icon = d:CreateStatic(3000, 750, 100, 400, 5, 3)
    icon:SetWorkFunction(WorkFunction.GI_ObjectIcon())
    local map = d:CreateStatic(6100, 750, 400, 10, 5, 3)
    map:SetWorkFunction(WorkFunction.GI_SmallMap())
  )"));
  unit_object &u = p.Level.Unit(TYPE_Rifleman, -100, 60);
  p.Control().Select(&u);

  // The unit's picture centres the view on the unit.
  p.Click(0, 105, 405);
  EXPECT_EQ(p.View().CameraX, fixed(-100 + 6));
  EXPECT_EQ(p.View().CameraY, fixed(60 + 6));
  // The minimap's centre is the world's.
  p.Click(0, 400 + 104, 10 + 64);
  EXPECT_EQ(p.View().CameraX.Raw, 0);
  EXPECT_EQ(p.View().CameraY.Raw, 0);
  // A right click on the minimap sends the selection.
  p.Click(1, 400 + 120, 10 + 64);
  EXPECT_NE(dynamic_cast<behaviour_move *>(MindOf(u)->List.Running()), nullptr);
  // The move button waits for a point.
  p.Click(0, 15, 405);
  EXPECT_EQ(p.Control().Mode, MODE_Point);
  EXPECT_EQ(p.Control().SubCommand, SUB_Move);
}
