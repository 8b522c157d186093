// The renderer drawing through effect track lists of the real effects:
// after every frame the screen equals the frame's items composed from
// scratch with the tracks' current effects.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "draw_fixtures.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/effects/alpha_effect.h"
#include "graphics/effects/brightness_effect.h"
#include "graphics/effects/checker_effect.h"
#include "graphics/effects/colour_effect.h"
#include "graphics/effects/effect_cache.h"
#include "graphics/effects/effect_track.h"
#include "graphics/effects/scale_effect.h"
#include "graphics/effects/shadow_effect.h"
#include "graphics/effects/submerge_effect.h"
#include "graphics/effects/texture_effect.h"
#include "graphics/effects/warp_effect.h"
#include "graphics/renderer.h"
#include "graphics/video_device.h"
#include "platform/headless_display.h"

using namespace draw_fixtures;
using platform::headless_display;

namespace {

// One scene entry. The track list lives in the entry itself and is drawn by address, so the scene
// is left alone from the first draw of a frame until it is presented.
struct tracked_item {
  sprite *Image;
  int X, Y, ID;
  effect_track_list Tracks;
};

// A random effect of a random type, with parameters that keep pictures
// small, and a track for it (with keys where the type has them).
effect_track RandomTrack(std::mt19937 &rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  effect_track t;
  t.ID = pick(3);
  t.SetFlags(static_cast<uint32_t>(pick(5) << 1 | pick(2)));
  switch (pick(9)) {
  case 0: {
    auto e = std::make_unique<brightness_effect>();
    e->Value = pick(51201) - 25600;
    t.SetEffect(std::move(e));
    for (int k = pick(3); k-- > 0;) {
      brightness_key key;
      key.Time = pick(30);
      key.Value = pick(51201) - 25600;
      t.AddKey(key);
    }
    break;
  }
  case 1: {
    auto e = std::make_unique<alpha_effect>();
    e->Value = pick(25601);
    t.SetEffect(std::move(e));
    break;
  }
  case 2: {
    auto e = std::make_unique<submerge_effect>();
    e->Level = pick(14) - 1, e->Height = pick(50), e->Offset = static_cast<uint8_t>(pick(2));
    t.SetEffect(std::move(e));
    for (int k = pick(3); k-- > 0;) {
      submerge_key key;
      key.Time = pick(30);
      key.Level = pick(14);
      t.AddKey(key);
    }
    break;
  }
  case 3: {
    auto e = std::make_unique<scale_effect>();
    e->ScaleX = 64 + pick(400), e->ScaleY = 64 + pick(400);
    t.SetEffect(std::move(e));
    for (int k = pick(3); k-- > 0;) {
      scale_key key;
      key.Time = pick(30);
      key.ScaleX = pick(500) - 20, key.ScaleY = pick(500) - 20;
      t.AddKey(key);
    }
    break;
  }
  case 4: {
    auto e = std::make_unique<colour_effect>();
    e->Red = pick(51201) - 25600, e->Green = pick(51201) - 25600, e->Blue = pick(51201) - 25600;
    e->Enabled = pick(8) ? 1 : 0;
    t.SetEffect(std::move(e));
    break;
  }
  case 5: {
    auto e = std::make_unique<shadow_effect>();
    e->ScaleX = 128 + pick(300), e->ScaleY = 128 + pick(300), e->Shear = pick(513) - 256;
    e->Transparency = pick(101);
    t.SetEffect(std::move(e));
    break;
  }
  case 6:
    t.SetEffect(std::make_unique<texture_effect>());
    break;
  case 7: {
    auto e = std::make_unique<warp_effect>();
    e->CellWidth = 16 + pick(48), e->CellHeight = 8 + pick(24);
    e->Height0 = float(pick(9) - 4), e->Height1 = float(pick(9) - 4), e->Height3 = float(pick(9) - 4);
    e->Height2 = float(pick(5));
    e->Shade0 = pick(9) - 4, e->Shade3 = pick(9) - 4;
    e->OriginX = pick(9) - 4, e->OriginY = pick(9) - 4;
    t.SetEffect(std::move(e));
    break;
  }
  default: {
    auto e = std::make_unique<checker_effect>();
    e->Value = pick(2) * 256;
    t.SetEffect(std::move(e));
    break;
  }
  }
  return t;
}

class RendererTracks : public ::testing::TestWithParam<bool> {};

} // namespace

// Each seed gets its own device, sprites and scene, and the renderer keeps its state over the 30
// frames. An item nobody touched can still change its picture, because its tracks advance every
// frame.
TEST_P(RendererTracks, EveryFrameEqualsAFullRecompositionWithTheTracksEffects) {
  const bool use555 = GetParam();
  for (unsigned seed = 1; seed <= 10; ++seed) {
    // Declared before the device so that it is destroyed after it.
    scoped_display_format format(DisplayFormat());
    // The device takes ownership below; this pointer is kept to read the presented pixels and is
    // valid only while the device lives.
    auto *display = new headless_display(use555);
    video_device video(std::unique_ptr<platform::display>(display), true, 160, 140);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    std::vector<std::unique_ptr<sprite>> pool;
    const uint8_t formats[] = {SPR_FormatPlain, SPR_FormatKeyed, SPR_FormatRle, SPR_FormatAlpha};
    // Eight sprites over four formats: each format occurs twice.
    for (int i = 0; i < 8; ++i) {
      int w = 1 + pick(30), h = 1 + pick(30);
      uint16_t base = static_cast<uint16_t>(rng());
      pool.push_back(MakeSprite(
          w, h, formats[i % 4],
          [base](int x, int y) {
            // Zero wherever 3x + y is a multiple of 5, as at (0, 0) and (1, 2). The other values
            // can wrap round to zero as well, since they are cut to 16 bits.
            return (x * 3 + y) % 5 == 0 ? uint16_t(0) : static_cast<uint16_t>(base + x * 31 + y * 7 + 1);
          },
          [](int x, int y) { return static_cast<uint8_t>((x * 40 + y * 9) & 0xFF); }));
    }
    // Positions start at -20, so items can hang over the left and top edges or lie wholly outside.
    // The braces fix the order of the random draws from left to right.
    auto fresh = [&] {
      tracked_item item{pool[pick(8)].get(), pick(180) - 20, pick(160) - 20, pick(2), {}};
      for (int k = pick(4); k-- > 0;)
        item.Tracks.PushBack(RandomTrack(rng));
      if (pick(10) == 0) item.Tracks.PushBack(effect_track()); // a track without an effect
      return item;
    };
    std::vector<tracked_item> scene;
    for (int i = 0; i < 14; ++i)
      scene.push_back(fresh());

    for (int frame = 0; frame < 30; ++frame) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " frame " << frame);
      // Up to three changes a frame, some of which do nothing. No case removes an item, so the
      // scene stays at 14 and the index draw never divides by zero.
      for (int k = pick(4); k-- > 0;) {
        int at = pick(static_cast<int>(scene.size()));
        switch (pick(4)) {
        case 0:
          scene[at] = fresh();
          break;
        case 1:
          scene[at].X += pick(7) - 3;
          break;
        case 2:
          scene[at].Tracks.PushBack(RandomTrack(rng));
          break;
        default:
          break;
        }
      }
      std::vector<queued> reference;
      for (tracked_item &item : scene) {
        // Advancing comes before both the draw and the collecting of effects, so that the renderer
        // and the reference see the same track state. Items that are then refused advance too.
        item.Tracks.Advance(5);
        // A refused item, for instance one moved off the screen, must be missing from the
        // reference as well.
        if (video.Renderer->DrawSpriteTracks(item.Image, item.X, item.Y, item.ID, &item.Tracks, false) != 0)
          continue;
        queued q{item.Image, item.X, item.Y, item.ID, {}};
        // Flattens the tracks' present effects into the plain list that the composition from
        // scratch works with.
        item.Tracks.CollectEffects(q.Effects);
        reference.push_back(std::move(q));
      }
      video.Present();
      ASSERT_EQ(display->Presented(), ComposeFromScratch(reference, video.Width, video.Height));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererTracks, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "555" : "565"); });

TEST(EffectCacheTracks, ServesTheTracksChainAndSkipsTracksWithoutEffect) {
  effect_cache cache(8, 1 << 20);
  auto source = SolidSprite(4, 4, 0x0841);
  effect_track_list tracks;
  // The track without an effect comes first, so the chain has to go past it to reach the
  // brightness.
  tracks.PushBack(effect_track());
  effect_track t;
  auto b = std::make_unique<brightness_effect>();
  b->Value = 25600;
  t.SetEffect(std::move(b));
  tracks.PushBack(t);
  sprite *out = nullptr;
  ASSERT_EQ(cache.GetForTracks(source.get(), &tracks, &out), RES_Ok);
  ASSERT_NE(out, source.get());
  uint16_t w;
  std::memcpy(&w, out->Data.get(), 2);
  EXPECT_NE(w, 0x0841);
  // Without a track list there is nothing to apply, and the source itself comes back instead of a
  // copy.
  ASSERT_EQ(cache.GetForTracks(source.get(), nullptr, &out), RES_Ok);
  EXPECT_EQ(out, source.get());
}
