#include "engine/result.h"
#include "graphics/text/text_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/display_format.h"
#include "graphics/effects/colour_effect.h"
#include "graphics/renderer.h"
#include "graphics/text/font.h"
#include "graphics/video_device.h"
#include "platform/headless_display.h"
#include "tests/graphics/draw_fixtures.h"
#include "tests/graphics/effects/effect_test_support.h"

using namespace draw_fixtures;
using namespace effect_support;

namespace {

// Nothing is masked, so red and blue have to stay within 0..31 and green within 0..63, or they
// spill into the neighbouring bits. TEXT_Ink is 20480 + 640 + 10 = 0x528A.
uint16_t Rgb565(int r, int g, int b) {
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

const uint16_t TEXT_Ink = Rgb565(10, 20, 10);

// A glyph of w x 5 pixels, run-length, ink on the pixels where ink(x, y).
sprite Glyph(int w, bool (*ink)(int, int)) {
  auto s =
      MakeSprite(w, 5, SPR_FormatRle, [ink](int x, int y) { return ink(x, y) ? TEXT_Ink : uint16_t(0); });
  return *s;
}

bool Full(int, int) {
  return true;
}
bool None(int, int) {
  return false;
}
// Inks one pixel per row, at x 0, 1, 2, 0, 1 from top to bottom, so a drawn glyph shows its exact
// place and its open pixels.
bool Diagonal(int x, int y) {
  return x == y % 3;
}

// Glyph widths: A 3, B 2, blank 2, ? 4, n 1, 4 1, > 1, Q 3. LineHeight 7,
// Spacing 1.
font TestFont(bool withQuestionMark = true) {
  // Glyphs and codes are added in pairs, so no glyph is left without a code. An unknown character
  // therefore falls to '?', or finds no glyph when '?' is left out.
  font f;
  struct g {
    char16_t c;
    int w;
    bool (*ink)(int, int);
  } glyphs[] = {{'A', 3, Full}, {'B', 2, Full}, {' ', 2, None}, {'?', 4, Full},
                {'n', 1, Full}, {'4', 1, Full}, {'>', 1, Full}, {'Q', 3, Diagonal}};
  for (const g &x : glyphs) {
    if (x.c == '?' && !withQuestionMark) continue;
    f.Glyphs.Sprites.PushBack(Glyph(x.w, x.ink));
    f.Codes.PushBack(x.c);
  }
  f.LineHeight = 7;
  f.Spacing = 1;
  f.UpdateMetrics();
  return f;
}

} // namespace

TEST(MeasureString, Table) {
  font f = TestFont();
  // The spacing after the last glyph counts: AB is 3 + 1 + 2 + 1 = 7. The widest line gives the
  // width, so AB above AAB is 4 + 4 + 3 = 11. The first glyph makes the height 5 if it is still 0,
  // and each line break adds 7, which gives 12 for two lines.
  struct row {
    const char16_t *text;
    int w, h;
  } rows[] = {
      {u"", 0, 0},
      {u"A", 4, 5},
      {u"AB", 7, 5},
      {u"A\\nB", 4, 12},
      {u"AB\\nAAB", 11, 12},
      {u"\\nA", 4, 7}, // the height is no longer 0 when the glyph comes
      {u"   ", 9, 5},  // three blanks and three spacings
      {u"Z", 5, 5},    // drawn as '?'
      {u"\\c<50 -50 0>Q", 4, 5},
      {u"\\c<1 2 3 4>", 4, 5}, // "4>" is text
      {u"\\cA", 4, 5},
      {u"\\xA", 9, 5}, // 'x' has no glyph: '?'
      {u"\\n\\nn", 2, 14},
      {u"A\\c<1 2", 4, 5}, // an unfinished colour ends the text
      {u"\\\\A", 4, 5},    // a backslash after a backslash is no glyph
      {u"\\c<99999999999999999999 0 0>A", 4, 5},
  };
  for (const row &r : rows) {
    // Starting at -1 shows that both results are written even when they are 0.
    int w = -1, h = -1;
    EXPECT_EQ(MeasureString(r.text, &f, &w, &h), 1);
    EXPECT_EQ(w, r.w) << testing::PrintToString(std::u16string(r.text));
    EXPECT_EQ(h, r.h) << testing::PrintToString(std::u16string(r.text));
  }
  font bare = TestFont(false);
  int w = -1, h = -1;
  EXPECT_EQ(MeasureString(u"ZA", &bare, &w, &h), 1);
  EXPECT_EQ(w, 4) << "a character without glyph takes no room";
  EXPECT_EQ(MeasureString(u"A", &bare, nullptr, nullptr), 1);
  EXPECT_EQ(MeasureString(nullptr, &bare, &w, &h), 0);
  EXPECT_EQ(MeasureString(u"A", nullptr, &w, &h), 0);
}

namespace {

// The order of the members matters. Display has to exist before Video, which takes ownership of it
// and leaves this pointer as a view for the tests. On destruction Video goes first and Format
// last.
struct screen {
  scoped_display_format Format{DisplayFormat()};
  platform::headless_display *Display = new platform::headless_display(false);
  video_device Video{std::unique_ptr<platform::display>(Display), true, 64, 48};
  renderer &R() { return *Video.Renderer; }
};

// A failed expectation does not stop the test, so an item without effects gets a default one to
// read instead of a missing list. The cast is unchecked and relies on text items carrying a
// colour_effect.
const colour_effect &ColourOf(const draw_item &item) {
  EXPECT_EQ(item.EffectCount(), 1u);
  static colour_effect none;
  if (item.EffectCount() == 0) return none;
  return static_cast<const colour_effect &>(*item.Effects->Begin());
}

} // namespace

TEST(DrawString, QueuesOneTintedItemPerVisibleGlyph) {
  screen s;
  font f = TestFont();
  DrawString(5, 6, u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nA BZ\\nn", &f, &s.R());
  const draw_list &items = *s.R().Current;
  struct want {
    char16_t c;
    int x, y;
    int32_t red, green;
  } wants[] = {{'A', 5, 6, 0, 0},   {'Q', 9, 6, 12800, -12800}, {'B', 13, 6, 0, 0}, {'A', 5, 13, 0, 0},
               {'B', 12, 13, 0, 0}, {'?', 15, 13, 0, 0},        {'n', 5, 20, 0, 0}};
  ASSERT_EQ(items.Size(), std::size(wants));
  for (std::size_t i = 0; i < items.Size(); ++i) {
    const draw_item &item = items[i];
    EXPECT_EQ(item.Image, f.FindGlyph(wants[i].c)) << i;
    EXPECT_EQ(item.X, wants[i].x) << i;
    EXPECT_EQ(item.Y, wants[i].y) << i;
    EXPECT_EQ(item.ID, 1);
    // Only a colour that changes pixels goes with the glyph.
    const bool tinted = wants[i].red != 0 || wants[i].green != 0;
    EXPECT_EQ(item.EffectCount(), tinted ? 1u : 0u) << i;
    if (!tinted) continue;
    const colour_effect &c = ColourOf(item);
    EXPECT_EQ(c.Red, wants[i].red) << i;
    EXPECT_EQ(c.Green, wants[i].green) << i;
    EXPECT_EQ(c.Blue, 0);
    EXPECT_EQ(c.Enabled, 1);
  }
  DrawString(0, 0, u"", &f, &s.R());
  DrawString(0, 0, nullptr, &f, &s.R());
  DrawString(0, 0, u"A", nullptr, &s.R());
  DrawString(0, 0, u"A", &f, nullptr);
  EXPECT_EQ(s.R().Current->Size(), std::size(wants));
}

TEST(DrawString, FourNumbersSetThreeOffsetsAndDrawTheRest) {
  screen s;
  font f = TestFont();
  DrawString(0, 0, u"\\c<10 -20 30 4>", &f, &s.R());
  const draw_list &items = *s.R().Current;
  ASSERT_EQ(items.Size(), 2u);
  EXPECT_EQ(items[0].Image, f.FindGlyph('4'));
  EXPECT_EQ(items[1].Image, f.FindGlyph('>'));
  EXPECT_EQ(items[1].X, 2);
  const colour_effect &c = ColourOf(items[0]);
  EXPECT_EQ(c.Red, 2560);
  EXPECT_EQ(c.Green, -5120);
  EXPECT_EQ(c.Blue, 7680);
  // Offsets too small to move a channel by a step leave the glyphs as they
  // are: queued without the colour.
  DrawString(0, 10, u"\\c<1 -2 3>4", &f, &s.R());
  ASSERT_EQ(items.Size(), 3u);
  EXPECT_EQ(items[2].EffectCount(), 0u);
}

// Tinting gives red 10 + 15 = 25, while blue, at 10 - 15, stops at 0. The first Q moves the pen
// from 1 to 5 and the blank from there to 8.
TEST(DrawStringToSprite, ColourEscapesPaintTintedGlyphs) {
  font f = TestFont();
  const uint16_t fill = Rgb565(1, 1, 1);
  auto target = SolidSprite(12, 6, fill);
  ASSERT_EQ(DrawStringToSprite(1, 1, u"\\c<50 0 -50>Q\\c<0 0 0> Q", &f, target.get()), RES_Ok);
  // Q at x 1 tinted (red + 15, blue - 15), the blank moves the pen by 3,
  // Q at x 8 plain.
  const uint16_t tinted = Rgb565(25, 20, 0);
  std::vector<uint16_t> want(12 * 6, fill);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x)
      if (Diagonal(x, y)) {
        want[(y + 1) * 12 + 1 + x] = tinted;
        want[(y + 1) * 12 + 8 + x] = TEXT_Ink;
      }
  EXPECT_EQ(Words(*target), want);
  // The glyphs themselves are untouched.
  EXPECT_EQ(Drawn(*f.FindGlyph('Q'), 3, 5)[0], TEXT_Ink);
}

// Every glyph format the fonts make reaches both kinds of picture a text is
// drawn into: plain ones and those with an alpha byte per pixel (the message
// boxes' windows stretched from a template with alpha).
TEST(DrawStringToSprite, GlyphsOfEveryFormatReachPlainAndAlphaPictures) {
  const uint16_t fill = Rgb565(1, 1, 1);
  // The colour word at (x, y) of a raw picture of either kind.
  auto word = [](const sprite &s, int x, int y) {
    uint16_t w;
    std::memcpy(&w, s.Data.get() + (std::size_t(y) * s.Width + x) * s.BytesPerPixel(), 2);
    return w;
  };
  for (uint8_t glyphFormat : {uint8_t(SPR_FormatRle), uint8_t(SPR_FormatAlpha), uint8_t(SPR_FormatRleAlpha)})
    for (uint8_t targetFormat : {uint8_t(SPR_FormatPlain), uint8_t(SPR_FormatAlpha)}) {
      SCOPED_TRACE(testing::Message() << int(glyphFormat) << " on " << int(targetFormat));
      // Glyphs and pictures with alpha are made from keyed ones, as the
      // fonts and the templates are.
      auto glyph = MakeSprite(3, 5, SPR_FormatKeyed, [](int, int) { return TEXT_Ink; });
      if (glyphFormat != SPR_FormatRle) ASSERT_EQ(glyph->Convert(SPR_FormatAlpha), RES_Ok);
      if (glyphFormat != SPR_FormatAlpha) ASSERT_EQ(glyph->Convert(glyphFormat), RES_Ok);
      font f;
      f.Glyphs.Sprites.PushBack(*glyph);
      f.Codes.PushBack(u'A');
      f.LineHeight = 7;
      auto target = MakeSprite(6, 7, targetFormat == SPR_FormatAlpha ? SPR_FormatKeyed : SPR_FormatPlain,
                               [fill](int, int) { return fill; });
      if (targetFormat == SPR_FormatAlpha) ASSERT_EQ(target->Convert(targetFormat), RES_Ok);
      ASSERT_EQ(DrawStringToSprite(1, 1, u"A", &f, target.get()), RES_Ok);
      // Glyphs with alpha are blended, so their ink is near, not always at,
      // its colour.
      EXPECT_NE(word(*target, 2, 2), fill) << "the glyph's ink is in the picture";
      EXPECT_EQ(word(*target, 0, 0), fill) << "and nothing beside it";
      EXPECT_EQ(word(*target, 4, 1), fill);
    }
}

TEST(DrawStringToSprite, RefusesRunLengthTargetsAndMissingInput) {
  font f = TestFont();
  auto rle = MakeSprite(8, 8, SPR_FormatRle, [](int, int) { return uint16_t(5); });
  auto before = Drawn(*rle, 8, 8);
  EXPECT_EQ(DrawStringToSprite(0, 0, u"AB", &f, rle.get()), RES_Unsupported);
  EXPECT_EQ(Drawn(*rle, 8, 8), before);
  auto plain = SolidSprite(4, 4, 3);
  EXPECT_EQ(DrawStringToSprite(0, 0, u"", &f, plain.get()), RES_NothingToDo);
  EXPECT_EQ(DrawStringToSprite(0, 0, u"A", nullptr, plain.get()), RES_NothingToDo);
  EXPECT_EQ(DrawStringToSprite(0, 0, u"A", &f, nullptr), RES_NothingToDo);
  // Glyphs beyond the target's edges are clipped.
  EXPECT_EQ(DrawStringToSprite(2, 2, u"AAAA\\nAAAA", &f, plain.get()), RES_Ok);
  // The first A covers columns 2 to 4 and rows 2 to 6, of which columns and rows 2 and 3 lie on
  // the target. The second line starts at y 9, entirely below it.
  EXPECT_EQ(WordAt(*plain, 3, 3), TEXT_Ink);
  EXPECT_EQ(WordAt(*plain, 1, 1), 3);
  auto alpha = MakeSprite(
      4, 4, SPR_FormatAlpha, [](int, int) { return uint16_t(3); }, [](int, int) { return uint8_t(0); });
  EXPECT_EQ(DrawStringToSprite(0, 0, u"A", &f, alpha.get()), RES_Ok);
  EXPECT_EQ(WordAt(*alpha, 0, 0), TEXT_Ink);
  EXPECT_EQ(AlphaAt(*alpha, 0, 0), 254) << "text drawn into sprites passes alpha 254";
}

// A drawable's text drawn frame after frame, against DrawString as the
// oracle on a second screen: the same items in every frame, so the same
// pixels; unchanged frames take the previous frame's glyphs as they were.
TEST(QueuedText, QueuesWhatDrawStringQueuesFrameAfterFrame) {
  font f = TestFont();
  screen got, want;
  queued_text text;
  // Each change makes remembered items unusable: a glyph with a new version, a glyph list that has
  // grown and may have moved its sprites, or a draw to another renderer in between.
  enum change { CH_None, CH_RaiseA, CH_GrowFont, CH_OtherRenderer };
  struct frame {
    const char16_t *text;
    int x, y;
    change what;
    bool drawn, again; // again: every item takes the previous frame's effects
  } frames[] = {
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nAB", 5, 6, CH_None, true, false},
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nAB", 5, 6, CH_None, true, true},
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nAB", 5, 6, CH_None, true, true},
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nBB", 5, 6, CH_None, true, false}, // another text
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nBB", 6, 6, CH_None, true, false}, // moved
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nBB", 6, 6, CH_RaiseA, true, false},
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nBB", 6, 6, CH_None, true, true},
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nBB", 6, 6, CH_None, false, false}, // a frame without it
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nBB", 6, 6, CH_None, true, false},
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nBB", 6, 6, CH_GrowFont, true, false},
      {u"A\\c<50 -50 0>Q\\c<0 0 0>B\\nBB", 6, 6, CH_OtherRenderer, true, false},
      {u"", 6, 6, CH_None, true, false},
      {u"", 6, 6, CH_None, true, false},
  };
  screen other;
  for (std::size_t n = 0; n < std::size(frames); ++n) {
    const frame &fr = frames[n];
    if (fr.what == CH_RaiseA) f.FindGlyph(u'A')->RaiseVersion();
    if (fr.what == CH_GrowFont) {
      // None of the texts contains C, yet the items have to be built anew because they point into
      // the list that grows here.
      f.Glyphs.Sprites.PushBack(Glyph(2, Full));
      f.Codes.PushBack(u'C');
      f.UpdateMetrics();
    }
    if (fr.what == CH_OtherRenderer) {
      text.Draw(fr.x, fr.y, fr.text, &f, &other.R());
      other.Video.Present();
    }
    // Something before the text, so that its items do not start the list.
    auto block = SolidSprite(3, 3, 0x1234);
    got.R().DrawSprite(block.get(), 40, 30, 1, nullptr, false);
    want.R().DrawSprite(block.get(), 40, 30, 1, nullptr, false);
    if (fr.drawn) {
      text.Draw(fr.x, fr.y, fr.text, &f, &got.R());
      DrawString(fr.x, fr.y, fr.text, &f, &want.R());
    }
    const draw_list &g = *got.R().Current, &w = *want.R().Current;
    ASSERT_EQ(g.Size(), w.Size()) << "frame " << n;
    bool again = true, tinted = false;
    for (std::size_t i = 0; i < g.Size(); ++i) {
      // The bytes compared start at Image and include its pointer, which is why both screens are
      // given the same block sprite and the same font. Effects are compared by content, as each
      // screen has its own lists.
      EXPECT_EQ(std::memcmp(&g[i].Image, &w[i].Image, IDENTITY_Bytes), 0) << "frame " << n << ", item " << i;
      EXPECT_EQ(g[i].ID, w[i].ID);
      ASSERT_EQ(g[i].EffectCount(), w[i].EffectCount());
      if (g[i].EffectCount()) {
        EXPECT_TRUE(EffectListsEqual(*g[i].Effects, *w[i].Effects)) << "frame " << n << ", item " << i;
        const draw_list &previous = *got.R().Previous;
        tinted = true;
        // The same address, not just equal content, shows that the previous frame's effects were
        // reused.
        again = again && i < previous.Size() && g[i].Effects == previous[i].Effects;
      }
    }
    // again starts out true and stays so in a frame without text, so tinted is needed to keep such
    // a frame from counting as reuse.
    EXPECT_EQ(tinted && again, fr.again) << "frame " << n;
    got.Video.Present();
    want.Video.Present();
    ASSERT_EQ(got.Display->Presented(), want.Display->Presented()) << "frame " << n;
  }
}
