// The minimap item: its picture and view rectangle, its repaint, and its
// clicks.
#include <gtest/gtest.h>

#include <cstring>

#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_states.h"
#include "frontend/hud/minimap_geometry.h"
#include "graphics/display_format.h"
#include "tests/frontend/hud/hud_scene.h"

using namespace hud_fixtures;

namespace {

constexpr int32_t ID_Map = 6100;

struct map_scene {
  // The standard world with a 208 x 128 picture, the map at (0, 0).
  map_scene() : H(WORLD_StandardSizeXY, 208, 128) {}
  di_static *Map() { return static_cast<di_static *>(H.Dialogs().FindItem(ID_Map)); }
  minimap_state *State() { return StateOf<minimap_state>(*Map()); }
  hud_scene H;
};

} // namespace

TEST(SmallMap, ShowsItsOwnPictureAndGivesItBack) {
  map_scene m;
  unit_object &u = m.H.Level.Unit(TYPE_Rifleman, 0, 0);
  di_static *map = m.H.Static(ID_Map, GI_SmallMap, 0, 0, m.H.Panel);
  sprite *bank = m.H.S.Shell->BankSprite(m.H.Panel);
  ASSERT_NE(m.State(), nullptr);
  EXPECT_EQ(map->MainSprite, &m.State()->Picture);
  EXPECT_EQ(map->MainSprite->Width, 208);
  // Painted at once: the unit's dot is there.
  const minimap_scale s = MinimapScale(m.H.W().Bounds, 208, 128);
  const minimap_pixel at = WorldToMinimap(s, u.X, u.Y, u.Z);
  uint16_t dot;
  std::memcpy(&dot, map->MainSprite->Data.get() + 2 * (std::size_t(at.Row) * 208 + std::size_t(at.Column)),
              2);
  EXPECT_EQ(dot, DisplayFormat().Color(255, 255, 0));
  // Taking the function off gives back the item's own picture.
  map->SetWorkFunction(di_static::DefaultWorkFunction);
  EXPECT_EQ(map->MainSprite, bank);
  EXPECT_EQ(static_cast<dialog_item *>(map)->State, nullptr);
}

// The picture is repainted on every 32nd update pass only: a unit that
// moves keeps its old dot until then.
TEST(SmallMap, RepaintsOnEvery32ndUpdate) {
  map_scene m;
  unit_object &u = m.H.Level.Unit(TYPE_Rifleman, 0, 0);
  m.H.Static(ID_Map, GI_SmallMap, 0, 0, m.H.Panel);
  u.X = fixed(2000);
  int repaints = 0;
  uint32_t version = m.State()->Picture.Version;
  for (int i = 0; i < 64; ++i) {
    m.H.Dialogs().Update();
    if (m.State()->Picture.Version != version) {
      ++repaints;
      version = m.State()->Picture.Version;
      EXPECT_EQ(m.H.Dialogs().UpdateCount & 31, 0);
    }
  }
  EXPECT_EQ(repaints, 2);
}

// A left click at the picture's centre puts the view's camera at the
// world's centre and leaves its height; edge clicks land at the world's
// edges; a right click sends the selection there, also while paused.
TEST(SmallMap, ClicksMoveTheViewOrSendTheSelection) {
  map_scene m;
  m.H.Static(ID_Map, GI_SmallMap, 0, 0, m.H.Panel);
  di_game_view &view = m.H.View();
  view.CameraX = fixed(500);
  view.CameraY = fixed(-300);
  view.CameraZ = fixed(7);
  m.H.Send(ID_Map, MSG_LButtonDown, 104, 64);
  EXPECT_EQ(view.CameraX.Raw, 0);
  EXPECT_EQ(view.CameraY.Raw, 0);
  EXPECT_EQ(view.CameraZ, fixed(7));
  m.H.Send(ID_Map, MSG_LButtonDown, 0, 64);
  EXPECT_LT(view.CameraX.ToInt(), -4000);
  EXPECT_GT(view.CameraY.ToInt(), 4000);

  unit_object &u = m.H.Level.Unit(TYPE_Rifleman, 0, 0);
  m.H.Select({&u});
  m.H.Send(ID_Map, MSG_RButtonDown, 104 + 10, 64 + 5);
  const auto *move = dynamic_cast<behaviour_move *>(MindOf(u)->List.Running());
  ASSERT_NE(move, nullptr);
  const point2d p = MinimapToWorld(MinimapScale(m.H.W().Bounds, 208, 128), 114, 69);
  EXPECT_EQ(move->Point.x, p.x);
  EXPECT_EQ(move->Point.y, p.y);
}

// A world without a minimap picture (or one too large to scale) gives the
// item no picture of its own: it keeps the one it had, clicks do nothing,
// and drawing and repainting find nothing to do.
TEST(SmallMap, AMapOfSize0) {
  for (int w : {0, 30000}) {
    SCOPED_TRACE(testing::Message() << "a picture " << w << " wide");
    hud_scene h(WORLD_StandardSizeXY, w, w ? 128 : 0);
    unit_object &u = h.Level.Unit(TYPE_Rifleman, 0, 0);
    h.Select({&u});
    di_static *map = h.Static(ID_Map, GI_SmallMap, 0, 0, h.Panel);
    EXPECT_EQ(map->MainSprite, h.S.Shell->BankSprite(h.Panel));
    h.View().CameraX = fixed(500);
    behaviour *before = MindOf(u)->List.Running();
    h.Send(ID_Map, MSG_LButtonDown, 5, 5);
    h.Send(ID_Map, MSG_RButtonDown, 5, 5);
    EXPECT_EQ(h.View().CameraX, fixed(500));
    EXPECT_EQ(MindOf(u)->List.Running(), before);
    for (int i = 0; i < 33; ++i)
      h.S.Step();
  }
}
