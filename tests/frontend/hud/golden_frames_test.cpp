// The panel drawn on the headless display, compared pixel for pixel with
// the stored pictures of how it looks (tests/frontend/hud/golden; set
// TARMO_UPDATE_GOLDEN to make them anew).
#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/resource.h"
#include "frontend/hud/hud.h"
#include "tests/dialogs/golden_scenes.h"
#include "tests/frontend/hud/hud_scene.h"
#include "world/items/item_type.h"
#include "world/vehicles/vehicle_object.h"

using namespace hud_fixtures;
using dialog_fixtures::scene;

namespace {

// A diamond-shaped overview picture: grey-green inside, transparent
// outside.
void DiamondMap(hud_scene &h, int w, int hgt) {
  h.Level.SetMiniMap(w, hgt, 0);
  sprite &m = h.W().MiniMap;
  for (int y = 0; y < hgt; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = std::abs(2 * x + 1 - w) * hgt, dy = std::abs(2 * y + 1 - hgt) * w;
      if (dx + dy > w * hgt) continue;
      const uint16_t c = dialog_fixtures::Rgb(60 + (x * 7 + y * 3) % 40, 110, 60);
      std::memcpy(m.Data.get() + 2 * (std::size_t(y) * w + x), &c, 2);
    }
}

// The panel of a selection of two riflemen and a wounded medic short of
// ammunition, the move button hovered with its tooltip (the interface text
// of the move command with its coloured hotkey), and the minimap with the
// units' dots and the view rectangle.
void BuildPanel(hud_scene &h) {
  h.S.Texts.LoadResource(RESOURCE_InterfaceTexts);
  h.Dialogs().FindItem(ID_GameView)->Flags = 0; // the world itself is not drawn here
  DiamondMap(h, 52, 32);
  unit_object &a = h.Level.Unit(TYPE_Rifleman, 0, 0), &b = h.Level.Unit(TYPE_Rifleman, 200, -100),
              &medic = h.Level.Unit(TYPE_Medic, -300, 250);
  medic.Health = medic.UnitType()->MaxHealth / 2;
  medic.Ammo = 10;
  h.Level.Unit(TYPE_Rifleman, 300, 300, 2); // an enemy: no dot
  h.Static(6100, GI_SmallMap, 104, 4, h.Panel);
  for (int i = 0; i < 3; ++i)
    h.Static(ID_FirstSelectionIcon + i, GI_ObjectIcon, 4 + 24 * i, 84, h.Panel);
  di_ext_button *move = h.Button(5001, GI_MoveButton, 84, 84);
  move->SetTooltip(156, 78, 300, 1, h.Template);
  h.Select({&a, &b, &medic});
  h.S.Mouse(90, 90);
  h.S.Step();
}

// A tank with two riflemen aboard: the crew's pictures and the tank's
// icon beside them.
void BuildCrew(hud_scene &h) {
  h.Dialogs().FindItem(ID_GameView)->Flags = 0;
  world_object *tank = h.Level.Builder.AddObject(TYPE_Tank, 0, 0, 0, 1);
  unit_object &a = h.Level.Unit(TYPE_Rifleman, 100, 0), &b = h.Level.Unit(TYPE_Medic, 120, 0);
  b.Health = b.UnitType()->MaxHealth / 4;
  array<int32_t> crew;
  crew.PushBack(a.ID);
  crew.PushBack(b.ID);
  As<vehicle_object>(tank)->SetCrew(crew);
  for (int i = 0; i < 3; ++i)
    h.Static(ID_FirstSelectionIcon + i, GI_ObjectIcon, 4 + 24 * i, 60, h.Panel);
  h.Static(6003, GI_LocationIcon, 100, 60, h.Panel);
  h.Select({tank});
  h.S.Step();
}

// One named rifleman with a weapon whose figures the weapon icon labels.
void BuildSingle(hud_scene &h) {
  const std::u16string texts = [] {
    std::u16string t;
    for (int i = 0; i < 360; ++i)
      t += u"\"\"";
    return t + u"\"%i-%i-%i %i\" \"\"";
  }();
  h.S.Texts.Parse(texts.c_str(), int(texts.size() * 2));
  const std::u16string names = u"\"\" \"\" \"SERGEANT\"";
  h.W().Texts.Parse(names.c_str(), int(names.size() * 2));
  h.Dialogs().FindItem(ID_GameView)->Flags = 0;
  item_type weapon;
  weapon.SetDefaults();
  weapon.TypeID = 70;
  weapon.Flags = WithSubclass(CLASS_Item, 2);
  weapon.Params[0] = 48;
  weapon.Params[2] = 15;
  weapon.Params[4] = 40;
  weapon.Params[6] = 3;
  h.W().Types.Add(weapon);
  unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
  u.NameText = 1;
  u.WeaponType = 70;
  h.Static(ID_FirstSelectionIcon, GI_ObjectIcon, 4, 20, h.Panel);
  h.Static(6001, GI_AttackIcon, 4, 70, h.Panel);
  h.Select({&u});
  h.S.Step();
}

::testing::AssertionResult Matches(const char *name, hud_scene &h) {
  return dialog_fixtures::MatchesGolden(name, h.S.Frame(), scene::SCENE_Width, scene::SCENE_Height,
                                        "tests/frontend/hud/golden", "hud_golden");
}

} // namespace

TEST(HudGoldenFrames, ACrewAndItsVehicle) {
  hud_scene h(1024);
  BuildCrew(h);
  EXPECT_TRUE(Matches("crew", h));
}

TEST(HudGoldenFrames, ANamedUnitWithItsWeaponFigures) {
  hud_scene h(1024);
  BuildSingle(h);
  EXPECT_TRUE(Matches("single", h));
}

TEST(HudGoldenFrames, SelectionTooltipAndMinimap) {
  hud_scene h(1024);
  BuildPanel(h);
  EXPECT_TRUE(Matches("panel", h));
}
