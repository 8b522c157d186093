/*
 * Takes the in-memory display through the lock, write, unlock and present cycle, then through
 * scripted trouble: lost surfaces, a mode change, a busy device and forced failures. Surfaces come
 * from the display and answer to its state, so an event set on the display shows up in the next
 * call on a surface.
 */
#include "platform/headless_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace platform;

namespace {

std::unique_ptr<display_surface> Make(headless_display &d, bool primary, int w = 5, int h = 3) {
  std::unique_ptr<display_surface> s;
  int r = primary ? d.CreatePrimary(w, h, s) : d.CreateOffscreen(w, h, s);
  EXPECT_EQ(r, DISPLAY_Ok);
  return s;
}

} // namespace

TEST(HeadlessDisplay, RowsAreWiderThanThePictureAndGuarded) {
  headless_display d(true);
  pixel_masks masks;
  ASSERT_EQ(d.GetPixelFormat(&masks), DISPLAY_Ok);
  // Five green bits, 5 to 9, as in a 5-5-5 pixel; a 5-6-5 pixel would have 0x07E0.
  EXPECT_EQ(masks.Green, 0x03E0u);

  auto s = Make(d, false, 5, 3);
  surface_desc desc;
  ASSERT_EQ(s->Lock(&desc), DISPLAY_Ok);
  EXPECT_GT(desc.Pitch, desc.Width * 2);
  EXPECT_EQ(s->Lock(&desc), DISPLAY_Failed) << "a second lock";
  auto *row1 = static_cast<uint8_t *>(desc.Pixels) + desc.Pitch;
  // Five pixels of two bytes fill bytes 0 to 9 exactly, so the padding is still untouched.
  std::memset(row1, 0x11, 10);
  EXPECT_TRUE(d.PaddingIntact());
  row1[10] = 0; // one byte past the row
  EXPECT_FALSE(d.PaddingIntact());
  EXPECT_EQ(s->Unlock(), DISPLAY_Ok);
}

TEST(HeadlessDisplay, PresentKeepsTheFrameWithoutPadding) {
  headless_display d;
  auto s = Make(d, true, 3, 2);
  surface_desc desc;
  ASSERT_EQ(s->Lock(&desc), DISPLAY_Ok);
  auto *px = static_cast<uint8_t *>(desc.Pixels);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // The value tells row and column: 10 is the first pixel of row 1, and a copy that ignored
      // Pitch would not find it there.
      uint16_t v = static_cast<uint16_t>(y * 10 + x);
      std::memcpy(px + y * desc.Pitch + x * 2, &v, 2);
    }
  EXPECT_EQ(d.Present(s.get()), DISPLAY_Failed) << "a locked surface";
  s->Unlock();
  ASSERT_EQ(d.Present(s.get()), DISPLAY_Ok);
  EXPECT_EQ(d.Presented(), (std::vector<uint16_t>{0, 1, 2, 10, 11, 12}));
  EXPECT_EQ(d.PresentCount(), 1);
}

TEST(HeadlessDisplay, ScriptedEvents) {
  headless_display d;
  auto primary = Make(d, true);
  auto memory = Make(d, false);
  surface_desc desc;

  d.LoseSurfaces();
  EXPECT_EQ(primary->Lock(&desc), DISPLAY_SurfaceLost);
  EXPECT_EQ(memory->Fill(1), DISPLAY_SurfaceLost);
  EXPECT_EQ(primary->Restore(), DISPLAY_Ok);
  EXPECT_EQ(primary->Lock(&desc), DISPLAY_Ok);
  EXPECT_EQ(*static_cast<uint16_t *>(desc.Pixels), headless_display::LOST_Colour) << "contents are gone";
  primary->Unlock();

  d.ChangeMode();
  EXPECT_EQ(primary->Restore(), DISPLAY_WrongMode);
  // Each surface is restored by itself, and the mode change rules out only the old primary.
  EXPECT_EQ(memory->Restore(), DISPLAY_Ok);
  auto fresh = Make(d, true);
  EXPECT_EQ(d.Present(fresh.get()), DISPLAY_SurfaceLost) << "while the old primary is lost";
  // Letting go of the old primary is enough: the fresh one then locks without a Restore.
  primary.reset();
  EXPECT_EQ(fresh->Lock(&desc), DISPLAY_Ok);
  fresh->Unlock();

  // The count is shared by the calls: Fill uses up one, the first Present the other, and the
  // second Present gets through.
  d.StillDrawing(2);
  EXPECT_EQ(fresh->Fill(0), DISPLAY_StillDrawing);
  EXPECT_EQ(d.Present(fresh.get()), DISPLAY_StillDrawing);
  EXPECT_EQ(d.Present(fresh.get()), DISPLAY_Ok);

  d.FailNext(HEADLESS_Lock, DISPLAY_Failed, 2);
  EXPECT_EQ(fresh->Lock(&desc), DISPLAY_Failed);
  EXPECT_EQ(fresh->Lock(&desc), DISPLAY_Failed);
  EXPECT_EQ(fresh->Lock(&desc), DISPLAY_Ok);
  fresh->Unlock();
  // Refused calls count too. Lock ran once while lost, once after the restore, once on the fresh
  // primary and three times just above.
  EXPECT_EQ(d.Calls(HEADLESS_Lock), 6);
  EXPECT_EQ(d.Calls(HEADLESS_Present), 3);
}
