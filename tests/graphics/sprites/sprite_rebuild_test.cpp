#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/sprites/sprite.h"
#include "sprite_fixtures.h"
#include "tests/graphics/load_stand_ins.h"

using namespace sprite_fixtures;

namespace {

// Source images by name: "keyed" is a 4 x 3 keyed picture whose first
// pixel is pure red, "alpha" the same with alpha bytes, anything else is
// missing.
std::unique_ptr<sprite> FakeLoad(const char *name) {
  bool alpha = std::strcmp(name, "alpha") == 0;
  if (!alpha && std::strcmp(name, "keyed") != 0) return nullptr;
  auto s = std::make_unique<sprite>();
  s->Init("", 4, 3, 0, 0, alpha ? SPR_FormatAlpha : SPR_FormatKeyed, 0, true);
  int bpp = s->BytesPerPixel();
  for (int i = 0; i < 12; ++i) {
    // After the first pixel each colour is 0x100 plus its index, so a test can tell from the word
    // where a pixel came from: x 1, y 1 is index 5, or 0x105.
    PutWord(s->Data.get() + i * bpp, i == 0 ? 0xF800 : uint16_t(0x100 + i));
    if (alpha) s->Data[i * bpp + 2] = i == 0 ? 0 : 255;
  }
  return s;
}

// Holding the served images as a member keeps the loader in place for the whole of each test body.
class SpriteRebuild : public ::testing::Test {
protected:
  served_images Images{FakeLoad};
};

} // namespace

TEST_F(SpriteRebuild, EmptyNameKeepsThePixels) {
  sprite s;
  MakeRandom(s, 3, 3, SPR_FormatKeyed, 1);
  s.SetFileName("");
  uint8_t *before = s.Data.get();
  uint32_t v = s.Version;
  EXPECT_EQ(s.CreateBitData(nullptr, &Images), RES_Ok);
  EXPECT_EQ(s.Data.get(), before);
  EXPECT_EQ(s.Version, v);
}

TEST_F(SpriteRebuild, KeyFromPixelSurvivesAndTakesTheFirstPixel) {
  struct row {
    const char *source;
    uint8_t wanted;
    uint32_t key; // packed, after the rebuild
  } rows[] = {
      {"keyed", SPR_FormatRle | SPR_KeyFromPixel, 0x0000F8},
      {"keyed", SPR_FormatKeyed | SPR_KeyFromPixel, 0x0000F8},
      {"keyed", SPR_FormatRle, 0x000000},
      {"alpha", SPR_FormatRle | SPR_KeyFromPixel, 0x000000}, // alpha images keep their key
      {"alpha", SPR_FormatRleAlpha | SPR_KeyFromPixel, 0x000000},
  };
  for (const row &r : rows) {
    sprite s;
    s.Init(r.source, 0, 0, 0, 0, r.wanted, 0, false);
    uint32_t v = s.Version;
    ASSERT_EQ(s.CreateBitData(nullptr, &Images), RES_Ok) << r.source << " " << int(r.wanted);
    EXPECT_EQ(s.Flags, r.wanted) << r.source << " " << int(r.wanted);
    EXPECT_EQ(s.PackedKey(), r.key) << r.source << " " << int(r.wanted);
    EXPECT_NE(s.Version, v);
    EXPECT_EQ(s.Width, 4);
    EXPECT_EQ(s.Height, 3);
    if (r.key) {
      EXPECT_FALSE(s.IsOpaque(0, 0)); // the red first pixel became a hole
    }
  }
}

TEST_F(SpriteRebuild, CropsToTheDescription) {
  sprite s;
  s.Init("keyed", 2, 2, 1, 1, SPR_FormatKeyed, 0, false);
  ASSERT_EQ(s.CreateBitData(nullptr, &Images), RES_Ok);
  EXPECT_EQ(s.Width, 2);
  EXPECT_EQ(Word(s.Data.get()), 0x105);
  EXPECT_EQ(Word(s.Data.get() + 2), 0x106);
  EXPECT_EQ(Word(s.Data.get() + 4), 0x109);

  sprite outside;
  outside.Init("keyed", 4, 3, 1, 0, SPR_FormatKeyed, 0, false);
  EXPECT_EQ(outside.CreateBitData(nullptr, &Images), RES_Bounds);
  EXPECT_EQ(outside.Data.get(), nullptr);
}

TEST_F(SpriteRebuild, MissingImageOrNoConversion) {
  sprite missing;
  missing.Init("nothing", 0, 0, 0, 0, SPR_FormatKeyed, 0, false);
  uint32_t v = missing.Version;
  EXPECT_EQ(missing.CreateBitData(nullptr, &Images), RES_Fail);
  EXPECT_EQ(missing.Data.get(), nullptr);
  EXPECT_NE(missing.Version, v);

  sprite plainFromAlpha; // 10 -> 0 has no conversion
  plainFromAlpha.Init("alpha", 0, 0, 0, 0, SPR_FormatPlain, 0, false);
  EXPECT_EQ(plainFromAlpha.CreateBitData(nullptr, &Images), RES_Unsupported);
}
