// The panel drawn on the headless display, compared pixel for pixel with
// the stored pictures of how it looks (tests/frontend/hud/golden; set
// TARMO_UPDATE_GOLDEN to make them anew).
#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/resource.h"
#include "frontend/hud/hud.h"
#include "tests/dialogs/golden_scenes.h"
#include "tests/frontend/hud/hud_scene.h"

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

} // namespace

TEST(HudGoldenFrames, SelectionTooltipAndMinimap) {
  hud_scene h(1024);
  BuildPanel(h);
  EXPECT_TRUE(dialog_fixtures::MatchesGolden("panel", h.S.Frame(), scene::SCENE_Width, scene::SCENE_Height,
                                             "tests/frontend/hud/golden", "hud_golden"));
}
