#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/sprites/sprite.h"
#include "tests/graphics/blit_reference.h"
#include "tests/graphics/sprites/sprite_fixtures.h"

using namespace sprite_fixtures;

namespace {

// A target of W x H pixels whose rows are padded and which has guard bytes
// before and after; the padding and guards are random and must survive.
struct target {
  static constexpr int BLIT_Guard = 32;
  int W, H, Bpp, Pitch;
  std::vector<uint8_t> Bytes;

  target(int w, int h, bool alpha, uint32_t seed) : W(w), H(h), Bpp(alpha ? 3 : 2) {
    Pitch = W * Bpp + 6;
    Bytes.resize(size_t(BLIT_Guard * 2 + Pitch * H));
    std::mt19937 rng(seed);
    for (auto &b : Bytes)
      b = uint8_t(rng());
  }
  // A fresh copy of the same starting bytes.
  void Reset(const target &from) { Bytes = from.Bytes; }
  void *Pixels() { return Bytes.data() + BLIT_Guard; }
};

const char *FormatName(uint8_t f) {
  switch (f) {
  case 0:
    return "plain";
  case 2:
    return "keyed";
  case 3:
    return "rle";
  case 10:
    return "alpha";
  default:
    return "rle-alpha";
  }
}

const uint8_t BLIT_Formats[] = {SPR_FormatPlain, SPR_FormatKeyed, SPR_FormatRle, SPR_FormatAlpha,
                                SPR_FormatRleAlpha};

} // namespace

TEST(Blend, ChannelsFollowTheFloorOfTheMix) {
  struct row {
    uint16_t dst, src;
    unsigned a;
    uint16_t want;
  } rows[] = {
      {0x1234, 0xFFFF, 0, 0x1234},   // alpha 0 leaves the target
      {0x0000, 0x001F, 255, 0x001E}, // source above the target: one step below
      {0x0000, 0xF800, 255, 0xF000}, {0x0000, 0x07E0, 255, 0x07C0},
      {0xFFFF, 0x0000, 255, 0x0000},                                // source below the target: exact
      {0x001F, 0x0010, 255, 0x0010}, {0x0000, 0x001F, 128, 0x000F}, // 31 * 128 / 256 = 15.5 -> 15
      {0x001F, 0x0000, 128, 0x000F},                                // 31 - 15.5 -> 15 (toward minus infinity)
      {0x0010, 0x0011, 255, 0x0010}, {0x0011, 0x0010, 1, 0x0010},   // -1 * 1 / 256 floors to -1
  };
  for (const row &r : rows)
    EXPECT_EQ(BlendReference(r.dst, r.src, r.a), r.want)
        << std::hex << r.dst << " " << r.src << " a=" << std::dec << r.a;
}

TEST(Blend, FiveFiveFiveChannels) {
  scoped_display_format f(display_format::Rgb555());
  EXPECT_EQ(BlendReference(0x0000, 0x7C00, 255), 0x7800);
  EXPECT_EQ(BlendReference(0x0000, 0x03E0, 255), 0x03C0);
  EXPECT_EQ(BlendReference(0x7FFF, 0x0000, 255), 0x0000);
  EXPECT_EQ(BlendReference(0x8000, 0x7FFF, 0), 0x8000);
}

// Every format into both target kinds, widths 1 to 9 and 33, at and across
// each edge of the clip area, in both display layouts: the fast blitters
// give the reference's pixels and touch nothing else.
TEST(Blit, MatchesTheReferenceEverywhere) {
  for (display_format df : {display_format::Rgb565(), display_format::Rgb555()}) {
    scoped_display_format scoped(df);
    uint32_t seed = 1;
    for (uint8_t format : BLIT_Formats)
      for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 33})
        for (int h : {1, 4}) {
          sprite s;
          MakeRandom(s, w, h, format, seed++);
          ASSERT_EQ(s.Format(), format);
          const int W = 40, H = 7;
          const int xs[] = {-w - 1, -w, -w + 1, -1, 0, 1, W - w - 1, W - w, W - w + 1, W - 1, W};
          const int ys[] = {-h - 1, -h, -h + 1, -1, 0, 2, H - h, H - h + 1, H - 1, H};
          for (bool alphaTarget : {false, true}) {
            const target start(W, H, alphaTarget, seed);
            target fast = start, ref = start;
            for (uint8_t alpha : {uint8_t(255), uint8_t(254)})
              for (int x : xs)
                for (int y : ys) {
                  fast.Reset(start);
                  ref.Reset(start);
                  uint8_t tf = alphaTarget ? SPR_Alpha : 0;
                  s.Blit(x, y, fast.Pixels(), fast.Pitch, W, H, tf, alpha);
                  BlitReference(s, x, y, ref.Pixels(), ref.Pitch, W, H, tf, alpha);
                  ASSERT_EQ(fast.Bytes, ref.Bytes) << FormatName(format) << " " << w << "x" << h << " at "
                                                   << x << "," << y << (alphaTarget ? " alpha target" : "")
                                                   << " alpha " << int(alpha) << " bits " << df.Bits;
                }
          }
        }
  }
}

TEST(Blit, ClipAnswers) {
  sprite s;
  MakeRandom(s, 5, 3, SPR_FormatKeyed, 7);
  target t(20, 10, false, 1);
  struct row {
    int x, y, want;
  } rows[] = {
      {-5, 0, RES_Ok},     // right edge touches the clip area's left edge: nothing drawn
      {20, 0, RES_Bounds}, // at W
      {0, 10, RES_Bounds}, {-6, 0, RES_Bounds}, {0, -4, RES_Bounds}, {-2, -1, RES_Ok},
  };
  for (const row &r : rows) {
    std::vector<uint8_t> before = t.Bytes;
    EXPECT_EQ(s.Blit(r.x, r.y, t.Pixels(), t.Pitch, t.W, t.H, 0, 255), r.want) << r.x << "," << r.y;
    if (r.want == RES_Bounds || r.x == -5) {
      EXPECT_EQ(t.Bytes, before);
    }
  }
}

TEST(Blit, WithoutPixelsDrawsNothing) {
  sprite s;
  s.Init("", 4, 4, 0, 0, SPR_FormatKeyed, 0, false);
  target t(8, 8, false, 3);
  std::vector<uint8_t> before = t.Bytes;
  EXPECT_EQ(s.Blit(0, 0, t.Pixels(), t.Pitch, t.W, t.H, 0, 255), RES_Ok);
  // A block too small for the size it claims is not read either.
  s.AllocBitData(10);
  EXPECT_EQ(s.Blit(0, 0, t.Pixels(), t.Pitch, t.W, t.H, 0, 255), RES_Ok);
  EXPECT_EQ(t.Bytes, before);
}

TEST(Blit, RunLengthWithAlphaIntoAlphaTargetIsRefused) {
  sprite s;
  MakeRandom(s, 6, 3, SPR_FormatRleAlpha, 9);
  target t(8, 8, true, 3);
  std::vector<uint8_t> before = t.Bytes;
  EXPECT_EQ(s.Blit(0, 0, t.Pixels(), t.Pitch, t.W, t.H, SPR_Alpha, 255), RES_Unsupported);
  EXPECT_EQ(t.Bytes, before);
}

TEST(Blit, TallRunLengthSpriteIntoAlphaTargetDrawsEveryRow) {
  std::vector<uint16_t> colors(2 * 300, 0x1234);
  sprite s;
  MakeRaw(s, 2, 300, SPR_FormatKeyed, colors);
  ASSERT_EQ(s.Convert(SPR_FormatRle), RES_Ok);
  target t(2, 300, true, 5);
  ASSERT_EQ(s.Blit(0, 0, t.Pixels(), t.Pitch, t.W, t.H, SPR_Alpha, 254), RES_Ok);
  for (int y = 0; y < 300; ++y) {
    const uint8_t *p = static_cast<uint8_t *>(t.Pixels()) + y * t.Pitch;
    ASSERT_EQ(Word(p + 3), 0x1234) << y;
    ASSERT_EQ(p[5], 254) << y;
  }
}

// Alpha bytes under text drawn with alpha 254 into a sprite with alpha
// bytes: kept under raw keyed glyphs, set under run-length glyphs.
TEST(Blit, AlphaByteRulesOfKeyedSources) {
  std::vector<uint16_t> colors = {0x0000, 0x4321};
  for (uint8_t format : {SPR_FormatKeyed, SPR_FormatRle}) {
    sprite glyph;
    MakeRaw(glyph, 2, 1, SPR_FormatKeyed, colors);
    if (format == SPR_FormatRle) {
      ASSERT_EQ(glyph.Convert(SPR_FormatRle), RES_Ok);
    }
    uint8_t buf[6] = {0x11, 0x11, 0x77, 0x22, 0x22, 0x66};
    glyph.Blit(0, 0, buf, 6, 2, 1, SPR_Alpha, 254);
    EXPECT_EQ(Word(buf), 0x1111); // the hole
    EXPECT_EQ(buf[2], 0x77);
    EXPECT_EQ(Word(buf + 3), 0x4321);
    EXPECT_EQ(buf[5], format == SPR_FormatRle ? 254 : 0x66);
  }
}

TEST(BlitRect, MatchesTheReferenceForRectanglesInAndOut) {
  std::mt19937 rng(42);
  for (uint8_t format : BLIT_Formats) {
    sprite s;
    MakeRandom(s, 13, 6, format, 100 + format);
    for (int i = 0; i < 600; ++i) {
      int left = int(rng() % 24) - 6, top = int(rng() % 12) - 3;
      int right = left + int(rng() % 24) - 4, bottom = top + int(rng() % 12) - 2;
      int x = int(rng() % 40) - 15, y = int(rng() % 20) - 8;
      bool alphaTarget = rng() % 2;
      uint8_t tf = alphaTarget ? SPR_Alpha : 0;
      target fast(20, 9, alphaTarget, i), ref(20, 9, alphaTarget, i);
      s.BlitRect(x, y, left, top, right, bottom, fast.Pixels(), fast.Pitch, 20, 9, tf, 255);
      BlitRectReference(s, x, y, left, top, right, bottom, ref.Pixels(), ref.Pitch, 20, 9, tf, 255);
      ASSERT_EQ(fast.Bytes, ref.Bytes) << FormatName(format) << " rect " << left << "," << top << "-" << right
                                       << "," << bottom << " at " << x << "," << y;
    }
  }
}

TEST(BlitRect, Answers) {
  sprite s;
  MakeRandom(s, 6, 4, SPR_FormatKeyed, 3);
  target t(10, 10, false, 1);
  struct row {
    int x, y, l, t, r, b, want;
  } rows[] = {
      {5, 0, 4, 1, 2, 3, RES_Ok},      // inverted: nothing
      {0, 0, 2, 2, 2, 3, RES_Ok},      // empty
      {10, 0, 0, 0, 6, 4, RES_Bounds}, // wholly right of the area
      {-7, 0, 0, 0, 6, 4, RES_Bounds}, // wholly left
      {3, 3, 7, 0, 9, 4, RES_Ok},      // starts right of the sprite: empty after clipping
      {-20, 0, 0, 0, 6, 4, RES_Bounds},
  };
  for (const row &r : rows) {
    std::vector<uint8_t> before = t.Bytes;
    EXPECT_EQ(s.BlitRect(r.x, r.y, r.l, r.t, r.r, r.b, t.Pixels(), t.Pitch, t.W, t.H, 0, 255), r.want)
        << r.x << "," << r.y << " rect " << r.l << "," << r.t << "-" << r.r << "," << r.b;
    EXPECT_EQ(t.Bytes, before);
  }
}

TEST(BlitRect, NegativeLeftShiftsTheDrawing) {
  std::vector<uint16_t> colors = {1, 2, 3, 4};
  sprite s;
  MakeRaw(s, 4, 1, SPR_FormatPlain, colors);
  uint16_t buf[12] = {};
  EXPECT_EQ(s.BlitRect(0, 0, -5, 0, 4, 1, buf, 24, 12, 1, 0, 255), RES_Ok);
  EXPECT_EQ(buf[4], 0);
  EXPECT_EQ(buf[5], 1);
  EXPECT_EQ(buf[8], 4);
}

// Streams made by other code may carry runs across row ends or stop short;
// they are drawn as one continuous sequence of pixels, as far as they go.
TEST(Blit, RunsAcrossRowEndsAndShortStreams) {
  struct row {
    const char *what;
    std::vector<uint16_t> words; // run words and literal pixels
  } rows[] = {
      {"literal across rows", {0x8005, 1, 2, 3, 4, 5, 4}},
      {"hole across rows", {4, 0x8005, 6, 7, 8, 9, 10}},
      {"zero runs", {0, 0x8000, 0x8002, 1, 2, 7}},
      {"stops short", {2, 0x8003, 1, 2, 3}},
      {"literal cut off", {1, 0x8009, 1, 2}},
  };
  for (const row &r : rows) {
    sprite s;
    s.Init("", 3, 3, 0, 0, SPR_FormatRle, 0, false);
    ASSERT_TRUE(s.AllocBitData(r.words.size() * 2));
    for (size_t i = 0; i < r.words.size(); ++i)
      PutWord(s.Data.get() + i * 2, r.words[i]);
    for (bool alphaTarget : {false, true})
      for (int x : {-2, -1, 0, 1})
        for (int y : {-1, 0, 1}) {
          uint8_t tf = alphaTarget ? SPR_Alpha : 0;
          target fast(4, 4, alphaTarget, 9), ref(4, 4, alphaTarget, 9);
          s.Blit(x, y, fast.Pixels(), fast.Pitch, 4, 4, tf, 200);
          BlitReference(s, x, y, ref.Pixels(), ref.Pitch, 4, 4, tf, 200);
          ASSERT_EQ(fast.Bytes, ref.Bytes) << r.what << " at " << x << "," << y;
        }
  }
}

// Seeded streams of arbitrary run words (empty runs, runs past row ends,
// streams cut anywhere) drawn at and across the edges: the same pixels as
// the reference, nothing outside the clip area touched.
TEST(Blit, ArbitraryRunLengthStreams) {
  std::mt19937 rng(77);
  for (int round = 0; round < 300; ++round) {
    const int w = 1 + int(rng() % 6), h = 1 + int(rng() % 5);
    const bool alpha = rng() % 2;
    const int bpp = alpha ? 3 : 2;
    std::vector<uint8_t> bytes;
    while (bytes.size() < size_t(w * h * (2 + bpp) + 8) && rng() % 40) {
      uint32_t k = rng() % 4 == 0 ? 0 : rng() % uint32_t(2 * w + 1);
      bool literal = rng() % 2;
      uint16_t word = uint16_t(k | (literal ? 0x8000 : 0));
      bytes.push_back(uint8_t(word));
      bytes.push_back(uint8_t(word >> 8));
      if (literal)
        for (uint32_t i = 0; i < k * bpp; ++i)
          bytes.push_back(uint8_t(rng()));
    }
    bytes.resize(bytes.size() - rng() % 3 * (bytes.size() > 3)); // sometimes cut inside a run
    sprite s;
    s.Init("", w, h, 0, 0, alpha ? SPR_FormatRleAlpha : SPR_FormatRle, 0, false);
    s.AllocBitData(bytes.size());
    if (!bytes.empty()) std::memcpy(s.Data.get(), bytes.data(), bytes.size());
    for (int x : {-1, 0, 2})
      for (int y : {-1, 0, 1}) {
        target fast(7, 6, false, uint32_t(round)), ref(7, 6, false, uint32_t(round));
        s.Blit(x, y, fast.Pixels(), fast.Pitch, 7, 6, 0, 255);
        BlitReference(s, x, y, ref.Pixels(), ref.Pitch, 7, 6, 0, 255);
        ASSERT_EQ(fast.Bytes, ref.Bytes) << "round " << round << " at " << x << "," << y;
      }
  }
}

// A stream is trusted only as it was checked: after it is found sound and
// drawn, it is damaged (a run word made to reach far past the block) and
// announced in each of the ways the pixels can change; the next blit must
// check it again and draw what the careful walk draws, reading nothing past
// the block (the sanitizer build watches the reads).
TEST(Blit, DamagedAfterCheckingIsCheckedAgain) {
  enum change { Raise, AdoptSame, Realloc, Resize, Reformat };
  for (change how : {Raise, AdoptSame, Realloc, Resize, Reformat}) {
    sprite s;
    MakeRandom(s, 9, 5, SPR_FormatRle, 31);
    ASSERT_TRUE(s.HasSoundRuns());
    const target start(12, 8, false, 4);
    target fast = start, want = start;
    s.Blit(0, 0, fast.Pixels(), fast.Pitch, 12, 8, 0, 255);

    std::vector<uint8_t> bytes(s.Data.get(), s.Data.get() + s.DataCapacity);
    PutWord(bytes.data(), 0x8000 | 0x7FFF); // literal run far longer than the block
    switch (how) {
    case Raise:
      std::memcpy(s.Data.get(), bytes.data(), bytes.size());
      s.RaiseVersion();
      break;
    case AdoptSame: {
      std::memcpy(s.Data.get(), bytes.data(), bytes.size());
      std::size_t size = s.DataCapacity;
      s.AdoptBitData(s.ReleaseBitData(), size);
      break;
    }
    case Realloc:
      ASSERT_TRUE(s.AllocBitData(bytes.size()));
      std::memcpy(s.Data.get(), bytes.data(), bytes.size());
      break;
    case Resize: // same bytes, sound for 9 x 5 but not for 9 x 6
      s.Height = 6;
      break;
    case Reformat: // literal pixels of 3 bytes: the runs no longer fit
      s.Flags = SPR_FormatRleAlpha;
      break;
    }
    EXPECT_FALSE(s.HasSoundRuns()) << how;
    for (int x : {0, -1})
      for (int y : {0, -1}) {
        fast.Reset(start);
        want.Reset(start);
        s.Blit(x, y, fast.Pixels(), fast.Pitch, 12, 8, 0, 255);
        BlitReference(s, x, y, want.Pixels(), want.Pitch, 12, 8, 0, 255);
        ASSERT_EQ(fast.Bytes, want.Bytes) << how << " at " << x << "," << y;
      }
  }
}

// What the check accepts: the encoder's streams, and only streams whose runs
// stay in their rows, cover the picture and fill the block exactly.
TEST(Blit, SoundRunsAreTheEncodersStreams) {
  sprite s;
  MakeRandom(s, 7, 4, SPR_FormatRle, 8);
  EXPECT_TRUE(s.HasSoundRuns());
  sprite raw;
  MakeRandom(raw, 7, 4, SPR_FormatKeyed, 8);
  EXPECT_FALSE(raw.HasSoundRuns()); // raw pixels are no stream
  struct row {
    const char *what;
    std::vector<uint16_t> words;
    bool sound;
  } rows[] = {
      {"rows of runs", {0x8002, 1, 2, 1, 2, 0x8001, 4}, true},
      {"empty runs inside a row", {0, 0x8000, 0x8003, 1, 2, 3, 3}, true},
      {"hole across the row end", {4, 0x8002, 5, 6}, false},
      {"literal across the row end", {0x8004, 1, 2, 3, 4, 2}, false},
      {"one row missing", {0x8003, 1, 2, 3}, false},
      {"bytes left over", {3, 3, 9}, false},
  };
  for (const row &r : rows) {
    sprite t;
    t.Init("", 3, 2, 0, 0, SPR_FormatRle, 0, false);
    ASSERT_TRUE(t.AllocBitData(r.words.size() * 2));
    for (size_t i = 0; i < r.words.size(); ++i)
      PutWord(t.Data.get() + i * 2, r.words[i]);
    EXPECT_EQ(t.HasSoundRuns(), r.sound) << r.what;
  }
}
