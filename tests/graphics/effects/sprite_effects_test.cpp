#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "effect_test_support.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/effects/alpha_effect.h"
#include "graphics/effects/brightness_effect.h"
#include "graphics/effects/checker_effect.h"
#include "graphics/effects/colour_effect.h"
#include "graphics/effects/effect_cache.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/scale_effect.h"
#include "graphics/effects/shadow_effect.h"
#include "graphics/effects/submerge_effect.h"
#include "graphics/effects/texture_effect.h"
#include "graphics/effects/texture_source.h"
#include "graphics/effects/warp_effect.h"
#include "graphics/sprites/sprite_array.h"
#include "tests/graphics/draw_fixtures.h"
#include "tests/graphics/memory_stream.h"

using namespace draw_fixtures;
using namespace effect_support;
using sprite_fixtures::BytesWritten;
using sprite_fixtures::Put32;
using sprite_fixtures::StreamOf;

namespace {

// Channels come in their own units, red and blue up to 31 and green up to 63. Nothing is masked,
// so a larger value would spill into its neighbour.
uint16_t Rgb565(int r, int g, int b) {
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}
uint16_t Rgb555(int r, int g, int b) {
  return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

// A picture in the raw keyed format, where word 0 is the key and counts as transparent.
std::unique_ptr<sprite> Keyed(int w, int h, std::function<uint16_t(int, int)> colour) {
  return MakeSprite(w, h, SPR_FormatKeyed, colour);
}

} // namespace

// ---------------------------------------------------------------- keys

TEST(EffectInterpolation, RulesAAndB) {
  // The weight t runs to 25600 for a full step, 256 per percent. The stepped rule takes whole
  // hundredths: 5120 / 100 = 51, so half way gives 51 x 50 = 2550. The fine rule scales up first:
  // 6 x 256 / 100 = 15, then 15 x 12800 / 256 = 750, and 750 / 256 = 2. On the widest range the
  // stepped rule drops the remainder of 4294967295 / 100, which is 95.
  struct row {
    int32_t a, b, t, stepped, fine;
  } rows[] = {
      {0, 99, 25600, 0, 98},                                        // below 100 the stepped rule stays at a
      {0, 99, 12800, 0, 49},                                        //
      {0, 5120, 25600, 5100, 5119},                                 // steps of 1/100: 51 x 100; q = 13107
      {0, 5120, 12800, 2550, 2559},                                 //
      {0, 6, 12800, 0, 2},                                          // q = 15, s = 750
      {5120, 0, 12800, 2570, 2560},                                 // downwards, arithmetic shift
      {100, -100, 25600, -100, -100},                               //
      {7, 7, 20000, 7, 7},                                          //
      {INT32_MIN, INT32_MAX, 25600, INT32_MAX - 95, INT32_MAX - 1}, // wide ranges stay in range
      {INT32_MAX, INT32_MIN, 25600, INT32_MIN + 95, INT32_MIN + 1},
  };
  for (const row &r : rows) {
    EXPECT_EQ(InterpolateStep(r.a, r.b, r.t), r.stepped) << r.a << " " << r.b << " " << r.t;
    EXPECT_EQ(InterpolateFine(r.a, r.b, r.t), r.fine) << r.a << " " << r.b << " " << r.t;
  }
}

TEST(EffectInterpolation, KeysUseTheirRulesAndKeepTheirTime) {
  shadow_key a, b, out;
  // The two fields follow different rules: the scale goes in steps to 2550, while the
  // transparency, with a difference below 100, still moves to 2 by the fine rule.
  a.ScaleX = 0, b.ScaleX = 5120;
  a.Transparency = 0, b.Transparency = 6;
  // A blended key keeps the time it had; setting the time is up to the caller.
  out.Time = 77;
  out.Interpolate(a, b, 12800);
  EXPECT_EQ(out.ScaleX, 2550);
  EXPECT_EQ(out.Transparency, 2);
  EXPECT_EQ(out.Time, 77);

  submerge_key s0, s1, s;
  s0.Level = 0, s1.Level = 6;
  s.Interpolate(s0, s1, 12800);
  EXPECT_EQ(s.Level, 2);

  colour_key c0, c1, c;
  // Enabled is a switch and is not blended: even at full weight it comes from the first key.
  c0.Red = 0, c1.Red = 10000, c0.Enabled = 0, c1.Enabled = 1;
  c.Interpolate(c0, c1, 25600);
  EXPECT_EQ(c.Red, 10000);
  EXPECT_EQ(c.Enabled, 0); // from the earlier key

  // Keys of another class are ignored.
  brightness_key k;
  k.Value = 5;
  alpha_key other;
  other.Value = 9;
  // The alpha keys hold 9, so a missing type check would show as a changed value.
  k.Interpolate(other, other, 25600);
  k.CopyFrom(other);
  EXPECT_EQ(k.Value, 5);
}

TEST(EffectKeys, EveryTypeMakesItsKeyClassAndTakesOnlyThatClass) {
  for (int type = 1; type <= 9; ++type) {
    std::unique_ptr<sprite_effect> e(CreateEffect(type));
    ASSERT_TRUE(e) << type;
    std::unique_ptr<effect_key> k(e->CreateKey());
    // A warp has no key class, so it cannot be driven by keys.
    if (type == EFFECT_Warp) {
      EXPECT_FALSE(k);
      continue;
    }
    ASSERT_TRUE(k) << type;
    std::unique_ptr<effect_key> clone(k->Clone());
    // The clone must have the same dynamic class; a copy of the base part alone would lose the
    // values.
    EXPECT_EQ(typeid(*clone), typeid(*k));
    // A key of another effect's class changes nothing.
    std::unique_ptr<sprite_effect> before(e->Clone());
    // Two foreign classes are needed because scale and brightness each own one of them. That way
    // every type meets at least one key it must ignore.
    scale_key foreign;
    foreign.ScaleX = foreign.ScaleY = 999;
    brightness_key foreign2;
    foreign2.Value = 999;
    if (type != EFFECT_Scale) e->SetFromKey(foreign);
    if (type != EFFECT_Brightness) e->SetFromKey(foreign2);
    EXPECT_TRUE(e->Equals(*before)) << type;
  }
}

TEST(EffectKeys, RecordsRoundTripAndShortReadsFail) {
  colour_key k;
  k.Time = -3, k.Red = 1, k.Green = -2, k.Blue = 3, k.Enabled = 0;
  auto bytes = BytesWritten([&](file_stream *f) { EXPECT_EQ(k.Write(*f), RES_Ok); });
  ASSERT_EQ(bytes.size(), 20u); // time and four values, no version
  // The loop includes the full length, so the last round is the one that succeeds.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    colour_key back;
    file_stream *f = StreamOf({bytes.begin(), bytes.begin() + static_cast<long>(n)});
    int result = back.Read(*f);
    FileClose(f);
    if (n < bytes.size()) {
      EXPECT_EQ(result, 255) << n;
      // Red is the second word, so for lengths from 8 bytes on it was there to be read and still
      // must not reach the key.
      EXPECT_EQ(back.Red, 0) << "a failed read leaves the key as it was";
    } else {
      ASSERT_EQ(result, 0);
      EXPECT_EQ(back.Time, -3);
      EXPECT_EQ(back.Green, -2);
      EXPECT_EQ(back.Enabled, 0);
    }
  }
}

// ---------------------------------------------------------------- factory and comparisons

TEST(EffectFactory, MakesEveryTypeIncludingColourAndNothingElse) {
  for (int type = 1; type <= 9; ++type) {
    std::unique_ptr<sprite_effect> e(CreateEffect(type));
    ASSERT_TRUE(e) << type;
    EXPECT_EQ(e->GetType(), type);
    // A new effect belongs to no list yet, so both links must be null.
    EXPECT_EQ(e->Prev, nullptr);
    EXPECT_EQ(e->Next, nullptr);
    EXPECT_GE(e->GetSize(), sizeof(sprite_effect));
    std::unique_ptr<sprite_effect> clone(e->Clone());
    EXPECT_EQ(clone->GetType(), type);
    EXPECT_TRUE(EffectsEqual(*clone, *e));
  }
  for (int type : {0, 10, -1, 255})
    EXPECT_EQ(CreateEffect(type), nullptr) << type;
  std::unique_ptr<sprite_effect> s(CreateEffect(EFFECT_Submerge));
  EXPECT_EQ(static_cast<submerge_effect &>(*s).Offset, 0);
}

TEST(EffectEquals, EffectsOfDifferentTypesNeverCompareEqual) {
  brightness_effect b;
  alpha_effect a;
  checker_effect c;
  texture_effect t;
  // All four hold the same number, so a comparison that looks at the values without the types
  // would call them equal.
  b.Value = a.Value = c.Value = t.Frame = 5120;
  const sprite_effect *all[] = {&b, &a, &c, &t};
  // Each pair is tried in both orders, and each effect also against itself, where the answer must
  // be true.
  for (const sprite_effect *x : all)
    for (const sprite_effect *y : all) {
      EXPECT_EQ(x->Equals(*y), x == y) << x->GetType() << " " << y->GetType();
      EXPECT_EQ(EffectsEqual(*x, *y), x == y);
    }
  // A small effect compared with a larger one of another type, both ways.
  warp_effect w;
  EXPECT_FALSE(w.Equals(b));
  EXPECT_FALSE(b.Equals(w));
  // CopyFrom of another type leaves the parameters alone.
  b.CopyFrom(a);
  // With equal values the first copy could not show a difference; now a copy across types would
  // turn 5120 into 1.
  a.Value = 1;
  b.CopyFrom(a);
  EXPECT_EQ(b.Value, 5120);
}

TEST(EffectEquals, ComparedParameters) {
  submerge_effect s1, s2;
  s1.Level = s2.Level = 3;
  s1.Height = s2.Height = 40;
  s1.Offset = 0, s2.Offset = 1;
  EXPECT_TRUE(s1.Equals(s2)) << "Offset does not count";
  s2.Height = 41;
  EXPECT_FALSE(s1.Equals(s2));

  warp_effect w1, w2;
  // Even the field without a visible use takes part in the comparison.
  w2.Reserved = 1;
  EXPECT_FALSE(w1.Equals(w2)) << "all 13 values count";
  w2.Reserved = 0;
  w2.Height3 = 0.5f;
  EXPECT_FALSE(w1.Equals(w2));

  texture_effect t1, t2;
  t2.Param = 4;
  EXPECT_FALSE(t1.Equals(t2));
}

TEST(EffectChangesImage, Table) {
  auto image = SolidSprite(2, 2, 5);
  brightness_effect b;
  EXPECT_FALSE(b.ChangesImage(*image));
  b.Value = 1;
  EXPECT_TRUE(b.ChangesImage(*image));
  scale_effect s;
  EXPECT_FALSE(s.ChangesImage(*image));
  s.ScaleY = 255;
  EXPECT_TRUE(s.ChangesImage(*image));
  colour_effect c;
  EXPECT_FALSE(c.ChangesImage(*image));
  c.Blue = -2560;
  EXPECT_TRUE(c.ChangesImage(*image));
  c.Blue = 0, c.Enabled = 0;
  EXPECT_TRUE(c.ChangesImage(*image)) << "a disabled colour fails to apply";
  for (int type : {2, 3, 6, 7, 8, 9}) {
    std::unique_ptr<sprite_effect> e(CreateEffect(type));
    EXPECT_TRUE(e->ChangesImage(*image)) << type;
  }
}

// A colour leaves the picture as it is exactly where it says so: every
// offset from -12 to 12 percent on each channel, over pixels that any step
// changes, against what Apply does.
TEST(EffectChangesImage, ColourSaysSoExactlyWhereApplyChangesNoPixel) {
  for (int channel = 0; channel < 3; ++channel)
    for (int32_t v = -3072; v <= 3072; ++v) {
      colour_effect c;
      (channel == 0 ? c.Red : channel == 1 ? c.Green : c.Blue) = v;
      auto image = SolidSprite(2, 1, Rgb565(10, 40, 7));
      const std::vector<uint16_t> before = Words(*image);
      ASSERT_EQ(c.Apply(*image), RES_Ok);
      ASSERT_EQ(c.ChangesImage(*image), Words(*image) != before) << "channel " << channel << " offset " << v;
    }
}

// ---------------------------------------------------------------- records

namespace {

// One effect of every type with parameters unlike the defaults.
std::vector<std::unique_ptr<sprite_effect>> SampleEffects() {
  std::vector<std::unique_ptr<sprite_effect>> out;
  auto b = std::make_unique<brightness_effect>();
  b->Value = -700;
  auto a = std::make_unique<alpha_effect>();
  a->Value = 12800;
  auto s = std::make_unique<submerge_effect>();
  s->Level = 7, s->Height = 40, s->Offset = 1;
  auto sc = std::make_unique<scale_effect>();
  sc->ScaleX = 128, sc->ScaleY = 300;
  auto c = std::make_unique<colour_effect>();
  c->Red = 12800, c->Green = -12800, c->Blue = 1, c->Enabled = 0;
  auto sh = std::make_unique<shadow_effect>();
  sh->ScaleX = 200, sh->ScaleY = 100, sh->Shear = -64, sh->Transparency = 40;
  auto t = std::make_unique<texture_effect>();
  t->Param = 9, t->Frame = 25600, t->OffsetX = -5, t->OffsetY = 17;
  auto w = std::make_unique<warp_effect>();
  w->Height0 = 1.5f, w->Height1 = -2.25f, w->Height2 = 3, w->Height3 = 0.125f;
  w->Reserved = 42, w->Shade0 = 1, w->Shade1 = 2, w->Shade2 = 3, w->Shade3 = 4;
  w->CellWidth = 64, w->CellHeight = 32, w->OriginX = 5, w->OriginY = 6;
  auto ch = std::make_unique<checker_effect>();
  ch->Value = 256;
  out.push_back(std::move(b));
  out.push_back(std::move(a));
  out.push_back(std::move(s));
  out.push_back(std::move(sc));
  out.push_back(std::move(c));
  out.push_back(std::move(sh));
  out.push_back(std::move(t));
  out.push_back(std::move(w));
  out.push_back(std::move(ch));
  return out;
}

int ReadFrom(sprite_effect &e, const std::vector<uint8_t> &bytes) {
  file_stream *f = StreamOf(bytes);
  int r = e.Read(*f);
  FileClose(f);
  return r;
}

// Builds a record by hand, for layouts that the current Write does not produce.
std::vector<uint8_t> Words32(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    Put32(out, w);
  return out;
}

} // namespace

TEST(EffectRecords, EveryTypeRoundTripsAndRefusesShortOrUnknownRecords) {
  // Indexed by type - 1. Each record opens with a four-byte version: 8 is one value, 12 two, 20
  // four and 56 the warp's thirteen. The 13 is two values and a single byte.
  const std::size_t sizes[] = {8, 8, 13, 12, 20, 20, 20, 56, 8};
  for (auto &e : SampleEffects()) {
    const int type = e->GetType();
    auto bytes = BytesWritten([&](file_stream *f) { EXPECT_EQ(e->Write(*f), RES_Ok); });
    EXPECT_EQ(bytes.size(), sizes[type - 1]) << type;

    std::unique_ptr<sprite_effect> back(CreateEffect(type));
    ASSERT_EQ(ReadFrom(*back, bytes), RES_Ok) << type;
    EXPECT_TRUE(back->Equals(*e)) << type;
    // The bytes are compared too, because Equals leaves out the submerge offset.
    EXPECT_EQ(BytesWritten([&](file_stream *f) { back->Write(*f); }), bytes) << type;

    for (std::size_t n = 0; n < bytes.size(); ++n) {
      // One effect takes the cut record; the other keeps the defaults to compare with.
      std::unique_ptr<sprite_effect> fresh(CreateEffect(type)), untouched(CreateEffect(type));
      EXPECT_EQ(ReadFrom(*fresh, {bytes.begin(), bytes.begin() + static_cast<long>(n)}), RES_Fail)
          << type << " " << n;
      EXPECT_TRUE(fresh->Equals(*untouched)) << "a failed read changes nothing: " << type;
    }
    for (uint32_t version : {0u, 3u, 0xFFFFFFFFu}) {
      auto other = bytes;
      // The upper three bytes all get the same value, which is right for these versions: 0 for the
      // small ones and 255 for the last.
      other[0] = uint8_t(version), other[1] = other[2] = other[3] = uint8_t(version >> 8);
      std::unique_ptr<sprite_effect> fresh(CreateEffect(type));
      EXPECT_EQ(ReadFrom(*fresh, other), RES_Fail) << type << " version " << version;
    }
  }
  submerge_effect s;
  s.Offset = 1;
  auto bytes = BytesWritten([&](file_stream *f) { s.Write(*f); });
  // Offset takes no part in Equals, so its place in the record is checked directly.
  EXPECT_EQ(bytes.back(), 1) << "the offset byte closes the record";
}

TEST(EffectRecords, OlderVersions) {
  submerge_effect s;
  // A value set beforehand shows that reading the older record resets the field and does not
  // merely leave it alone.
  s.Offset = 5;
  ASSERT_EQ(ReadFrom(s, Words32({1, 4, 30})), RES_Ok);
  EXPECT_EQ(s.Level, 4);
  EXPECT_EQ(s.Height, 30);
  EXPECT_EQ(s.Offset, 0) << "version 1 has no offset byte";

  texture_effect t;
  t.OffsetY = 99;
  // Version, Param, Frame, a word that is passed over, and OffsetX. OffsetY is not in the record
  // and goes from 99 back to 0.
  ASSERT_EQ(ReadFrom(t, Words32({1, 11, 22, 0xDEAD, 33})), RES_Ok);
  EXPECT_EQ(t.Param, 11);
  EXPECT_EQ(t.Frame, 22);
  EXPECT_EQ(t.OffsetX, 33) << "the third word is skipped";
  EXPECT_EQ(t.OffsetY, 0);
}

// ---------------------------------------------------------------- brightness and colour

TEST(BrightnessEffect, ChannelStepsAndClamps) {
  // The value counts 256 per percent, and 100 percent is 30 steps: 5120 is 20 percent, so 6 steps.
  // In 5-6-5 green has twice the range and moves two units per step, 12 here; in 5-5-5 all
  // channels move alike. 255 is still 0 percent.
  struct row {
    bool is555;
    int32_t value;
    uint16_t in, out;
  } rows[] = {
      {false, 5120, Rgb565(10, 20, 3), Rgb565(16, 32, 9)},   // 20 %: red and blue + 6, green + 12
      {false, 5120, Rgb565(28, 60, 30), Rgb565(31, 63, 31)}, // clamped at the top
      {false, -5120, Rgb565(3, 5, 10), Rgb565(0, 0, 4)},     // -6 and -12, clamped at 0
      {false, 255, Rgb565(10, 20, 3), Rgb565(10, 20, 3)},    // below 1 %: nothing
      {false, 25600, 0, Rgb565(30, 60, 30)},                 // 100 %: 30 steps
      {false, std::numeric_limits<int32_t>::max(), Rgb565(1, 1, 1), Rgb565(31, 63, 31)},
      {true, 5120, Rgb555(10, 20, 3), Rgb555(16, 26, 9)}, // 5-5-5: every channel + 6
      {true, 5120, Rgb555(30, 30, 30), Rgb555(31, 31, 31)},
  };
  for (const row &r : rows) {
    // The format has to be in place before Apply, which splits the same words differently in each.
    scoped_display_format format(r.is555 ? display_format::Rgb555() : display_format::Rgb565());
    auto image = SolidSprite(3, 2, r.in);
    brightness_effect e;
    e.Value = r.value;
    ASSERT_EQ(e.Apply(*image), RES_Ok);
    for (uint16_t w : Words(*image))
      EXPECT_EQ(w, r.out) << r.value << " " << r.in;
  }
}

TEST(BrightnessEffect, KeyPixelsOfRawPicturesAreBrightenedRunLengthHolesStay) {
  brightness_effect e;
  e.Value = 5120;
  // Raw pixels are brightened without a look at the key: 0 becomes (6, 12, 6), which no longer
  // matches it, so the hole would be drawn.
  auto keyed = Keyed(2, 1, [](int x, int) { return x ? Rgb565(1, 1, 1) : 0; });
  ASSERT_EQ(e.Apply(*keyed), RES_Ok);
  EXPECT_EQ(WordAt(*keyed, 0, 0), Rgb565(6, 12, 6)) << "the key colour is lost";

  auto rle = MakeSprite(3, 1, SPR_FormatRle, [](int x, int) { return x == 1 ? 0 : Rgb565(1, 1, 1); });
  ASSERT_EQ(e.Apply(*rle), RES_Ok);
  EXPECT_EQ(rle->Format(), SPR_FormatRle);
  // A run-length hole is a count and has no colour to change, so the background still shows in the
  // middle.
  EXPECT_EQ(Drawn(*rle, 3, 1), (std::vector<uint16_t>{Rgb565(7, 13, 7), 0x1234, Rgb565(7, 13, 7)}));

  // The two alpha values differ so that a swapped or overwritten one would be noticed.
  auto alpha = MakeSprite(
      2, 1, SPR_FormatAlpha, [](int, int) { return Rgb565(1, 1, 1); },
      [](int x, int) { return uint8_t(x ? 9 : 200); });
  ASSERT_EQ(e.Apply(*alpha), RES_Ok);
  EXPECT_EQ(WordAt(*alpha, 1, 0), Rgb565(7, 13, 7));
  EXPECT_EQ(AlphaAt(*alpha, 0, 0), 200);
  EXPECT_EQ(AlphaAt(*alpha, 1, 0), 9);
}

TEST(ColourEffect, SeparateChannelsAndDisabledFails) {
  colour_effect e;
  // 12800 is 50 percent, so 15 steps: red goes from 10 to 25 and green from 40 down to 10.
  e.Red = 12800, e.Green = -12800, e.Blue = 0; // +15, -30 (two green units per step), 0
  auto image = SolidSprite(2, 2, Rgb565(10, 40, 7));
  ASSERT_EQ(e.Apply(*image), RES_Ok);
  EXPECT_EQ(WordAt(*image, 1, 1), Rgb565(25, 10, 7));

  e.Enabled = 0;
  auto untouched = SolidSprite(2, 2, Rgb565(10, 40, 7));
  EXPECT_EQ(e.Apply(*untouched), RES_Unsupported);
  // The refusal comes before any pixel is touched.
  EXPECT_EQ(WordAt(*untouched, 0, 0), Rgb565(10, 40, 7));
  e.Enabled = 2;
  EXPECT_EQ(e.Apply(*untouched), RES_Unsupported) << "only 1 is on";
}

// ---------------------------------------------------------------- alpha

TEST(AlphaEffect, LowersAlphaAboveTheThreshold) {
  auto image = MakeSprite(
      3, 1, SPR_FormatAlpha, [](int, int) { return Rgb565(3, 3, 3); },
      [](int x, int) {
        return uint8_t(x == 0 ? 200 : x == 1 ? 100 : 150);
      });
  image->KeyR = 150; // the threshold
  alpha_effect e;
  // 12800 of 25600 takes away half of 255, cut to 127, so 200 becomes 73.
  e.Value = 12800; // a = 127
  ASSERT_EQ(e.Apply(*image), RES_Ok);
  EXPECT_EQ(AlphaAt(*image, 0, 0), 73);
  EXPECT_EQ(AlphaAt(*image, 1, 0), 100) << "below the threshold";
  EXPECT_EQ(AlphaAt(*image, 2, 0), 150) << "at the threshold";
  // With the threshold at 0 the pixel of 100 now counts too, and 100 - 127 stops at 0 and does not
  // wrap round.
  image->KeyR = 0;
  ASSERT_EQ(e.Apply(*image), RES_Ok);
  EXPECT_EQ(AlphaAt(*image, 1, 0), 0) << "lowered to 0 at most";
}

TEST(AlphaEffect, PicturesWithoutAlphaGetIt) {
  alpha_effect e;
  // Three quarters of 255 remain: 191.25, cut to 191.
  e.Value = 6400; // o = 191
  auto keyed = Keyed(2, 2, [](int x, int y) { return x == y ? 0 : Rgb565(4, 4, 4); });
  keyed->KeyR = 0;
  ASSERT_EQ(e.Apply(*keyed), RES_Ok);
  EXPECT_EQ(keyed->Flags, SPR_FormatAlpha);
  // The key's red value acts as the threshold in the alpha format, so it must be 0 for the new
  // alpha values to count as intended.
  EXPECT_EQ(keyed->KeyR, 0);
  // The former key pixel becomes fully transparent, while the others share one alpha value.
  EXPECT_EQ(AlphaAt(*keyed, 0, 0), 0);
  EXPECT_EQ(AlphaAt(*keyed, 1, 0), 191);
  EXPECT_EQ(WordAt(*keyed, 1, 0), Rgb565(4, 4, 4));

  auto rle = MakeSprite(3, 2, SPR_FormatRle, [](int x, int y) { return x == y ? 0 : Rgb565(4, 4, 4); });
  ASSERT_EQ(e.Apply(*rle), RES_Ok);
  EXPECT_EQ(rle->Format(), SPR_FormatRleAlpha);
  // AlphaAt and WordAt find pixels by position in three-byte raw data, so the runs have to be
  // unpacked first.
  ASSERT_EQ(rle->Convert(SPR_FormatAlpha), RES_Ok);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(AlphaAt(*rle, x, y), x == y ? 0 : 191) << x << "," << y;
      if (x != y) {
        EXPECT_EQ(WordAt(*rle, x, y), Rgb565(4, 4, 4));
      }
    }
}

// ---------------------------------------------------------------- submerge

TEST(SubmergeEffect, WaterLineAndCut) {
  // The first six levels deepen the ragged edge, and each level beyond takes a whole row: level 10
  // keeps 40 - 4 = 36 rows. Level 3 is three short of the full edge, so 3 is taken from each table
  // entry. Level 50 would remove 44 of 40 rows, and one is kept.
  struct row {
    int32_t level, height;
    int rows;  // kept
    int depth; // subtracted from the edge table
  } rows[] = {
      {3, 40, 40, 3},   // only the ragged edge
      {10, 40, 36, 0},  // four rows lost and the full edge
      {3, 100, 40, 3},  // more rows than the picture has: all of them
      {50, 40, 1, 0},   // at least one row
      {-4, 40, 40, 10}, // no edge
  };
  for (const row &r : rows) {
    // Twenty columns are more than the 16 entries of the edge table, so its repeat is tested too.
    auto image = Keyed(20, 40, [](int, int) { return Rgb565(1, 2, 3); });
    submerge_effect e;
    e.Level = r.level, e.Height = r.height;
    ASSERT_EQ(e.Apply(*image), RES_Ok);
    ASSERT_EQ(image->Height, r.rows) << r.level;
    ASSERT_EQ(image->Width, 20);
    for (int c = 0; c < 20; ++c) {
      // The lower bound stands for columns without an edge; the upper one keeps the cut inside a
      // picture of a single row.
      int k = std::clamp(submerge_effect::SUBMERGE_Edge[c % 16] - r.depth, 0, r.rows);
      for (int y = 0; y < r.rows; ++y)
        EXPECT_EQ(WordAt(*image, c, y), y >= r.rows - k ? 0 : Rgb565(1, 2, 3))
            << r.level << " " << c << "," << y;
    }
  }
}

TEST(SubmergeEffect, RunLengthAndAlphaPicturesAndTheOffset) {
  submerge_effect e;
  // Level 6 is the full edge with no row lost, so all 8 rows remain.
  e.Level = 6, e.Height = 8;
  auto rle = MakeSprite(2, 8, SPR_FormatRle, [](int, int) { return Rgb565(1, 1, 1); });
  ASSERT_EQ(e.Apply(*rle), RES_Ok);
  // The cut is made in raw pixels, so a run-length picture comes back in the keyed format.
  EXPECT_EQ(rle->Format(), SPR_FormatKeyed);
  EXPECT_EQ(rle->Height, 8);
  EXPECT_EQ(WordAt(*rle, 0, 1), Rgb565(1, 1, 1));
  EXPECT_EQ(WordAt(*rle, 0, 2), 0) << "column 0 loses 6 pixels";

  auto alpha = MakeSprite(2, 8, SPR_FormatAlpha, [](int, int) { return Rgb565(1, 1, 1); });
  alpha->KeyR = 7;
  ASSERT_EQ(e.Apply(*alpha), RES_Ok);
  // A cut pixel gets the alpha value of the threshold itself, 7, where the keyed format uses the
  // key colour.
  EXPECT_EQ(AlphaAt(*alpha, 1, 7), 7) << "the threshold as alpha";
  EXPECT_EQ(AlphaAt(*alpha, 1, 3), 255);

  int x = 1, y = 2, w = 3, h = 4;
  e.AdjustRect(&x, &y, &w, &h);
  // With Offset at 0 the rectangle stays where it is, whatever the level.
  EXPECT_EQ(y, 2);
  e.Offset = 1;
  e.AdjustRect(&x, &y, &w, &h);
  // With Offset on, the rectangle moves down by the level: 2 + 6 = 8.
  EXPECT_EQ(y, 8);
  // The sum 1 + 3 + 4 shows that the other three values are unchanged.
  EXPECT_EQ(x + w + h, 8);

  submerge_effect none;
  auto untouched = MakeSprite(2, 2, SPR_FormatRle, [](int, int) { return Rgb565(1, 1, 1); });
  ASSERT_EQ(none.Apply(*untouched), RES_Ok);
  // The format is the proof: had the effect run, the picture would have been unpacked to raw
  // pixels.
  EXPECT_TRUE(untouched->IsRle()) << "level 0 does nothing";
}

// ---------------------------------------------------------------- scale

TEST(ScaleEffect, NearestNeighbourSizes) {
  // Each pixel has a colour of its own, and none is the key 0, so the words name the source pixels
  // that were picked.
  auto colour = [](int x, int y) { return static_cast<uint16_t>(1 + x + 10 * y); };
  struct row {
    // 256 is full size and fractions are cut: 5 x 128 / 256 = 2 columns, taken from source columns
    // 0 and 2. For rows, 3 x 86 / 256 is just above 1 and gives one row.
    int32_t sx, sy;
    int w, h;
    std::vector<uint16_t> words; // empty: not checked
  } rows[] = {
      {128, 128, 2, 1, {1, 3}},         // 5 x 3 halved, truncated
      {256, 256, 5, 3, {}},             // unchanged
      {512, 256, 10, 3, {}},            //
      {256, 86, 5, 1, {1, 2, 3, 4, 5}}, //
      {0, 256, 0, 0, {}},               // no picture left
      {-256, 256, 0, 0, {}},            //
      {256, 50, 0, 0, {}},              // 3 x 50 / 256 = 0 rows
  };
  for (const row &r : rows) {
    auto image = MakeSprite(5, 3, SPR_FormatRle, colour);
    scale_effect e;
    e.ScaleX = r.sx, e.ScaleY = r.sy;
    ASSERT_EQ(e.Apply(*image), RES_Ok) << r.sx << " " << r.sy;
    EXPECT_EQ(image->Width, r.w) << r.sx;
    EXPECT_EQ(image->Height, r.h) << r.sy;
    if (!r.words.empty()) {
      EXPECT_EQ(Words(*image), r.words);
    }
    if (r.sx == 512) {
      // At double width each source column appears twice, so column x comes from x / 2.
      for (int x = 0; x < 10; ++x)
        EXPECT_EQ(WordAt(*image, x, 2), colour(x / 2, 2));
    }
    int x = 0, y = 0, w = 5, h = 3;
    // The rectangle must shrink or grow to the same numbers as the picture, or it would not fit
    // what is drawn.
    e.AdjustRect(&x, &y, &w, &h);
    EXPECT_EQ(w, r.w);
    EXPECT_EQ(h, r.h);
    if (r.w == 0) {
      // A picture without pixels must still be drawable and leave the background as it was.
      EXPECT_EQ(Drawn(*image, 2, 2), std::vector<uint16_t>(4, 0x1234));
    }
  }
}

// ---------------------------------------------------------------- shadow

TEST(ShadowEffect, UprightSilhouette) {
  // A single hole away from the border shows whether the shadow follows the shape or fills the
  // whole square.
  auto image = Keyed(4, 4, [](int x, int y) { return x == 2 && y == 2 ? 0 : Rgb565(9, 9, 9); });
  shadow_effect e;
  e.Transparency = 50; // alpha 127
  ASSERT_EQ(e.Apply(*image), RES_Ok);
  ASSERT_EQ(image->Width, 4);
  ASSERT_EQ(image->Height, 4);
  EXPECT_EQ(image->Flags, SPR_FormatAlpha);
  EXPECT_EQ(image->KeyR, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // The shadow is black everywhere; just the alpha value separates shadow from nothing.
      EXPECT_EQ(WordAt(*image, x, y), 0);
      // Row 0 and column 0 stay clear at full size, and so does the hole.
      bool shadow = x > 0 && y > 0 && !(x == 2 && y == 2);
      EXPECT_EQ(AlphaAt(*image, x, y), shadow ? 127 : 0) << x << "," << y;
    }
}

TEST(ShadowEffect, LeanWidthAndAlphaSources) {
  auto image = Keyed(4, 4, [](int, int) { return Rgb565(9, 9, 9); });
  shadow_effect e;
  // The lean adds the full height to the width: 4 + 4 = 8 columns.
  e.Shear = 256; // one pixel per pixel of height
  ASSERT_EQ(e.Apply(*image), RES_Ok);
  ASSERT_EQ(image->Width, 8);
  ASSERT_EQ(image->Height, 4);
  // Source column = c + 4 - r.
  EXPECT_EQ(AlphaAt(*image, 0, 3), 255);
  EXPECT_EQ(AlphaAt(*image, 2, 3), 255);
  // Row 3 reads source column c + 1, so column 3 asks for 4, past the right edge of the source.
  EXPECT_EQ(AlphaAt(*image, 3, 3), 0);
  // Row 1 reads c + 3: column 0 still meets the last source column, and column 1 is already
  // outside.
  EXPECT_EQ(AlphaAt(*image, 0, 1), 255);
  EXPECT_EQ(AlphaAt(*image, 1, 1), 0);

  auto alpha = MakeSprite(
      3, 3, SPR_FormatAlpha, [](int, int) { return Rgb565(1, 1, 1); },
      [](int x, int) { return uint8_t(x == 1 ? 10 : 90); });
  // The threshold splits the alpha values 10 and 90. Above it a pixel casts the full shadow, 255
  // at transparency 0, whatever its own alpha was.
  alpha->KeyR = 50;
  shadow_effect plain;
  plain.Transparency = 0;
  ASSERT_EQ(plain.Apply(*alpha), RES_Ok);
  EXPECT_EQ(AlphaAt(*alpha, 1, 1), 0) << "below the threshold";
  EXPECT_EQ(AlphaAt(*alpha, 2, 1), 255);
}

TEST(ShadowEffect, ScalesOfZeroOrBelowGiveAnEmptyPicture) {
  // The last pair is a scale far too large, which is answered with an empty picture just as zero
  // and negative scales are.
  for (auto [sx, sy] : {std::pair{0, 256}, {256, 0}, {-5, 256}, {256, -1}, {70000, 256}}) {
    auto image = Keyed(4, 4, [](int, int) { return Rgb565(9, 9, 9); });
    shadow_effect e;
    e.ScaleX = sx, e.ScaleY = sy;
    ASSERT_EQ(e.Apply(*image), RES_Ok) << sx << " " << sy;
    EXPECT_EQ(image->PixelCount(), 0u) << sx << " " << sy;
    EXPECT_EQ(Drawn(*image, 2, 2), std::vector<uint16_t>(4, 0x1234));
  }
  shadow_effect e;
  // One zero scale empties both sides of the rectangle, not merely the width.
  e.ScaleX = 0;
  int x = 0, y = 0, w = 10, h = 10;
  e.AdjustRect(&x, &y, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // A lean to the left widens the rectangle as much as one to the right, so the shear counts
  // without its sign. The height is 10 x 128 / 256 = 5.
  e.ScaleX = 512, e.ScaleY = 128, e.Shear = -128;
  w = h = 10;
  e.AdjustRect(&x, &y, &w, &h);
  EXPECT_EQ(w, 25); // 0.5 x 10 + 2 x 10
  EXPECT_EQ(h, 5);
}

// ---------------------------------------------------------------- checker

TEST(CheckerEffect, EveryOtherPixelAlternatingByRow) {
  auto image = Keyed(5, 2, [](int, int) { return Rgb565(2, 2, 2); });
  checker_effect e;
  e.Value = 256;
  ASSERT_EQ(e.Apply(*image), RES_Ok);
  const uint16_t c = Rgb565(2, 2, 2);
  // Pixels with an even x + y are cleared: columns 0, 2 and 4 in the first row, 1 and 3 in the
  // second.
  EXPECT_EQ(Words(*image), (std::vector<uint16_t>{0, c, 0, c, c, c, 0, c, 0, c}));

  auto alpha = MakeSprite(2, 2, SPR_FormatAlpha, [c](int, int) { return c; });
  ASSERT_EQ(e.Apply(*alpha), RES_Ok);
  // In the alpha format a pixel is cleared through its alpha value, with the same pattern.
  EXPECT_EQ(AlphaAt(*alpha, 0, 0), 0);
  EXPECT_EQ(AlphaAt(*alpha, 1, 0), 255);
  EXPECT_EQ(AlphaAt(*alpha, 1, 1), 0);

  checker_effect off;
  // The effect switches on at 256; one below leaves the picture alone.
  off.Value = 255;
  auto untouched = Keyed(2, 1, [c](int, int) { return c; });
  ASSERT_EQ(off.Apply(*untouched), RES_Ok);
  EXPECT_EQ(Words(*untouched), (std::vector<uint16_t>{c, c}));
}

// ---------------------------------------------------------------- texture

namespace {

// Stands in for the level that supplies textures. It hands out a pointer to its own array, so it
// must outlive its installation.
struct fake_textures : texture_source {
  sprite_array Frames;
  bool None = false;
  const sprite_array *PickTexture() override { return None ? nullptr : &Frames; }
};

// The colour word that marks pixels to be textured, made for the current display format so that it
// equals what Apply looks for.
uint16_t Placeholder() {
  return DisplayFormat().Color(texture_effect::TEXTURE_PlaceholderR, texture_effect::TEXTURE_PlaceholderG,
                               texture_effect::TEXTURE_PlaceholderB);
}

} // namespace

TEST(TextureEffect, WithoutALevelNothingIsTextured) {
  auto image = MakeSprite(2, 1, SPR_FormatRle, [](int, int) { return Placeholder(); });
  auto before = Drawn(*image, 2, 1);
  uint32_t version = image->Version;
  texture_effect e;
  EXPECT_EQ(e.Apply(*image), RES_Ok);
  EXPECT_EQ(Drawn(*image, 2, 1), before);
  // Apply raises the stamp although not one pixel differs.
  EXPECT_NE(image->Version, version);
}

TEST(TextureEffect, FillsPlaceholdersRowByRowFromTheOffset) {
  fake_textures textures;
  for (int frame = 0; frame < 2; ++frame) {
    auto t = MakeSprite(3, 2, SPR_FormatKeyed, [frame](int x, int y) {
      return static_cast<uint16_t>(100 + x + 10 * y + 1000 * frame);
    });
    textures.Frames.Sprites.PushBack(*t);
  }
  const uint16_t P = Placeholder(), X = Rgb565(1, 1, 1);
  const uint16_t picture[2][4] = {{P, P, X, P}, {0, P, P, P}};
  auto image = MakeSprite(4, 2, SPR_FormatRle, [&](int x, int y) { return picture[y][x]; });
  texture_effect e;
  e.OffsetX = 1, e.OffsetY = -1; // (1, 1) in the texture
  e.Frame = 25600;               // the last frame
  ASSERT_EQ(e.ApplyWith(*image, &textures), RES_Ok);
  EXPECT_EQ(Drawn(*image, 4, 2), (std::vector<uint16_t>{1111, 1112, X, 1111, 0x1234, 1102, 1100, 1101}));

  e.Frame = 0;
  auto first = MakeSprite(1, 1, SPR_FormatRle, [&](int, int) { return P; });
  ASSERT_EQ(e.ApplyWith(*first, &textures), RES_Ok);
  EXPECT_EQ(Drawn(*first, 1, 1)[0], 111);
}

TEST(TextureEffect, TargetAndFrameMustQualify) {
  fake_textures textures;
  auto t = MakeSprite(2, 2, SPR_FormatKeyed, [](int, int) { return 7; });
  textures.Frames.Sprites.PushBack(*t);
  texture_effect e;
  auto plain = Keyed(2, 2, [](int, int) { return Placeholder(); });
  EXPECT_EQ(e.ApplyWith(*plain, &textures), RES_Unsupported) << "the target must be run-length";

  textures.Frames.Sprites[0].Convert(SPR_FormatRle);
  auto rle = MakeSprite(2, 2, SPR_FormatRle, [](int, int) { return Placeholder(); });
  EXPECT_EQ(e.ApplyWith(*rle, &textures), RES_Unsupported) << "the texture must be raw";

  textures.None = true;
  EXPECT_EQ(e.ApplyWith(*rle, &textures), RES_Ok);
}

// The effect cache applies its chains with the textures it was made with;
// applied on its own, or by a cache without textures, the effect textures
// nothing.
TEST(TextureEffect, TheCacheHandsItItsTextures) {
  fake_textures textures;
  auto t = MakeSprite(1, 1, SPR_FormatKeyed, [](int, int) { return 77; });
  textures.Frames.Sprites.PushBack(*t);
  effect_list effects;
  effects.PushBack(texture_effect{});
  for (texture_source *source :
       {static_cast<texture_source *>(&textures), static_cast<texture_source *>(nullptr)}) {
    effect_cache cache(4, 1 << 20, source);
    auto image = MakeSprite(1, 1, SPR_FormatRle, [](int, int) { return Placeholder(); });
    sprite *shown = nullptr;
    ASSERT_EQ(cache.Get(image.get(), &effects, &shown), RES_Ok);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Drawn(*shown, 1, 1)[0], source ? 77 : Placeholder());
  }
  auto alone = MakeSprite(1, 1, SPR_FormatRle, [](int, int) { return Placeholder(); });
  texture_effect e;
  ASSERT_EQ(e.Apply(*alone), RES_Ok);
  EXPECT_EQ(Drawn(*alone, 1, 1)[0], Placeholder());
}

// ---------------------------------------------------------------- warp

namespace {

// A cell with level corners and no shading, which leaves the pixels as they are. The tests change
// one thing at a time from here; both cell sizes must be above 0 for a picture to come out.
warp_effect FlatWarp() {
  warp_effect w;
  w.CellWidth = 32, w.CellHeight = 16;
  return w;
}

} // namespace

TEST(WarpEffect, FlatCellKeepsThePicture) {
  // The hole at (1, 1) must come through as word 0 when the runs are unpacked.
  auto colour = [](int x, int y) { return static_cast<uint16_t>(x == 1 && y == 1 ? 0 : 1 + x + 8 * y); };
  auto image = MakeSprite(4, 5, SPR_FormatRle, colour);
  warp_effect w = FlatWarp();
  ASSERT_EQ(w.Apply(*image), RES_Ok);
  EXPECT_EQ(image->Format(), SPR_FormatKeyed);
  ASSERT_EQ(image->Height, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(WordAt(*image, x, y), colour(x, y)) << x << "," << y;
}

TEST(WarpEffect, OriginShiftsRowsAndTheLastIsStretched) {
  auto colour = [](int x, int y) { return static_cast<uint16_t>(1 + x + 8 * y); };
  auto image = Keyed(2, 5, colour);
  warp_effect w = FlatWarp();
  // Target row y shows source row y + 2. From row 2 on the source has run out, and its last row,
  // 4, is repeated.
  w.OriginY = 2;
  ASSERT_EQ(w.Apply(*image), RES_Ok);
  const int source[5] = {2, 3, 4, 4, 4};
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(WordAt(*image, 1, y), colour(1, source[y])) << y;

  // Rows before the first target row stay transparent.
  auto down = Keyed(1, 4, colour);
  warp_effect w2 = FlatWarp();
  // A negative origin moves the picture down by two rows. The height stays 4, so the last two
  // source rows are lost.
  w2.OriginY = -2;
  ASSERT_EQ(w2.Apply(*down), RES_Ok);
  EXPECT_EQ(Words(*down), (std::vector<uint16_t>{0, 0, colour(0, 0), colour(0, 1)}));
}

TEST(WarpEffect, UniformShadeDarkensAllButKeyPixels) {
  auto image = Keyed(3, 3, [](int x, int) { return x == 0 ? 0 : Rgb565(10, 20, 10); });
  warp_effect w = FlatWarp();
  // Equal shades at all four corners leave no gradient. Five steps down take 5 from red and blue
  // and 10 from green.
  w.Shade0 = w.Shade1 = w.Shade2 = w.Shade3 = 5; // a step of -5
  ASSERT_EQ(w.Apply(*image), RES_Ok);
  // Unlike brightness, the warp skips key pixels, so the hole stays a hole.
  EXPECT_EQ(WordAt(*image, 0, 1), 0);
  EXPECT_EQ(WordAt(*image, 1, 1), Rgb565(5, 10, 5));
}

TEST(WarpEffect, HeightCutAndDegenerateCells) {
  auto image = Keyed(2, 6, [](int, int) { return Rgb565(1, 1, 1); });
  warp_effect w = FlatWarp();
  // The corner height is cut to 2 whole rows, and 6 - 2 = 4 remain.
  w.Height2 = 2.7f;
  ASSERT_EQ(w.Apply(*image), RES_Ok);
  EXPECT_EQ(image->Height, 4);
  int x = 0, y = 0, width = 2, h = 6;
  w.AdjustRect(&x, &y, &width, &h);
  EXPECT_EQ(h, 4);

  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Each row breaks one condition: a cell side of zero or below, a height that is not a finite
  // number, or a cut that takes all 6 rows. All of them succeed with an empty picture instead of
  // dividing by zero or turning a bad number into a size.
  struct row {
    int32_t cw, ch;
    float h0, h2;
  } rows[] = {{0, 16, 0, 0},    {32, 0, 0, 0},    {-1, 16, 0, 0},
              {32, 16, nan, 0}, {32, 16, 0, inf}, {32, 16, 0, 6}};
  for (const row &r : rows) {
    auto pic = Keyed(2, 6, [](int, int) { return Rgb565(1, 1, 1); });
    warp_effect bad = FlatWarp();
    bad.CellWidth = r.cw, bad.CellHeight = r.ch, bad.Height0 = r.h0, bad.Height2 = r.h2;
    ASSERT_EQ(bad.Apply(*pic), RES_Ok) << r.cw << " " << r.ch;
    EXPECT_EQ(pic->PixelCount(), 0u) << r.cw << " " << r.ch << " " << r.h0 << " " << r.h2;
  }
}
