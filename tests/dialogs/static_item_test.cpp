#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/di_button.h"
#include "dialogs/dialog_system.h"
#include "engine/result.h"
#include "graphics/effects/brightness_effect.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/engine/log/log_capture.h"

using namespace dialog_fixtures;

namespace {

constexpr uint32_t SCENE_Shown = IF_Enabled | IF_Visible;
const uint16_t SCENE_Ink = Rgb(255, 255, 255);

uint16_t WordAt(const sprite &s, int x, int y) {
  uint16_t v;
  // The rows are taken to follow each other without padding, and x and y are not checked against
  // the picture. memcpy reads the two bytes whatever their alignment.
  std::memcpy(&v, s.Data.get() + (static_cast<std::size_t>(y) * s.Width + x) * s.BytesPerPixel(), 2);
  return v;
}

// A ring: holes in the middle and the corners.
std::unique_ptr<sprite> Ring() {
  return Picture(9, 9, [](int x, int y) {
    // d is the squared distance from the centre 4, 4, so the ring covers radius 2 to 4: at 2, 2 it
    // is 8 and drawn, at the centre 0 and in the corner 32, both holes.
    const int dx = x - 4, dy = y - 4, d = dx * dx + dy * dy;
    return d >= 4 && d <= 16 ? uint16_t(0x1234) : uint16_t(0);
  });
}

int Swallower(dialog_item *, int, intptr_t, intptr_t) {
  return 42;
}

} // namespace

TEST(StaticItem, IsMadeOnlyFromBankPicturesAndHitOnlyOnOpaquePixels) {
  scene s;
  const int ring = s.Shell->Add(Ring());
  s.Dialogs.ActivateDialog(0, true);
  // Index 0 is refused like a negative one or one past the end, so it can stand for no picture.
  for (int index : {0, -1, ring + 1})
    EXPECT_EQ(s.Dialogs.CreateStatic(1, 0, 0, 0, SCENE_Shown, index), nullptr) << index;
  EXPECT_EQ(s.Dialogs.CreateStaticFromSprite(1, 0, 0, 0, SCENE_Shown, nullptr), nullptr);
  EXPECT_EQ(s.Dialogs.ItemCount(), 0u);

  di_static *item = s.Dialogs.CreateStatic(1, 0, 20, 30, SCENE_Shown, ring);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetKind(), DLG_Static);
  EXPECT_EQ(item->W, 9);
  EXPECT_EQ(item->H, 9);
  EXPECT_EQ(item->Params, 5u);
  // With the item at 20, 30 these are the ring's top edge, its middle hole, its corner hole and a
  // point on the ring at 2, 2. The last two lie one pixel outside the box, to the right and to the
  // left.
  struct point {
    int x, y;
    bool hit;
  } points[] = {{24, 30, true}, {24, 34, false}, {20, 30, false},
                {22, 32, true}, {29, 34, false}, {19, 34, false}};
  for (const point &p : points)
    EXPECT_EQ(s.Dialogs.HitTest(p.x, p.y) == item, p.hit) << p.x << "," << p.y;
  // Without its picture the box decides.
  item->MainSprite = nullptr;
  // This is the corner that missed as a hole above.
  EXPECT_EQ(s.Dialogs.HitTest(20, 30), item);
}

TEST(StaticItem, DrawsItsPictureWithItsEffectsAndAnimatesThem) {
  scene s;
  const int ring = s.Shell->Add(Ring());
  di_static *item = s.Dialogs.CreateStatic(1, 0, 20, 30, SCENE_Shown, ring);
  effect_track track;
  track.SetEffect(std::make_unique<brightness_effect>());
  brightness_key k0, k1;
  k1.Time = 10;
  k1.Value = 25600;
  track.AddKey(k0);
  track.AddKey(k1);
  item->Effects.PushBack(track);
  // One pass moves the track on by 5. Between k0, left at its defaults, and k1 at time 10 that is
  // half way, and half of 25600 is 12800.
  s.Dialogs.Animate();
  s.Dialogs.Draw(*s.Video.Renderer);
  const draw_list &queued = *s.Video.Renderer->Current;
  ASSERT_EQ(queued.Size(), 1u);
  EXPECT_EQ(queued[0].Image, item->MainSprite);
  EXPECT_EQ(queued[0].X, 20);
  EXPECT_EQ(queued[0].Y, 30);
  EXPECT_EQ(queued[0].ID, 1);
  ASSERT_EQ(queued[0].EffectCount(), 1u);
  EXPECT_EQ(static_cast<const brightness_effect &>(*queued[0].Effects->Begin()).Value, 12800)
      << "halfway after 5";
  s.Video.Present();
}

TEST(StaticItem, ClonesOwnTheirTooltipAndTracks) {
  scene s;
  const int ring = s.Shell->Add(Ring());
  di_static *item = s.Dialogs.CreateStatic(1, 0, 0, 0, SCENE_Shown, ring);
  item->Tooltip = Ring();
  effect_track track;
  track.SetEffect(std::make_unique<brightness_effect>());
  item->Effects.PushBack(track);
  std::unique_ptr<dialog_item> copy = item->Clone();
  auto &c = static_cast<di_static &>(*copy);
  EXPECT_EQ(c.MainSprite, item->MainSprite) << "bank pictures are shared";
  ASSERT_NE(c.Tooltip, nullptr);
  EXPECT_NE(c.Tooltip.get(), item->Tooltip.get());
  EXPECT_EQ(WordAt(*c.Tooltip, 4, 2), 0x1234);
  ASSERT_EQ(c.Effects.Size(), 1u);
  EXPECT_NE(c.Effects.Begin()->GetEffect(), item->Effects.Begin()->GetEffect());
  EXPECT_EQ(c.Owner, nullptr);
}

TEST(StaticItem, TooltipIsTheTextInAStretchedTemplateEndingAtThePoint) {
  scene s;
  font f = PixelFont(SCENE_Ink);
  f.ID = 3;
  s.Fonts.PushBack(f);
  const char16_t texts[] = u"\"ABCDEFGHIJKL\\nA\"";
  s.Texts.Parse(texts, sizeof texts - 2);
  // 30 x 30: a frame of 10 around a middle of another colour.
  const int tpl = s.Shell->Add(Picture(30, 30, [](int x, int y) {
    return x < 10 || y < 10 || x >= 20 || y >= 20 ? Rgb(0, 0, 255) : Rgb(0, 128, 0);
  }));
  const int ring = s.Shell->Add(Ring());
  di_static *item = s.Dialogs.CreateStatic(1, 0, 0, 0, SCENE_Shown, ring);

  // The text measures 48 x 12.
  ASSERT_EQ(item->SetTooltip(400, 300, 0, 3, tpl), RES_Ok);
  ASSERT_NE(item->Tooltip, nullptr);
  // The frame adds 10 on each side: 48 + 20 = 68 wide and 12 + 20 = 32 high. The given point is
  // the lower right end, so the tooltip starts at 400 - 68 = 332 and 300 - 32 = 268.
  EXPECT_EQ(item->Tooltip->Width, 68);
  EXPECT_EQ(item->Tooltip->Height, 32);
  EXPECT_EQ(item->TooltipX, 332);
  EXPECT_EQ(item->TooltipY, 268);
  // The 'A' starts 10 right and 10 down: its top row is ".#.".
  EXPECT_EQ(WordAt(*item->Tooltip, 11, 10), SCENE_Ink);
  EXPECT_EQ(WordAt(*item->Tooltip, 10, 10), Rgb(0, 128, 0));
  EXPECT_EQ(WordAt(*item->Tooltip, 0, 0), Rgb(0, 0, 255));

  // A missing font, text or template, or a picture that cannot be made,
  // keeps the tooltip.
  const sprite *kept = item->Tooltip.get();
  EXPECT_EQ(item->SetTooltip(10, 10, 0, 4, tpl), RES_Fail);
  EXPECT_EQ(item->SetTooltip(10, 10, 1, 3, tpl), RES_Fail);
  EXPECT_EQ(item->SetTooltip(10, 10, 0, 3, 99), RES_Fail);
  s.Shell->FailStretch = true;
  EXPECT_EQ(item->SetTooltip(10, 10, 0, 3, tpl), RES_Fail);
  EXPECT_EQ(item->Tooltip.get(), kept);
  EXPECT_EQ(item->TooltipX, 332);
}

TEST(WorkFunctions, SetWorkFunctionDetachesTheOldAndAttachesTheNewEvenWhenTheSame) {
  scene s;
  dialog_item *item = s.Dialogs.CreateItem(1, 0, 0, 0, SCENE_Shown);
  s.Watch(item);
  // Watch has already put Probe in place, so the same function hears itself detached and then
  // attached again. Setting a function is therefore never skipped as needless.
  item->SetWorkFunction(Probe);
  EXPECT_EQ(s.TakeAll(), (std::vector<seen>{{1, MSG_Detach, 0, 0}, {1, MSG_Attach, 0, 0}}));
}

TEST(WorkFunctions, TheTableHandsOutHandlesAndRefusesEverythingElse) {
  log_capture log;
  scene s;
  work_function_table &table = s.Dialogs.WorkFunctions;
  const int button = table.Add("MM_Options", Swallower, DLG_Button);
  EXPECT_EQ(button, 1);
  EXPECT_EQ(table.Add("MM_Credits", Swallower, DLG_Button), button) << "two names, one function";
  EXPECT_EQ(table.Add("MM_Options", dialog_item::DefaultWorkFunction, DLG_Item), 0) << "the name is taken";
  // A refused entry does not use up its name: Plain is accepted below with a real function and
  // gets the next handle, 2.
  EXPECT_EQ(table.Add("Plain", nullptr, DLG_Item), 0);
  const int plain = table.Add("Plain", Probe, DLG_Item);
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(table.HandleOf("MM_Credits"), button);
  EXPECT_EQ(table.HandleOf("Nothing"), 0);

  const int ring = s.Shell->Add(Ring());
  di_button *b = s.Dialogs.CreateButton(1, 0, 0, 0, SCENE_Shown, ring);
  di_static *st = s.Dialogs.CreateStatic(2, 0, 0, 0, SCENE_Shown, ring);
  // Numbers that are no handle, and a button's function on a static item:
  // refused, logged, nothing called or changed.
  for (int handle : {0, -1, 3, 0x401000})
    EXPECT_EQ(b->SetWorkFunctionByHandle(handle), RES_Fail) << handle;
  // The log writes the handle in decimal: 0x401000 is 4198400.
  EXPECT_TRUE(log.Logged({"SetWorkFunction", "4198400"}));
  EXPECT_EQ(st->SetWorkFunctionByHandle(button), RES_Fail);
  EXPECT_TRUE(log.Logged({"SetWorkFunction", "not made for"}));
  EXPECT_EQ(st->WorkFunc, di_static::DefaultWorkFunction);

  EXPECT_EQ(b->SetWorkFunctionByHandle(button), RES_Ok);
  // 42 comes from Swallower alone, so the handle did put that function in place.
  EXPECT_EQ(s.Dialogs.SendMessage(1, MSG_Refresh), 42);
  probe p;
  // Probe finds its record through Params and is called with MSG_Attach while it is being set, so
  // the pointer must be there first.
  st->Params = reinterpret_cast<uintptr_t>(&p);
  EXPECT_EQ(st->SetWorkFunctionByHandle(plain), RES_Ok) << "a function for every item";
  // p is declared after s and is destroyed before it. With the default function back, no message
  // sent while the scene is taken down can reach the dead record.
  st->SetWorkFunction(di_static::DefaultWorkFunction);
}
