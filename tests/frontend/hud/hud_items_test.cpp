// What every panel item does without the in-game screen, the names the
// script finds them by, the location icon and the item icons.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialogs/di_text.h"
#include "dialogs/work_function_table.h"
#include "engine/input_system.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_states.h"
#include "frontend/script/script_interface.h"
#include "tests/frontend/hud/hud_scene.h"
#include "world/items/item_type.h"

using namespace hud_fixtures;

namespace {

// The panel's functions as the program adds them.
std::vector<work_function_table::entry> HudFunctions() {
  work_function_table table;
  AddHudWorkFunctions(table);
  std::vector<work_function_table::entry> out;
  for (int h = 1; h <= int(table.Size()); ++h)
    out.push_back(*table.Find(h));
  return out;
}

// An item of the function's class, under the panel.
dialog_item *Make(hud_scene &h, int32_t id, const work_function_table::entry &f) {
  dialog_item *item = nullptr;
  switch (f.ItemKind) {
  case DLG_ExtButton:
    item = h.Button(id, f.Function, 20, 20);
    break;
  case DLG_Text:
    item = h.Dialogs().CreateText(id, HUD_Panel, 20, 20, HUD_Shown, 1, 0);
    break;
  default:
    item = h.Static(id, f.Function, 20, 20, h.Panel);
  }
  if (item && f.ItemKind == DLG_Text) item->SetWorkFunction(f.Function);
  return item;
}

} // namespace

// Every name of the script's WorkFunction table that belongs to the panel
// (GI_, FpsString, VerString) names one of its functions.
TEST(HudWorkFunctions, AllAreInTheTableUnderTheirNames) {
  work_function_table table;
  AddHudWorkFunctions(table);
  std::size_t panel = 0;
  for (const char *name : ScriptWorkFunctionNames) {
    const std::string n = name;
    if (n.rfind("GI_", 0) != 0 && n != "FpsString" && n != "VerString") continue;
    ++panel;
    EXPECT_NE(table.HandleOf(name), 0) << name;
  }
  EXPECT_EQ(table.Size(), panel);
  // Each is made for the class of item the script gives it to.
  const struct {
    const char *Name;
    int Kind;
  } kinds[] = {{"GI_MoveButton", DLG_ExtButton}, {"GI_ItemIcon", DLG_ExtButton},
               {"GI_ObjectIcon", DLG_Static},    {"GI_SmallMap", DLG_Static},
               {"GI_ShieldIcon", DLG_Item},      {"FpsString", DLG_Text}};
  for (const auto &k : kinds)
    EXPECT_EQ(table.Find(table.HandleOf(k.Name))->ItemKind, k.Kind) << k.Name;
}

// Items made before the in-game screen, or left when it has gone, act as
// with an empty selection: they draw as their class draws, take the mouse
// only inside their box and change nothing.
TEST(HudWorkFunctions, WithoutTheScreenNothingIsReached) {
  for (bool before : {true, false}) {
    SCOPED_TRACE(before ? "made before the screen" : "outliving the screen");
    hud_scene h(1024, 52, 32);
    unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
    h.Select({&u});
    if (before) h.DropScreen();
    int32_t id = ID_FirstSelectionIcon;
    for (const work_function_table::entry &f : HudFunctions()) {
      const int32_t itemId = f.Function == GI_ObjectIcon ? ID_FirstSelectionIcon
                             : f.Function == GI_ItemIcon ? ID_FirstItemIcon
                                                         : ++id + 100;
      ASSERT_NE(Make(h, itemId, f), nullptr) << itemId;
    }
    if (!before) h.DropScreen();
    ASSERT_EQ(h.Controller(), nullptr);
    h.S.Mouse(25, 25);
    for (int pass = 0; pass < 40; ++pass)
      h.S.Step();
    for (std::size_t i = 0; i < h.Dialogs().ItemCount(); ++i) {
      dialog_item *item = h.Dialogs().ItemAt(i);
      if (item->ParentID != HUD_Panel) continue;
      SCOPED_TRACE(testing::Message() << "item " << item->ID);
      EXPECT_EQ(item->Send(MSG_HitTest, 400, 400), 0);
      for (int msg : {MSG_LButtonDown, MSG_LButtonUp, MSG_RButtonDown, MSG_RButtonUp, MSG_Update})
        item->Send(msg, 2, 2);
    }
    h.S.Frame();
    EXPECT_EQ(u.Lying, 0);
    EXPECT_TRUE(h.Dialogs().ModalStack().empty());
  }
}

TEST(LocationIcon, ShowsASelectedVehicleOrBuilding) {
  hud_scene h;
  h.Static(6003, GI_LocationIcon, 30, 30, h.Panel);
  auto queued = [&] {
    renderer &r = *h.S.Video.Renderer;
    const std::size_t before = r.QueuedCount();
    h.Send(6003, MSG_Draw, reinterpret_cast<intptr_t>(&r));
    const std::size_t n = r.QueuedCount() - before;
    h.S.Frame();
    return n;
  };
  EXPECT_EQ(queued(), 0u); // nothing selected: not even the panel picture
  h.Select({&h.Level.Unit(TYPE_Rifleman, 0, 0)});
  EXPECT_EQ(queued(), 1u); // the picture alone
  h.Select({h.Level.Builder.AddObject(TYPE_Tank, 100, 100, 0, 1)});
  EXPECT_EQ(queued(), 2u); // and the tank's icon
  EXPECT_EQ(h.Send(6003, MSG_HitTest, 19, 15), 1);
  EXPECT_EQ(h.Send(6003, MSG_HitTest, 20, 15), 0);
}

namespace {

// A usable carried item type whose use kind is parameter 4, counting its
// uses.
class counted_item : public item_type {
public:
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<counted_item>(*this); }
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    if (event == EV_Use) ++*Uses;
    return item_type::Work(subject, event, a, b);
  }
  std::shared_ptr<int> Uses = std::make_shared<int>(0);
};

counted_item &UsableType(world &w, int32_t id, int32_t useKind) {
  counted_item proto;
  proto.SetDefaults();
  proto.TypeID = id;
  proto.Flags = WithSubclass(CLASS_Item, 4);
  proto.Params[4] = useKind;
  return static_cast<counted_item &>(*w.Types.Add(proto));
}

} // namespace

// A click on an item icon: use kind 0 uses the item at once, 1 to 3 wait
// for a point, a target or a place (the in-game screen finishes the use);
// other kinds do nothing. A right click in the command mode drops it.
TEST(ItemIcon, UseKindsAndDrop) {
  const struct {
    int32_t Kind;
    int Mode, Uses;
  } cases[] = {{0, MODE_Command, 1},
               {1, MODE_Point, 0},
               {2, MODE_Attack, 0},
               {3, MODE_Place, 0},
               {7, MODE_Command, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "use kind " << c.Kind);
    hud_scene h;
    counted_item &type = UsableType(h.W(), 80, c.Kind);
    unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
    carried_item carried;
    carried.TypeID = TYPE_Crate; // not usable: the icons count only usable items
    u.Items.PushBack(carried);
    carried.TypeID = 80;
    u.Items.PushBack(carried);
    h.Button(ID_FirstItemIcon, GI_ItemIcon);
    h.Select({&u});
    ASSERT_EQ(h.Control().ItemUnit(), &u);
    h.Control().SubCommand = -1;
    EXPECT_EQ(h.Send(ID_FirstItemIcon, MSG_LButtonUp), 1);
    EXPECT_EQ(h.Control().ItemSlot, 0);
    EXPECT_EQ(h.Control().ItemType, 80);
    EXPECT_EQ(h.Control().ItemUse.User, u.ID);
    EXPECT_EQ(h.Control().Mode, c.Mode);
    EXPECT_EQ(h.Control().SubCommand, c.Mode == MODE_Command ? -1 : int(SUB_ItemUse));
    EXPECT_EQ(*type.Uses, c.Uses);
  }
  hud_scene h;
  UsableType(h.W(), 80, 1);
  unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
  carried_item carried;
  carried.TypeID = 80;
  u.Items.PushBack(carried);
  h.Button(ID_FirstItemIcon, GI_ItemIcon);
  h.Button(ID_FirstItemIcon + 1, GI_ItemIcon);
  h.Select({&u});
  // No second item: nothing.
  h.Send(ID_FirstItemIcon + 1, MSG_RButtonUp);
  EXPECT_EQ(u.Items.Size(), 1u);
  h.Control().SetMode(MODE_Point);
  h.Send(ID_FirstItemIcon, MSG_RButtonUp);
  EXPECT_EQ(u.Items.Size(), 1u); // not in a target mode
  h.Control().SetMode(MODE_Command);
  h.Send(ID_FirstItemIcon, MSG_RButtonUp);
  EXPECT_EQ(u.Items.Size(), 0u);
}

// The icon's tooltip follows the shown item's type: a new type gives a new
// tooltip and the old one goes; an item that is gone leaves the button's
// own pictures and no tooltip; taking the function off puts them back.
TEST(ItemIcon, TooltipFollowsTheShownType) {
  hud_scene h;
  h.Level.Builder.AddText(u"");
  const std::u16string texts = u"\"\" \"GRENADES\" \"THROWN\" \"BANDAGE\" \"\"";
  h.W().Texts.Parse(texts.c_str(), int(texts.size() * 2));
  UsableType(h.W(), 80, 0).NameText = 1;
  UsableType(h.W(), 81, 0).NameText = 3;
  unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
  carried_item carried;
  carried.TypeID = 80;
  u.Items.PushBack(carried);
  di_ext_button *b = h.Button(ID_FirstItemIcon, GI_ItemIcon);
  sprite *own = b->MainSprite;
  h.Select({&u});
  h.Update();
  item_icon_state *s = StateOf<item_icon_state>(*b);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ShownType, 80);
  ASSERT_NE(s->Tooltip, nullptr);
  const int twoLines = s->Tooltip->Height;
  u.Items[0].TypeID = 81;
  h.Update();
  EXPECT_EQ(s->ShownType, 81);
  ASSERT_NE(s->Tooltip, nullptr);
  EXPECT_LT(s->Tooltip->Height, twoLines); // one line: the name alone
  u.Items.Clear();
  h.Update();
  EXPECT_EQ(s->ShownType, 0);
  EXPECT_EQ(s->Tooltip, nullptr);
  EXPECT_EQ(b->MainSprite, own);
  u.Items.PushBack(carried);
  h.Update();
  b->SetWorkFunction(di_ext_button::DefaultWorkFunction);
  EXPECT_EQ(static_cast<dialog_item *>(b)->State, nullptr);
  EXPECT_EQ(b->MainSprite, own);
}
