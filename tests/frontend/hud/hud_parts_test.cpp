// The bar pictures, the text formats and the tooltip pictures the panel
// makes at run time.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/resource.h"
#include "engine/text/text_table.h"
#include "frontend/hud/hud_parts.h"
#include "tests/dialogs/dialog_fixtures.h"

using namespace dialog_fixtures;

TEST(BarFrame, PicksThePictureOfTheShareAndNothingWithoutOne) {
  const struct {
    int First, Last;
    int64_t Value, Max;
    int Expected;
  } cases[] = {
      {10, 20, 25600, 25600, 20},                             // full
      {10, 20, 12800, 25600, 15},                             // half
      {10, 20, 1, 25600, 10},                                 // nearly gone
      {10, 20, 0, 25600, 10},     {10, 20, 40000, 25600, 20}, // above the maximum: held to the last picture
      {10, 20, -500, 25600, 10},                              // below 0: the first
      {7, 7, 300, 25600, 7},                                  // a range of one picture
      {10, 20, 100, 0, -1},                                   // no maximum: no bar, never a division by 0
      {10, 20, 100, -4, -1},      {0, 0, 100, 25600, -1},     // names the script does not know
      {20, 10, 100, 25600, -1},                               // a range the wrong way round
  };
  for (const auto &c : cases)
    EXPECT_EQ(BarFrame(c.First, c.Last, c.Value, c.Max), c.Expected)
        << c.First << ".." << c.Last << " for " << c.Value << " of " << c.Max;
}

TEST(BarFrame, PercentagesAreHeldToTheRange) {
  const struct {
    int First, Last, Percent, Expected;
  } cases[] = {{30, 40, 100, 40}, {30, 40, 55, 35}, {30, 40, 0, 30}, {30, 40, 250, 40},
               {30, 40, -20, 30}, {5, 5, 50, 5},    {0, 40, 50, -1}, {40, 30, 50, -1}};
  for (const auto &c : cases)
    EXPECT_EQ(BarFramePercent(c.First, c.Last, c.Percent), c.Expected) << c.Percent << "%";
}

TEST(FormatText, FillsInNumbersAndTexts) {
  EXPECT_EQ(FormatText(u"%i/%d ammo, %u%%", {int64_t(12), int64_t(-3), int64_t(7)}), u"12/-3 ammo, 7%");
  EXPECT_EQ(FormatText(u"%s\\n%s", {std::u16string(u"Rifle"), std::u16string(u"Shoots")}), u"Rifle\\nShoots");
  // Conversions without their argument, of the other sort, and unknown ones
  // stay as they stand.
  EXPECT_EQ(FormatText(u"%i %i", {int64_t(1)}), u"1 %i");
  EXPECT_EQ(FormatText(u"%s", {int64_t(1)}), u"%s");
  EXPECT_EQ(FormatText(u"%x %", {int64_t(1)}), u"%x %");
  EXPECT_EQ(FormatText(u" ", {int64_t(1), int64_t(2), int64_t(3), int64_t(4)}), u" ");
  EXPECT_EQ(FormatText(nullptr, {}), u"");
}

TEST(MakeTooltip, StretchesTheTemplateAroundTheText) {
  scene s;
  font f = PixelFont(Rgb(255, 255, 255));
  f.ID = 1;
  s.Fonts.PushBack(f);
  const int tpl = s.Shell->Add(Picture(9, 9, [](int, int) { return Rgb(90, 90, 40); }));
  const font *small = s.Dialogs.FindFont(1);
  // No template yet: nothing.
  EXPECT_EQ(MakeTooltip(s.Dialogs, u"AB", small), nullptr);
  s.Dialogs.SetOurTooltipTemplate(tpl);
  std::unique_ptr<sprite> picture = MakeTooltip(s.Dialogs, u"AB", small);
  ASSERT_NE(picture, nullptr);
  // Two glyphs of 3 px, each with one pixel of spacing, 5 px high, and 3 px
  // of margin on every side.
  EXPECT_EQ(picture->Width, 8 + 6);
  EXPECT_EQ(picture->Height, 5 + 6);
  EXPECT_EQ(MakeTooltip(s.Dialogs, u"", small), nullptr);
  EXPECT_EQ(MakeTooltip(s.Dialogs, u"AB", nullptr), nullptr);
  s.Shell->FailStretch = true;
  EXPECT_EQ(MakeTooltip(s.Dialogs, u"AB", small), nullptr);
}

// The command tooltips of the interface texts name their hotkeys in the
// hotkey colour; the cancel tooltip names V (as it always has), though the
// cancel keys are Esc and C.
TEST(CommandTooltips, NameTheirHotkeysInColour) {
  text_table texts;
  ASSERT_TRUE(texts.LoadResource(RESOURCE_InterfaceTexts));
  const char16_t *keys[] = {u"Q", u"W", u"E", u"R", u"A", u"S",   u"D",  u"F",
                            u"Z", u"X", u"C", u"V", u"V", u"F10", u"F5", u"F6"};
  for (int i = 0; i < 16; ++i) {
    const char16_t *text = texts.Get(unsigned(300 + i));
    ASSERT_NE(text, nullptr) << 300 + i;
    const std::u16string key = std::u16string(u"\\c<50 -50 0>") + keys[i] + u"\\c<0 0 0>";
    EXPECT_NE(std::u16string(text).find(key), std::u16string::npos) << 300 + i;
  }
}

// The colour escapes take no room in a tooltip; they tint what follows.
TEST(MakeTooltip, EscapesTakeNoRoom) {
  scene s;
  font f = PixelFont(Rgb(255, 255, 255));
  f.ID = 1;
  s.Fonts.PushBack(f);
  s.Dialogs.SetOurTooltipTemplate(s.Shell->Add(Picture(9, 9, [](int, int) { return Rgb(90, 90, 40); })));
  const std::unique_ptr<sprite> plain = MakeTooltip(s.Dialogs, u"MOVE (Q)", s.Dialogs.FindFont(1));
  const std::unique_ptr<sprite> tinted =
      MakeTooltip(s.Dialogs, u"MOVE (\\c<50 -50 0>Q\\c<0 0 0>)", s.Dialogs.FindFont(1));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(tinted, nullptr);
  EXPECT_EQ(tinted->Width, plain->Width);
  EXPECT_EQ(tinted->Height, plain->Height);
  EXPECT_NE(std::memcmp(tinted->Data.get(), plain->Data.get(), std::size_t(plain->RawSize())), 0);
}
