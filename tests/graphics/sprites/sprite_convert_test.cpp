/*
 * Pins down how a sprite's pixel block changes when it moves between plain, keyed, alpha and the
 * two run-length formats, and when its colour words are repacked between 5-6-5 and 5-5-5. Most
 * tests build a small sprite through the fixtures, call Convert or a repack method, then compare
 * the bytes, flags, key and Version stamp with hand-worked values. Run-length results are either
 * decoded by Stream into a list of words or compared byte for byte. Convert works in place unless
 * it is given a pointer for a copy, and both modes are covered. The expected 5-6-5 words rely on
 * that being the display layout unless a test scopes another one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/sprites/line_sprite.h"
#include "graphics/sprites/run_length.h"
#include "graphics/sprites/sprite.h"
#include "sprite_fixtures.h"

using namespace sprite_fixtures;

namespace {

// The stream as a list of run words and literal colour words, for reading
// expectations: literal runs are written as (0x8000 | n) followed by the n
// colours.
std::vector<uint32_t> Stream(const sprite &s) {
  // Alpha bytes never reach the list: each literal pixel advances by bpp, which is 3 in the alpha
  // form, but only its colour word is read. The walk covers DataCapacity, so it suits blocks sized
  // exactly to their stream.
  std::vector<uint32_t> out;
  int bpp = s.BytesPerPixel();
  size_t at = 0;
  while (at + 2 <= s.DataCapacity) {
    uint16_t w = Word(s.Data.get() + at);
    out.push_back(w);
    at += 2;
    // Bit 15 marks a literal run and the low 15 bits hold its length, so 0x8002 means two colours
    // follow. A word without the bit is a transparent run and has no data after it.
    if (w & 0x8000)
      for (int i = 0; i < (w & 0x7FFF); ++i, at += bpp)
        out.push_back(Word(s.Data.get() + at));
  }
  return out;
}

std::vector<uint8_t> Bytes(const sprite &s) {
  return {s.Data.get(), s.Data.get() + s.DataCapacity};
}

} // namespace

// Only the format part of Flags decides whether there is work to do. SPR_KeyFromPixel is set here
// to show that the extra flag neither forces a conversion nor raises Version.
TEST(Convert, SameFormatChangesNothing) {
  sprite s;
  MakeRandom(s, 5, 5, SPR_FormatKeyed, 1);
  s.Flags |= SPR_KeyFromPixel;
  uint32_t v = s.Version;
  std::vector<uint8_t> before = Bytes(s);
  EXPECT_EQ(s.Convert(SPR_FormatKeyed), RES_Ok);
  EXPECT_EQ(s.Version, v);
  EXPECT_EQ(Bytes(s), before);
}

// The numbers are format values: 0 plain, 2 keyed, 3 run-length, 10 alpha, 11 run-length with
// alpha. A refused pair must leave the block byte for byte as it was, so a caller can carry on
// with the old format.
TEST(Convert, PairsWithoutAConversionAnswerUnsupported) {
  struct row {
    uint8_t from, to;
  } rows[] = {{0, 3},  {0, 10}, {0, 11}, {3, 0},  {3, 10}, {3, 11},
              {10, 0}, {10, 2}, {11, 3}, {11, 2}, {2, 11}};
  for (const row &r : rows) {
    sprite s;
    MakeRandom(s, 4, 2, r.from, 5);
    std::vector<uint8_t> before = Bytes(s);
    EXPECT_EQ(s.Convert(r.to), RES_Unsupported) << int(r.from) << "->" << int(r.to);
    EXPECT_EQ(Bytes(s), before);
  }
}

// A run length has 15 bits, so one word covers at most 32767 pixels. A fully transparent row of
// 40000 therefore becomes 32767 + 7233, two words or 4 bytes.
TEST(RunLength, LongStretchesSplitAt32767) {
  std::vector<uint16_t> colors(40000, 0);
  sprite s;
  MakeRaw(s, 40000, 1, SPR_FormatKeyed, colors);
  ASSERT_EQ(s.Convert(SPR_FormatRle), RES_Ok);
  EXPECT_EQ(Stream(s), (std::vector<uint32_t>{32767, 7233}));
  EXPECT_EQ(s.DataCapacity, 4u); // exactly the stream
  EXPECT_EQ(s.GetDataSize(), 4u);
  EXPECT_EQ(s.Flags, SPR_FormatRle);
}

TEST(RunLength, EveryRowStartsItsOwnRuns) {
  // Rows:  A B .   (opaque start, hole at the end)
  //        . C D   (hole at the start, opaque end)
  //        E F G   (opaque throughout)
  std::vector<uint16_t> colors = {0xA, 0xB, 0, 0, 0xC, 0xD, 0xE, 0xF, 0x10};
  sprite s;
  MakeRaw(s, 3, 3, SPR_FormatKeyed, colors);
  ASSERT_EQ(s.Convert(SPR_FormatRle), RES_Ok);
  // The hole ending the first row and the hole starting the second are neighbours in memory, yet
  // they give two runs of 1 and not one run of 2. Runs that crossed a row end would break any
  // reader that handles the stream row by row.
  EXPECT_EQ(Stream(s),
            (std::vector<uint32_t>{0x8002, 0xA, 0xB, 1, 1, 0x8002, 0xC, 0xD, 0x8003, 0xE, 0xF, 0x10}));
  EXPECT_TRUE(IsValidRunLengthStream(s.Data.get(), s.DataCapacity, 3, 3, 2));
}

TEST(RunLength, RoundTripKeepsPixelsAndStream) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    sprite s;
    // Sizes vary with the seed, from 2 to 37 wide and 1 to 5 high; seed 1 gives 8 x 2.
    int w = 1 + int(seed * 7 % 37), h = 1 + int(seed % 5);
    MakeRandom(s, w, h, SPR_FormatKeyed, seed);
    std::vector<uint8_t> raw = Bytes(s);
    uint32_t v = s.Version;
    ASSERT_EQ(s.Convert(SPR_FormatRle), RES_Ok);
    EXPECT_NE(s.Version, v);
    ASSERT_TRUE(IsValidRunLengthStream(s.Data.get(), s.DataCapacity, w, h, 2));
    std::vector<uint8_t> stream = Bytes(s);
    ASSERT_EQ(s.Convert(SPR_FormatKeyed), RES_Ok);
    EXPECT_EQ(s.Flags, SPR_FormatKeyed);
    // An exact match is possible because the fixture writes holes as colour 0, the same as the
    // key, and forces bit 0 on in other colours, so no visible pixel can be mistaken for a hole.
    EXPECT_EQ(Bytes(s), raw) << seed; // the key pixels come back as key colour
    ASSERT_EQ(s.Convert(SPR_FormatRle), RES_Ok);
    EXPECT_EQ(Bytes(s), stream) << seed;
  }
}

// When an alpha sprite is encoded, a pixel stays visible if its alpha is at least KeyR. With
// threshold 32, alphas 0 and 31 form a transparent run of 2, while 32 and 255 stay as literals.
// Threshold 0 keeps all four pixels.
TEST(RunLength, AlphaThresholdIsKeyRed) {
  std::vector<uint16_t> colors = {1, 2, 3, 4};
  std::vector<uint8_t> alphas = {0, 31, 32, 255};
  struct row {
    uint8_t threshold;
    std::vector<uint32_t> want;
  } rows[] = {
      {0, {0x8004, 1, 2, 3, 4}},
      {32, {2, 0x8002, 3, 4}},
      {255, {3, 0x8001, 4}},
  };
  for (const row &r : rows) {
    sprite s;
    MakeRaw(s, 4, 1, SPR_FormatAlpha, colors, alphas);
    s.KeyR = r.threshold;
    ASSERT_EQ(s.Convert(SPR_FormatRle), RES_Ok);
    EXPECT_EQ(s.Flags, SPR_FormatRle);
    EXPECT_EQ(Stream(s), r.want) << int(r.threshold);
  }
}

TEST(RunLength, AlphaRunsKeepTheirAlphaAndComeBackAsHoles) {
  std::vector<uint16_t> colors = {0x1111, 0x2222, 0x3333, 0x4444};
  std::vector<uint8_t> alphas = {200, 0, 0, 17};
  sprite s;
  MakeRaw(s, 2, 2, SPR_FormatAlpha, colors, alphas);
  s.KeyR = 1;
  ASSERT_EQ(s.Convert(SPR_FormatRleAlpha), RES_Ok);
  EXPECT_EQ(s.Flags, SPR_FormatRleAlpha);
  // Words are stored low byte first, and each literal pixel is a colour word followed by its
  // alpha. Row 0 is a literal run of 1 (0x8001, 0x1111, 200) and a hole of 1; row 1 is a hole of 1
  // and a literal run of 1, giving 14 bytes.
  const uint8_t stream[] = {0x01, 0x80, 0x11, 0x11, 200, 0x01, 0x00, 0x01, 0x00, 0x01, 0x80, 0x44, 0x44, 17};
  ASSERT_EQ(s.DataCapacity, sizeof stream);
  EXPECT_EQ(std::memcmp(s.Data.get(), stream, sizeof stream), 0);

  ASSERT_EQ(s.Convert(SPR_FormatAlpha), RES_Ok);
  EXPECT_EQ(s.Flags, SPR_FormatAlpha);
  EXPECT_EQ(s.KeyR, 0);
  // Encoding dropped the colours 0x2222 and 0x3333, so the holes come back as three zero bytes
  // each.
  const uint8_t raw[] = {0x11, 0x11, 200, 0, 0, 0, 0, 0, 0, 0x44, 0x44, 17};
  EXPECT_EQ(std::memcmp(s.Data.get(), raw, sizeof raw), 0);
  // KeyR 0 now keeps every pixel.
  ASSERT_EQ(s.Convert(SPR_FormatRleAlpha), RES_Ok);
  // Alpha 0 passes a threshold of 0, so the former holes are now literal pixels of colour 0.
  EXPECT_EQ(Stream(s), (std::vector<uint32_t>{0x8002, 0x1111, 0, 0x8002, 0, 0x4444}));
}

TEST(Convert, KeyedToAlphaAddsAlphaBytes) {
  std::vector<uint16_t> colors = {0, 0x1234};
  sprite s;
  MakeRaw(s, 2, 1, SPR_FormatKeyed, colors);
  ASSERT_EQ(s.Convert(SPR_FormatAlpha), RES_Ok);
  EXPECT_EQ(s.Flags, SPR_FormatAlpha);
  // The key pixel gets alpha 0 and the other pixel 255, at three bytes per pixel.
  const uint8_t raw[] = {0, 0, 0, 0x34, 0x12, 255};
  EXPECT_EQ(std::memcmp(s.Data.get(), raw, sizeof raw), 0);
}

// Converting between these two formats changes flags only. In place, SPR_KeyFromPixel survives the
// step to keyed but is cleared on the way to plain; a converted copy does not receive it, while
// its source keeps it.
TEST(Convert, PlainAndKeyedShareThePixels) {
  sprite s;
  MakeRandom(s, 3, 3, SPR_FormatPlain, 4);
  s.Flags |= SPR_KeyFromPixel;
  std::vector<uint8_t> before = Bytes(s);
  ASSERT_EQ(s.Convert(SPR_FormatKeyed), RES_Ok);
  EXPECT_EQ(s.Flags, SPR_FormatKeyed | SPR_KeyFromPixel);
  EXPECT_EQ(Bytes(s), before);
  ASSERT_EQ(s.Convert(SPR_FormatPlain), RES_Ok);
  EXPECT_EQ(s.Flags, 0);

  std::unique_ptr<sprite> copy;
  s.Flags = SPR_FormatPlain | SPR_KeyFromPixel;
  ASSERT_EQ(s.Convert(SPR_FormatKeyed, &copy), RES_Ok);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Flags, SPR_FormatKeyed);
  EXPECT_EQ(Bytes(*copy), before);
  // The copy must own a separate block even though the pixels are equal.
  EXPECT_NE(copy->Data.get(), s.Data.get());
  EXPECT_EQ(s.Flags, SPR_FormatPlain | SPR_KeyFromPixel);
}

TEST(Convert, CopyModeLeavesTheSourceAlone) {
  sprite s;
  MakeRandom(s, 6, 2, SPR_FormatKeyed, 8);
  s.SetFileName("units\\a.bmp");
  s.SrcX = 3;
  s.SrcY = 4;
  s.FrameIndex = 9;
  std::vector<uint8_t> before = Bytes(s);
  uint32_t v = s.Version;
  std::unique_ptr<sprite> out;
  ASSERT_EQ(s.Convert(SPR_FormatRle, &out), RES_Ok);
  EXPECT_EQ(Bytes(s), before);
  EXPECT_EQ(s.Version, v);
  EXPECT_EQ(out->Flags, SPR_FormatRle);
  EXPECT_STREQ(out->FileName, "units\\a.bmp");
  EXPECT_EQ(out->SrcX, 3);
  EXPECT_EQ(out->SrcY, 4);
  // Name, source position and key travel to the copy, but the frame index starts again at 0 and
  // the copy gets its own Version stamp.
  EXPECT_EQ(out->FrameIndex, 0);
  EXPECT_EQ(out->PackedKey(), s.PackedKey());
  EXPECT_NE(out->Version, v);
  EXPECT_TRUE(IsValidRunLengthStream(out->Data.get(), out->DataCapacity, 6, 2, 2));
}

// With no pixel block, converting to format 3 answers RES_Ok without doing anything, while the
// other listed pairs answer RES_Fail. Either way the format stays as it was, so RES_Ok alone does
// not prove that the sprite is now run-length.
TEST(Convert, WithoutPixels) {
  struct row {
    uint8_t from, to;
    int want;
  } rows[] = {{2, 3, RES_Ok},   {10, 3, RES_Ok},    {2, 10, RES_Fail},
              {3, 2, RES_Fail}, {10, 11, RES_Fail}, {11, 10, RES_Fail}};
  for (const row &r : rows) {
    sprite s;
    s.Init("", 4, 4, 0, 0, r.from, 0, false);
    EXPECT_EQ(s.Convert(r.to), r.want) << int(r.from) << "->" << int(r.to);
    EXPECT_EQ(s.Data.get(), nullptr);
    EXPECT_EQ(s.Format(), r.from);
  }
}

TEST(Repack, ColourWordsMoveAndRunWordsStay) {
  struct row {
    uint16_t in, to555, to565;
  } rows[] = {
      {0xFFFF, 0x7FFF, 0xFFDF},                           // to565 drops bit 15: 0x7FE0 << 1 | 0x1F
      {0xF800, 0x7C00, 0xF000},                           // to555 leaves the unused bit clear
      {0x07E0, 0x03E0, 0x0FC0}, {0x0020, 0x0000, 0x0040}, // green's lowest bit drops out of 5-5-5
      {0x001F, 0x001F, 0x001F}, {0x8000, 0x4000, 0x0000},
  };
  for (const row &r : rows) {
    sprite s;
    MakeRaw(s, 1, 1, SPR_FormatPlain, {r.in});
    uint32_t v = s.Version;
    EXPECT_EQ(s.To555(), RES_Ok);
    EXPECT_EQ(Word(s.Data.get()), r.to555) << std::hex << r.in;
    // To555 overwrote the word in place, so the input is put back before the other direction is
    // tried. Neither call raises Version.
    PutWord(s.Data.get(), r.in);
    EXPECT_EQ(s.To565(), RES_Ok);
    EXPECT_EQ(Word(s.Data.get()), r.to565) << std::hex << r.in;
    EXPECT_EQ(s.Version, v);
  }

  // Run-length: a transparent run of 0x7FFF would change if treated as a
  // colour; only literal words move, alpha bytes stay.
  std::vector<uint16_t> colors(32767 + 2, 0);
  colors[32767] = 0xF800;
  colors[32768] = 0x07E0;
  std::vector<uint8_t> alphas(colors.size(), 0);
  alphas[32767] = 0xAA;
  alphas[32768] = 0xBB;
  sprite s;
  MakeRaw(s, int(colors.size()), 1, SPR_FormatAlpha, colors, alphas);
  ASSERT_EQ(s.Convert(SPR_FormatRleAlpha), RES_Ok);
  ASSERT_EQ(s.To555(), RES_Ok);
  // The run words 0x7FFF and 0x8002 stay as they are; treated as colours they would become 0x3FFF
  // and 0x4002. The literals 0xF800 and 0x07E0 become 0x7C00 and 0x03E0, each still followed by
  // its own alpha byte.
  const uint8_t want[] = {0xFF, 0x7F, 0x02, 0x80, 0x00, 0x7C, 0xAA, 0xE0, 0x03, 0xBB};
  ASSERT_EQ(s.DataCapacity, sizeof want);
  EXPECT_EQ(std::memcmp(s.Data.get(), want, sizeof want), 0);
}

TEST(Repack, KeyedPixelsStillMatchTheKeyAfterRepacking) {
  const uint8_t magenta[3] = {255, 0, 255};
  std::vector<uint16_t> colors = {display_format::Rgb565().Color(255, 0, 255), 0x1234};
  sprite s;
  MakeRaw(s, 2, 1, SPR_FormatKeyed, colors);
  s.SetKey(magenta[0] | magenta[1] << 8 | magenta[2] << 16);
  // The key is given as RGB, not as a packed pixel word, so the display layout has to be 5-5-5
  // while IsOpaque is asked about the repacked pixels. Magenta itself goes from 0xF81F to 0x7C1F.
  scoped_display_format f(display_format::Rgb555());
  ASSERT_EQ(s.To555(), RES_Ok);
  EXPECT_FALSE(s.IsOpaque(0, 0));
  EXPECT_TRUE(s.IsOpaque(1, 0));
}

TEST(LineSprite, SolidPlainPixels) {
  const uint8_t red[3] = {255, 0, 0};
  // The creators hand over ownership of a raw pointer, which the unique_ptrs take.
  std::unique_ptr<sprite> h(CreateHLineSprite(5, red)), v(CreateVLineSprite(3, red));
  ASSERT_TRUE(h && v);
  EXPECT_EQ(h->Width, 5);
  EXPECT_EQ(h->Height, 1);
  EXPECT_EQ(v->Width, 1);
  EXPECT_EQ(v->Height, 3);
  EXPECT_EQ(h->Flags, 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Word(h->Data.get() + i * 2), 0xF800);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Word(v->Data.get() + i * 2), 0xF800);
}
