// The unit pictures of the selection, the weapon figures and the location
// icon.
#include <gtest/gtest.h>

#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "engine/input_system.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_states.h"
#include "tests/frontend/hud/hud_scene.h"
#include "world/buildings/building_object.h"
#include "world/items/item_type.h"

using namespace hud_fixtures;

namespace {

std::vector<world_object *> Selected(game_controller &c) {
  std::vector<world_object *> out;
  for (int i = 0; i < c.SelectionCount(); ++i)
    out.push_back(c.SelectionAt(i));
  return out;
}

// Icons 3000 .. 3000 + n - 1.
void MakeIcons(hud_scene &h, int n) {
  for (int i = 0; i < n; ++i)
    h.Static(ID_FirstSelectionIcon + i, GI_ObjectIcon, 4 + 22 * i, 90, h.Panel);
}

} // namespace

// Clicking the only selected unit's picture centres the view on it, on
// whole pixels, at height 0; with Shift held it leaves the selection.
TEST(ObjectIcon, CentresTheViewOnTheOnlyUnitOrShiftDeselectsIt) {
  hud_scene h;
  MakeIcons(h, 1);
  unit_object &u = h.Level.Unit(TYPE_Rifleman, 101, -47);
  u.X = u.X + fixed::FromRaw(77); // off the pixel
  h.View().CameraZ = fixed(5);
  h.Select({&u});
  h.Send(ID_FirstSelectionIcon, MSG_LButtonDown, 3, 3);
  EXPECT_EQ(h.View().CameraX, fixed(101 + 6));
  EXPECT_EQ(h.View().CameraY, fixed(-47 + 6));
  EXPECT_EQ(h.View().CameraZ, fixed(0));
  EXPECT_EQ(h.Control().SelectionCount(), 1);

  h.S.Input.Keys[0x2A] = KEY_Held;
  h.Send(ID_FirstSelectionIcon, MSG_LButtonDown, 3, 3);
  EXPECT_EQ(h.Control().SelectionCount(), 0);
}

// Three riflemen and a medic: a click on a rifleman keeps the riflemen,
// the next click keeps that rifleman alone.
TEST(ObjectIcon, ClicksNarrowTheSelectionByType) {
  hud_scene h;
  MakeIcons(h, 4);
  unit_object &r1 = h.Level.Unit(TYPE_Rifleman, 0, 0), &r2 = h.Level.Unit(TYPE_Rifleman, 30, 0),
              &r3 = h.Level.Unit(TYPE_Rifleman, 60, 0), &medic = h.Level.Unit(TYPE_Medic, 90, 0);
  h.Select({&r1, &medic, &r2, &r3});
  ASSERT_EQ(h.Control().SelectionCount(), 4);
  // Riflemen rank before the medic.
  const std::vector<world_object *> ranked = {&r1, &r2, &r3, &medic};
  ASSERT_EQ(Selected(h.Control()), ranked);
  const fixed cameraX = h.View().CameraX;
  h.Send(ID_FirstSelectionIcon + 1, MSG_LButtonDown, 3, 3);
  EXPECT_EQ(Selected(h.Control()), (std::vector<world_object *>{&r1, &r2, &r3}));
  h.Send(ID_FirstSelectionIcon + 1, MSG_LButtonDown, 3, 3);
  EXPECT_EQ(Selected(h.Control()), (std::vector<world_object *>{&r2}));
  EXPECT_EQ(h.View().CameraX, cameraX);
  // A click past the selection changes nothing.
  h.Send(ID_FirstSelectionIcon + 3, MSG_LButtonDown, 3, 3);
  EXPECT_EQ(h.Control().SelectionCount(), 1);
}

TEST(ObjectIcon, RightClicksLetOutOrDeselect) {
  hud_scene h;
  MakeIcons(h, 2);
  unit_object &a = h.Level.Unit(TYPE_Rifleman, 0, 0), &b = h.Level.Unit(TYPE_Medic, 30, 0);
  h.Select({&a, &b});
  EXPECT_EQ(h.Send(ID_FirstSelectionIcon + 1, MSG_RButtonDown), 1);
  EXPECT_EQ(Selected(h.Control()), (std::vector<world_object *>{&a}));

  // The second occupant of an own building gets out, the first stays.
  building_object *house = As<building_object>(h.Level.Builder.AddObject(TYPE_House, 300, 300, 0, 1));
  for (unit_object *u : {&a, &b}) {
    auto g = std::make_unique<behaviour_garrison>();
    g->State = GARRISON_Inside;
    MindOf(*u)->List.Append(std::move(g));
    house->Occupants.PushBack(u->ID);
  }
  h.Select({house});
  EXPECT_EQ(h.Send(ID_FirstSelectionIcon + 1, MSG_RButtonDown), 1);
  EXPECT_EQ(MindOf(a)->List.Running()->State, GARRISON_Inside);
  EXPECT_EQ(MindOf(b)->List.Running()->State, GARRISON_Leaving);
  // Not in an enemy building.
  house->Side = 2;
  MindOf(a)->List.Running()->State = GARRISON_Inside;
  a.Side = b.Side = 2;
  h.Send(ID_FirstSelectionIcon, MSG_RButtonDown);
  EXPECT_EQ(MindOf(a)->List.Running()->State, GARRISON_Inside);
}

namespace {

// A text table whose entries 360 and 361 are the weapon figures' formats.
void FigureFormats(text_table &texts) {
  std::u16string table;
  for (int i = 0; i < 360; ++i)
    table += u"\"\"";
  table += u"\"%i %i %i %i\" \"%i-%i-%i-%i\"";
  texts.Clear();
  texts.Parse(table.c_str(), int(table.size() * 2));
}

void AddItemType(world &w, int32_t id, uint32_t subclass, const std::vector<int32_t> &params) {
  item_type proto;
  proto.SetDefaults();
  proto.TypeID = id;
  proto.Flags = WithSubclass(CLASS_Item, subclass);
  for (std::size_t k = 0; k < params.size(); ++k)
    proto.Params[k] = params[k];
  w.Types.Add(proto);
}

} // namespace

// The figures of a weapon of item subclass 2 or 3 make the label and the
// tooltip; a divisor of 0, a missing ammunition type or another weapon
// make none, and nothing divides by 0.
TEST(AttackIcon, FiguresAndWhatCannotBeFigured) {
  const struct {
    const char *Name;
    uint32_t Subclass;
    std::vector<int32_t> Params;
    const char16_t *Label;
  } cases[] = {{"subclass 2", 2, {48, 0, 11, 0, 22, 0, 33}, u"11 22 33 30"},
               {"subclass 3: the ammunition type's bytes", 3, {72, 0, 71}, u"5 -2 -9 20"},
               {"a divisor of 0", 2, {0, 0, 11, 0, 22, 0, 33}, nullptr},
               {"no ammunition type", 3, {72, 0, 99}, nullptr},
               {"another subclass", 1, {72}, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    hud_scene h;
    FigureFormats(h.S.Texts);
    // Bytes 0 and 2 of parameter 3 are 5 and -2, byte 0 of parameter 4 is -9.
    AddItemType(h.W(), 71, 0, {0, 0, 0, 0x00FE0005, 0x1F7});
    AddItemType(h.W(), 70, c.Subclass, c.Params);
    h.Static(6001, GI_AttackIcon, 10, 10, h.Panel);
    unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
    u.WeaponType = 70;
    h.Select({&u});
    h.Send(6001, MSG_Update);
    const attack_icon_state *s = StateOf<attack_icon_state>(*h.Dialogs().FindItem(6001));
    ASSERT_NE(s, nullptr);
    if (c.Label) {
      EXPECT_EQ(s->Label, c.Label);
      ASSERT_NE(s->Tooltip, nullptr);
    } else {
      EXPECT_TRUE(s->Label.empty());
      EXPECT_EQ(s->Tooltip, nullptr);
    }
  }
}

// The tooltip is made again only when the figures change, and the one it
// replaces goes; it shows while the mouse is over the icon.
TEST(AttackIcon, TooltipFollowsTheFigures) {
  hud_scene h;
  FigureFormats(h.S.Texts);
  AddItemType(h.W(), 70, 2, {48, 0, 11, 0, 22, 0, 33});
  h.Static(6001, GI_AttackIcon, 10, 10, h.Panel);
  unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
  u.WeaponType = 70;
  h.Select({&u});
  h.Send(6001, MSG_Update);
  attack_icon_state *s = StateOf<attack_icon_state>(*h.Dialogs().FindItem(6001));
  const sprite *first = s->Tooltip.get();
  h.Send(6001, MSG_Update);
  EXPECT_EQ(s->Tooltip.get(), first);
  static_cast<item_type *>(h.W().FindType(70))->Params[2] = 12;
  h.Send(6001, MSG_Update);
  EXPECT_EQ(s->Label, u"12 22 33 30");
  ASSERT_NE(s->Tooltip, nullptr);
  EXPECT_FALSE(s->Hover);
  h.Send(6001, MSG_MouseEnter);
  EXPECT_TRUE(s->Hover);
  h.Send(6001, MSG_MouseLeave);
  EXPECT_FALSE(s->Hover);
  // The item keeps nothing after it is taken off.
  h.Dialogs().DeleteItem(6001);
  h.Dialogs().PurgeDeleted();
  EXPECT_EQ(h.Dialogs().FindItem(6001), nullptr);
}

// The shield icon draws nothing and takes no click: it answers 0 to all.
TEST(ShieldIcon, AnswersNothing) {
  hud_scene h;
  h.Static(6002, GI_ShieldIcon, 10, 10, h.Panel);
  for (int msg : {MSG_Draw, MSG_HitTest, MSG_LButtonDown, MSG_LButtonUp, MSG_Update, MSG_MouseEnter})
    EXPECT_EQ(h.Send(6002, msg, 1, 1), 0) << msg;
}
