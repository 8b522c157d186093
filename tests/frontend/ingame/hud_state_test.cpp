#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dialogs/dialog_shell.h"
#include "engine/script/script_interpreter.h"
#include "engine/text/resource.h"
#include "engine/text/text_table.h"
#include "graphics/sprites/sprite.h"
#include "tests/frontend/ingame/ingame_fixture.h"
#include "world/sides/fog_map.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/units/unit_type.h"
#include "world/world.h"

using namespace ingame_testing;

namespace {

// A bank of 22 bar pictures: 1-11 the health bar's frames, 12-22 the
// ammunition bar's.
class bar_bank : public dialog_shell {
public:
  bar_bank() {
    for (int i = 0; i < 22; ++i) {
      Pictures.push_back(std::make_unique<sprite>());
      Pictures.back()->Init("", 20, 2, 0, 0, SPR_FormatPlain, 0, true);
    }
  }
  sprite *BankSprite(int index) override {
    return index >= 1 && index <= int(Pictures.size()) ? Pictures[std::size_t(index - 1)].get() : nullptr;
  }
  const sound_record *FindSound(int) override { return nullptr; }
  std::unique_ptr<sprite> StretchTemplate(const sprite &, int, int) override { return nullptr; }
  std::vector<std::unique_ptr<sprite>> Pictures;
};

struct hud_state : ::testing::Test {
  hud_state() {
    Script.RunString("local bars = {HealthLineS = 1, HealthLineE = 11, AmmoLineS = 12, AmmoLineE = 22}\n"
                     "function Ext_Name2Spr(name) return bars[name] or 0 end");
    P.Dialogs.Services.Script = &Script;
    auto bank = std::make_unique<bar_bank>();
    Bank = bank.get();
    P.Dialogs.SetShell(std::move(bank));
    Texts.LoadResource(RESOURCE_InterfaceTexts);
    P.Dialogs.Services.Texts = &Texts;
  }
  // The bank indices of the pictures queued since the frame began.
  std::vector<int> Queued() {
    std::vector<int> at;
    for (std::size_t i = 0; i < P.Screen.Current->Size(); ++i)
      for (std::size_t k = 0; k < Bank->Pictures.size(); ++k)
        if ((*P.Screen.Current)[i].Image == Bank->Pictures[k].get()) at.push_back(int(k + 1));
    return at;
  }
  // The HUD items the screen shows and hides, as plain items.
  void MakeHudItems() {
    auto add = [&](int32_t id) {
      dialog_item item;
      item.Place(id, ID_GameScreen, 0, 0, IF_Visible | IF_Enabled);
      P.Dialogs.AddItem(item);
    };
    for (int k = 0; k <= CONTROL_CommandButtons; ++k)
      add(ID_FirstCommandButton + k);
    for (int i = 0; i < CONTROL_MaxSelection; ++i)
      add(ID_FirstSelectionIcon + i);
    add(ID_UnitPanel);
  }
  bool Visible(int32_t id) { return P.Dialogs.FindItem(id)->Flags & IF_Visible; }
  // Which of the buttons 2001-2013 are shown, as a bit set (bit 0: 2001).
  unsigned Buttons() {
    unsigned bits = 0;
    for (int k = 0; k <= CONTROL_CommandButtons; ++k)
      if (Visible(ID_FirstCommandButton + k)) bits |= 1u << k;
    return bits;
  }

  script_interpreter Script;
  text_table Texts;
  pitch P;
  bar_bank *Bank = nullptr;
};

TEST_F(hud_state, SelectionBarsShowHealthAndAmmunitionWithoutDividingByZero) {
  unit_object *full = P.Unit(TYPE_Soldier, 0, 0);
  full->Ammo = 5; // half the rifle's magazine
  unit_object *half = P.Unit(TYPE_Medic, 40, 0);
  half->Health = half->UnitType()->MaxHealth / 2;
  P.C->Select(full);
  P.C->Select(half);
  P.C->DrawSelectionBars(P.Screen);
  // The medic (rank 9) first: health only, it has no weapon; then the
  // soldier's full health bar and its half ammunition bar.
  EXPECT_EQ(Queued(), (std::vector<int>{6, 11, 17}));
  // A type without health shows an empty bar; more health than the type's
  // maximum the full one.
  P.Screen.Current->Clear();
  full->UnitType()->MaxHealth = 0;
  half->Health = half->UnitType()->MaxHealth * 3;
  P.C->DrawSelectionBars(P.Screen);
  EXPECT_EQ(Queued(), (std::vector<int>{11, 1, 17}));
}

TEST_F(hud_state, CommandButtonsFollowTheSelectionAndTheMode) {
  MakeHudItems();
  unit_object *a = P.Unit(TYPE_Soldier, 0, 0);
  unit_object *b = P.Unit(TYPE_Soldier, 20, 0);
  a->Abilities = CAP_Move | CAP_Guard;
  b->Abilities = CAP_Move | CAP_Heal;
  P.Send(MSG_Update);
  EXPECT_EQ(Buttons(), 0u);
  EXPECT_FALSE(Visible(ID_UnitPanel));
  EXPECT_FALSE(Visible(ID_FirstSelectionIcon));
  P.C->Select(a);
  P.C->Select(b);
  P.Send(MSG_Update);
  EXPECT_EQ(Buttons(), 0x1u | 0x4u | 0x40u);
  EXPECT_TRUE(Visible(ID_FirstSelectionIcon + 1));
  EXPECT_FALSE(Visible(ID_FirstSelectionIcon + 2));
  // The item unit is the first selected soldier of the own side.
  EXPECT_EQ(P.C->ItemUnit(), a);
  P.C->SetMode(MODE_Point);
  P.Send(MSG_Update);
  EXPECT_EQ(Buttons(), 1u << CONTROL_CommandButtons);
  // A manned tank: its abilities and leave, with the panel.
  P.C->SetMode(MODE_Command);
  P.C->Select(P.MannedTank(100, 100));
  P.Send(MSG_Update);
  EXPECT_EQ(Buttons(), unsigned(CAP_Move | CAP_Attack | CAP_Leave));
  EXPECT_TRUE(Visible(ID_UnitPanel));
  EXPECT_TRUE(Visible(ID_FirstSelectionIcon));
  EXPECT_FALSE(Visible(ID_FirstSelectionIcon + 1));
  EXPECT_EQ(P.C->ItemUnit(), nullptr);
  // An enemy soldier: no command buttons and no cancel.
  P.C->Select(P.Unit(TYPE_Soldier, 300, 300, 2));
  P.Send(MSG_Update);
  EXPECT_EQ(Buttons(), 0u);
  // A sole member that dies is deselected.
  P.C->ClearSelection();
  P.C->Select(a);
  a->Health = 0;
  P.Send(MSG_Update);
  EXPECT_EQ(P.C->SelectionCount(), 0);
}

TEST_F(hud_state, ItemUseNeedsTheItemStillCarriedAndASeenPassablePlace) {
  object_type *kit = P.Level.AddType(KIND_Item, 80, "kit", TF_Active | 0x46u, 4, 4, 4);
  ASSERT_NE(kit, nullptr);
  unit_object *a = P.Unit(TYPE_Soldier, 0, 0);
  carried_item carried;
  carried.TypeID = 80;
  a->Items.PushBack(carried);
  P.C->Select(a);
  P.Send(MSG_Update);
  ASSERT_EQ(P.C->ItemUnit(), a);
  P.C->SubCommand = SUB_ItemUse;
  P.C->ItemSlot = 0;
  // An icon clicked for another type: back to mode 1, nothing used.
  P.C->ItemType = 81;
  P.C->SetMode(MODE_Place);
  P.Send(MSG_LButtonUp, 330, 250);
  EXPECT_EQ(P.C->Mode, MODE_Command);
  // An unseen place: the hint, the mode stays.
  P.C->ItemType = 80;
  P.C->SetMode(MODE_Place);
  P.Send(MSG_LButtonUp, 330, 250);
  EXPECT_EQ(P.C->Mode, MODE_Place);
  EXPECT_TRUE(P.C->HasHint());
  // Seen everywhere: used at the point.
  fog_map *fog = P.W.Sides.FindSide(1);
  std::memset(fog->Cells(), FOG_Explored, std::size_t(fog->Stride()) * std::size_t(fog->Rows()));
  P.Send(MSG_LButtonUp, 330, 250);
  EXPECT_EQ(P.C->Mode, MODE_Command);
  EXPECT_EQ(P.C->ItemUse.User, a->ID);
  EXPECT_EQ(P.C->ItemUse.TargetPoint.x, P.View->WorldPoint(330, 250).x);
}

TEST_F(hud_state, CursorInfoBarsAndTheCursorSlotFollowTheHoveredObject) {
  P.Dialogs.AddCursor(0, 1, 1);
  P.Dialogs.AddCursor(1, 2, 2);
  P.Dialogs.SetCursor(1, 0);
  unit_object *friend_ = P.Unit(TYPE_Soldier, 0, 0);
  unit_object *enemy = P.Unit(TYPE_Soldier, 40, 0, 2);
  world_object *crate = P.Object(TYPE_Crate, 80, 0);
  const struct {
    world_object *Hovered;
    int Slot;
    std::size_t Bars;
  } cases[] = {{enemy, 1, 2}, {friend_, 0, 2}, {enemy, 1, 2}, {crate, 0, 0}, {nullptr, 0, 0}};
  for (const auto &c : cases) {
    P.Screen.Current->Clear();
    P.Hover(c.Hovered);
    P.C->DrawCursorInfo(P.Screen);
    EXPECT_EQ(P.Dialogs.CurCursor, c.Slot);
    EXPECT_EQ(Queued().size(), c.Bars);
  }
  // A dead unit under the cursor shows nothing.
  enemy->Health = 0;
  P.Screen.Current->Clear();
  P.Hover(enemy);
  P.C->DrawCursorInfo(P.Screen);
  EXPECT_EQ(P.Dialogs.CurCursor, 0);
  EXPECT_TRUE(Queued().empty());
}

} // namespace
