// The command buttons: the mode and sub-command each one sets, the
// commands they give, leaving buildings and vehicles, and the buttons with
// nothing selected or no in-game screen.
#include <gtest/gtest.h>

#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "frontend/hud/hud.h"
#include "tests/frontend/hud/hud_scene.h"
#include "tools/level_builder/headless_world.h"
#include "world/buildings/building_object.h"
#include "world/vehicles/vehicle_object.h"

using namespace hud_fixtures;

namespace {

constexpr int32_t ID_Button = 5001;

struct button_case {
  const char *Name;
  work_function Function;
  int Mode, SubCommand;
};

const button_case TargetButtons[] = {
    {"move", GI_MoveButton, MODE_Point, SUB_Move},
    {"attack", GI_AttackButton, MODE_Attack, SUB_Move},
    {"secondary attack", GI_Attack2Button, MODE_Attack, SUB_Attack2},
    {"treat", GI_TreatButton, MODE_Friend, SUB_Treat},
    {"repair", GI_RepairButton, MODE_Friend, SUB_Repair},
    {"binoculars", GI_SpyGlassButton, MODE_Point, SUB_Binoculars},
    {"lay mine", GI_MiningButton, MODE_Point, SUB_LayMine},
    {"clear mines", GI_ReminingButton, MODE_Point, SUB_ClearMines},
};

behaviour *Running(unit_object &u) {
  return MindOf(u)->List.Running();
}

} // namespace

TEST(CommandButtons, EachSetsItsModeAndSubCommand) {
  for (const button_case &c : TargetButtons) {
    SCOPED_TRACE(c.Name);
    hud_scene h;
    h.Button(ID_Button, c.Function);
    h.Select({&h.Level.Unit(TYPE_Rifleman, 0, 0)});
    h.Control().SubCommand = -1;
    h.Send(ID_Button, MSG_LButtonDown);
    h.Send(ID_Button, MSG_LButtonUp);
    EXPECT_EQ(h.Control().Mode, c.Mode);
    EXPECT_EQ(h.Control().SubCommand, c.SubCommand);
    // The release went on to the button: it is up again.
    EXPECT_EQ(static_cast<di_ext_button *>(h.Dialogs().FindItem(ID_Button))->State, BS_Up);
  }
}

TEST(CommandButtons, WithNothingSelectedNoneActs) {
  const work_function all[] = {GI_MoveButton,     GI_AttackButton,    GI_GuardButton,  GI_DownUpButton,
                               GI_LeaveButton,    GI_Attack2Button,   GI_TreatButton,  GI_RepairButton,
                               GI_SpyGlassButton, GI_AgitationButton, GI_MiningButton, GI_ReminingButton};
  for (work_function fn : all) {
    hud_scene h;
    h.Button(ID_Button, fn);
    unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
    behaviour *before = Running(u);
    EXPECT_EQ(h.Send(ID_Button, MSG_LButtonUp), 1);
    EXPECT_EQ(h.Control().Mode, MODE_Command);
    EXPECT_EQ(Running(u), before);
    EXPECT_EQ(u.Lying, 0);
  }
}

TEST(CommandButtons, GuardAndDownUpCommandTheSelection) {
  hud_scene h;
  h.Button(ID_Button, GI_GuardButton);
  h.Button(ID_Button + 1, GI_DownUpButton);
  unit_object &a = h.Level.Unit(TYPE_Rifleman, 0, 0), &b = h.Level.Unit(TYPE_Medic, 40, 0);
  h.Select({&a, &b});
  h.Send(ID_Button, MSG_LButtonUp);
  ASSERT_NE(Running(a), nullptr);
  EXPECT_EQ(Running(a)->GetKind(), BEHAVIOUR_Guard);
  EXPECT_EQ(Running(b)->GetKind(), BEHAVIOUR_Guard);
  b.Lying = 1;
  h.Send(ID_Button + 1, MSG_LButtonUp);
  EXPECT_EQ(a.Lying, 1);
  EXPECT_EQ(b.Lying, 1);
  h.Send(ID_Button + 1, MSG_LButtonUp);
  EXPECT_EQ(a.Lying, 0);
  EXPECT_EQ(b.Lying, 0);
}

// Agitation changes nothing in the game, on purpose: the release answers 1
// and the button is not even released.
TEST(CommandButtons, AgitationDoesNothing) {
  hud_scene h;
  di_ext_button *button = h.Button(ID_Button, GI_AgitationButton);
  h.Select({&h.Level.Unit(TYPE_Rifleman, 0, 0)});
  h.Send(ID_Button, MSG_LButtonDown);
  EXPECT_EQ(h.Send(ID_Button, MSG_LButtonUp), 1);
  EXPECT_EQ(h.Control().Mode, MODE_Command);
  EXPECT_EQ(button->State, BS_Down);
}

TEST(CommandButtons, CancelEndsThePointAttackAndFriendModesOnly) {
  const struct {
    int Mode, After, Answer;
  } cases[] = {{MODE_Command, MODE_Command, 0},    {MODE_Point, MODE_Command, 0},
               {MODE_Attack, MODE_Command, 0},     {MODE_Friend, MODE_Command, 0},
               {MODE_Place, MODE_Place, 1},        {MODE_Drag, MODE_Drag, 1},
               {MODE_RightHeld, MODE_RightHeld, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.Mode);
    hud_scene h;
    h.Button(ID_Button, GI_CancelButton);
    h.Control().SetMode(c.Mode);
    EXPECT_EQ(h.Send(ID_Button, MSG_LButtonUp), c.Answer);
    EXPECT_EQ(h.Control().Mode, c.After);
  }
}

// Leave lets out the garrison of a selected building and the passengers of
// a selected vehicle: only the units whose running behaviour holds them
// there.
TEST(CommandButtons, LeaveLetsOutAGarrisonAndACrew) {
  for (bool building : {true, false}) {
    SCOPED_TRACE(building ? "a garrison" : "a crew");
    hud_scene h;
    h.Button(ID_Button, GI_LeaveButton);
    world_object *holder = h.Level.Builder.AddObject(building ? TYPE_House : TYPE_Tank, 200, 200, 0, 1);
    unit_object &inside = h.Level.Unit(TYPE_Rifleman, 0, 0), &other = h.Level.Unit(TYPE_Medic, 20, 0);
    if (building) {
      auto g = std::make_unique<behaviour_garrison>();
      g->State = GARRISON_Inside;
      MindOf(inside)->List.Append(std::move(g));
      As<building_object>(holder)->Occupants.PushBack(inside.ID);
      As<building_object>(holder)->Occupants.PushBack(other.ID);
    } else {
      auto p = std::make_unique<behaviour_passenger>();
      p->State = PASSENGER_Riding;
      MindOf(inside)->List.Append(std::move(p));
      array<int32_t> crew;
      crew.PushBack(inside.ID);
      crew.PushBack(other.ID);
      As<vehicle_object>(holder)->SetCrew(crew);
    }
    const int32_t otherState = Running(other)->State;
    h.Select({holder});
    ASSERT_EQ(h.Control().SelectionCount(), 1);
    h.Send(ID_Button, MSG_LButtonUp);
    EXPECT_EQ(Running(inside)->State, building ? int32_t(GARRISON_Leaving) : int32_t(PASSENGER_Leaving));
    EXPECT_EQ(Running(other)->State, otherState);
  }
}

// The buttons test their plain box, whatever the picture holds.
TEST(CommandButtons, HitTheirBox) {
  hud_scene h;
  h.Button(ID_Button, GI_MoveButton);
  EXPECT_EQ(h.Send(ID_Button, MSG_HitTest, 15, 11), 1);
  EXPECT_EQ(h.Send(ID_Button, MSG_HitTest, 16, 0), 0);
  EXPECT_EQ(h.Send(ID_Button, MSG_HitTest, -1, 0), 0);
}

// The menu button opens the game menu (dialog 800) as a modal dialog over
// the game.
TEST(GameMenuButton, OpensTheGameMenu) {
  hud_scene h;
  h.Dialogs().CreateItem(ID_GameMenu, 0, 0, 0, 0);
  h.Button(ID_Button, GI_GameMenuButton);
  h.Send(ID_Button, MSG_LButtonUp);
  EXPECT_EQ(h.Dialogs().ModalStack().size(), 1u);
  EXPECT_EQ(h.Dialogs().ModalID, ID_GameMenu);
  EXPECT_TRUE(h.Dialogs().IsDialogActive(ID_GameMenu));
}

// A garrison let out by the leave button goes the same way twice.
TEST(CommandButtons, LeavingIsTheSameTwice) {
  auto run = [] {
    headless_world::SetRandomPosition(7);
    hud_scene h;
    h.Button(ID_Button, GI_LeaveButton);
    world_object *house = h.Level.Builder.AddObject(TYPE_House, 200, 200, 0, 1);
    unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
    auto g = std::make_unique<behaviour_garrison>();
    g->Building = house->ID;
    MindOf(u)->List.Append(std::move(g));
    for (int i = 0; i < 10; ++i)
      h.W().Step(1);
    h.Select({house});
    h.Send(ID_Button, MSG_LButtonUp);
    for (int i = 0; i < 40; ++i)
      h.W().Step(1);
    return h.W().StateHash();
  };
  EXPECT_EQ(run(), run());
}
