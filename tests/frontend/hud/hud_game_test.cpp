// The panel in a running game on the front-end bench: a level built with
// the panel's types, started through the game shell, the in-game screen
// made by the interface script; the quick save, quick load and menu
// buttons, and the item icons' composed pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dialogs/di_button.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_states.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/session/game_session.h"
#include "frontend/shell/game_shell.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/engine/log/log_capture.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/frontend/hud/hud_world.h"

using namespace hud_fixtures;

namespace {

constexpr int32_t HUD_Bar = 750; // the test's own dialog, which outlives a load
constexpr int32_t ID_QuickSave = 5001, ID_QuickLoad = 5002, ID_Menu = 5003;

class HudInGame : public ::testing::Test {
protected:
  void SetUp() override {
    BuildTrigTables();
    B.UseScriptInterface();
    AddHudWorkFunctions(B.Dialogs.WorkFunctions);
    ASSERT_TRUE(B.WriteGameScript());
    hud_world level(0, 0, 1024);
    unit_object &u = level.Unit(TYPE_Rifleman, 0, 0);
    carried_item grenades;
    grenades.TypeID = TYPE_Grenades;
    u.Items.PushBack(grenades);
    level.Unit(TYPE_Medic, 50, 0);
    ASSERT_EQ(B.BuildLevel(level.Builder, "hud.lvl"), RES_Ok);
    ASSERT_EQ(B.Shell->Init(), RES_Ok);
    ASSERT_EQ(B.Shell->StartLevel("hud.lvl"), RES_Ok);
    ASSERT_NE(Controller(), nullptr);
    B.Dialogs.CreateItem(HUD_Bar, 0, 0, 0, IF_Enabled | IF_Visible);
    for (int k = 0; k < 3; ++k)
      Pictures[k] = dialog_fixtures::Picture(16, 16, [k](int, int) { return uint16_t(0x1111 * (k + 1)); });
    auto button = [&](int32_t id, work_function fn) {
      B.Dialogs
          .CreateExtButtonFromSprites(id, HUD_Bar, 0, 0, IF_Enabled | IF_Visible, Pictures[0].get(),
                                      Pictures[1].get(), Pictures[2].get())
          ->SetWorkFunction(fn);
    };
    button(ID_QuickSave, GI_QuickSaveButton);
    button(ID_QuickLoad, GI_QuickLoadButton);
    button(ID_Menu, GI_GameMenuButton);
    button(ID_FirstItemIcon, GI_ItemIcon);
  }
  void TearDown() override { B.Dialogs.DeleteAllItems(); }

  game_controller *Controller() {
    dialog_item *screen = B.Dialogs.FindItem(ID_GameScreen);
    return screen ? StateOf<game_controller>(*screen) : nullptr;
  }
  game_session &Session() { return *B.Shell->Session(); }
  world &World() { return *Session().World(); }
  unit_object *UnitOf(int32_t typeId) {
    for (std::size_t i = 0; i < World().Objects.ActiveSlots(); ++i)
      if (world_object *o = World().Objects.ActiveSlot(i); o && o->Type && o->Type->TypeID == typeId)
        return As<unit_object>(o);
    return nullptr;
  }

  frontend_fixture::bench B;
  log_capture Log;
  std::unique_ptr<sprite> Pictures[3];
};

uint16_t FirstPixel(const sprite &s) {
  uint16_t v;
  std::memcpy(&v, s.Data.get(), 2);
  return v;
}

} // namespace

TEST_F(HudInGame, QuickSaveThenQuickLoadAndTheGameRuns) {
  Session().SetState(RUN_Paused);
  B.Dialogs.SendMessage(ID_QuickSave, MSG_LButtonUp);
  EXPECT_TRUE(std::filesystem::exists(B.File("save/QuickSave.sav")));
  EXPECT_EQ(Session().RunState(), RUN_Running);
  const fixed savedX = UnitOf(TYPE_Rifleman)->X;
  UnitOf(TYPE_Rifleman)->X = savedX + fixed(100);
  Session().SetState(RUN_Paused);
  B.Dialogs.SendMessage(ID_QuickLoad, MSG_LButtonUp);
  EXPECT_EQ(Session().RunState(), RUN_Running);
  EXPECT_EQ(UnitOf(TYPE_Rifleman)->X, savedX);
  // The level's screen is a new one; the buttons still reach it.
  ASSERT_NE(Controller(), nullptr);
  B.Frames(2);
  B.Dialogs.SendMessage(ID_Menu, MSG_LButtonUp);
  EXPECT_EQ(Session().RunState(), RUN_Paused);
  EXPECT_EQ(B.Dialogs.ModalID, ID_GameMenu);
}

// The item icon shows the item unit's grenades over each of the button's
// own pictures; another item type gives new pictures, none gives the
// button's own back.
TEST_F(HudInGame, ItemIconsComposeTheItemsIcon) {
  unit_object *u = UnitOf(TYPE_Rifleman);
  ASSERT_NE(u, nullptr);
  Controller()->Select(u);
  B.Frames(1);
  auto *b = static_cast<di_ext_button *>(B.Dialogs.FindItem(ID_FirstItemIcon));
  item_icon_state *s = StateOf<item_icon_state>(*b);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->ShownType, TYPE_Grenades);
  ASSERT_NE(s->ComposedMain, nullptr);
  EXPECT_EQ(b->MainSprite, s->ComposedMain.get());
  EXPECT_EQ(b->ActSprite, s->ComposedAct.get());
  EXPECT_EQ(b->PushSprite, s->ComposedPush.get());
  EXPECT_EQ(b->MainSprite->Width, 16);
  const sprite *icon = World().FindType(TYPE_Grenades)->FrameSprite(0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(FirstPixel(*b->MainSprite), FirstPixel(*icon)); // the icon at (0, 0)
  uint16_t corner;
  std::memcpy(&corner, b->MainSprite->Data.get() + 2 * (16 * 15 + 15), 2);
  EXPECT_EQ(corner, 0x1111); // the button's own picture beyond the 12 x 12 icon

  u->Items[0].TypeID = TYPE_Bandage;
  B.Frames(1);
  EXPECT_EQ(s->ShownType, TYPE_Bandage);
  EXPECT_EQ(b->MainSprite, s->ComposedMain.get());
  EXPECT_EQ(FirstPixel(*b->MainSprite), FirstPixel(*World().FindType(TYPE_Bandage)->FrameSprite(0)));
  EXPECT_NE(FirstPixel(*b->MainSprite), FirstPixel(*icon));
  u->Items.Clear();
  B.Frames(1);
  EXPECT_EQ(b->MainSprite, Pictures[0].get());
  EXPECT_EQ(s->ComposedMain, nullptr);
}
