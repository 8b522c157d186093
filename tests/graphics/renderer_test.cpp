#include "engine/result.h"
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "draw_fixtures.h"
#include "graphics/display_format.h"
#include "graphics/video_device.h"
#include "platform/headless_display.h"

using namespace draw_fixtures;
using platform::headless_display;

namespace {

// A video device on the headless display, with direct access to both.
struct screen {
  screen(int w, int h, bool windowed = true, bool use555 = false)
      : Format(DisplayFormat()), Display(new headless_display(use555)),
        Video(std::unique_ptr<platform::display>(Display), windowed, w, h) {}

  renderer &R() { return *Video.Renderer; }

  // Draws every queued item and presents; the items are remembered for the
  // frame composed from scratch.
  void Frame(const std::vector<queued> &items) {
    Accepted.clear();
    for (const queued &q : items)
      if (R().DrawSprite(q.Image, q.X, q.Y, q.ID, &q.Effects, false) == 0) Accepted.push_back(&q);
    Video.Present();
  }
  std::vector<uint16_t> Expected() const {
    std::vector<queued> items;
    for (const queued *q : Accepted)
      items.push_back(*q);
    return ComposeFromScratch(items, Video.Width, Video.Height);
  }

  // Target pixels, rows without their padding.
  std::vector<uint16_t> Target() {
    platform::surface_desc d;
    std::vector<uint16_t> out;
    if (Video.LockSurface(Video.RenderTarget(), &d) != 0) return out;
    out.resize(static_cast<std::size_t>(d.Width) * d.Height);
    for (int y = 0; y < d.Height; ++y)
      std::memcpy(&out[static_cast<std::size_t>(y) * d.Width], static_cast<uint8_t *>(d.Pixels) + y * d.Pitch,
                  static_cast<std::size_t>(d.Width) * 2);
    Video.UnlockSurface(Video.RenderTarget());
    return out;
  }
  void Scribble(uint16_t v) {
    platform::surface_desc d;
    ASSERT_EQ(Video.LockSurface(Video.RenderTarget(), &d), 0);
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x)
        std::memcpy(static_cast<uint8_t *>(d.Pixels) + y * d.Pitch + x * 2, &v, 2);
    Video.UnlockSurface(Video.RenderTarget());
  }

  scoped_display_format Format;
  headless_display *Display;
  video_device Video;
  std::vector<const queued *> Accepted;
};

// Where two frames differ, for the failure message.
std::string Difference(const std::vector<uint16_t> &got, const std::vector<uint16_t> &want, int width) {
  if (got.size() != want.size()) return "sizes differ";
  int count = 0;
  std::string first;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && count++ == 0)
      first = "first at (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
              "): " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
  return count ? std::to_string(count) + " pixels differ, " + first : "";
}

queued Item(sprite *s, int x, int y, int id = 1) {
  return queued{s, x, y, id, {}};
}

std::vector<int> DirtyRows(const renderer &r) {
  std::vector<int> rows;
  for (int row = 0; row < r.TileRows; ++row)
    for (int col = 0; col < r.TileCols; ++col)
      if (r.TileDirty(col, row)) {
        rows.push_back(row);
        break;
      }
  return rows;
}

uint16_t Pattern(int x, int y) {
  return static_cast<uint16_t>(0x0841 * ((x + 2 * y) % 7) + 1);
}
uint16_t Holes(int x, int y) {
  return (x + y) % 3 == 0 ? 0 : static_cast<uint16_t>(0xF800 | (x * 37 + y));
}

} // namespace

TEST(Renderer, UnchangedFrameWritesNothingToTheTarget) {
  screen s(100, 70);
  auto a = MakeSprite(20, 10, SPR_FormatKeyed, Holes);
  auto b = SolidSprite(7, 30, 0x1234);
  std::vector<queued> items{Item(a.get(), 5, 5), Item(b.get(), 60, -4), Item(a.get(), 90, 65)};
  s.Frame(items);
  ASSERT_EQ(s.Display->Presented(), s.Expected());
  EXPECT_FALSE(s.R().AnyDirty());

  s.Scribble(0x5555);
  s.Frame(items);
  for (uint16_t v : s.Target())
    ASSERT_EQ(v, 0x5555);
  // Items that differ only in their id are the same picture.
  items[1].ID = 0;
  s.Frame(items);
  for (uint16_t v : s.Target())
    ASSERT_EQ(v, 0x5555);
}

// Frames of thousands of items, with and without effects: the lists grow
// while items come in and keep every item in its place and order.
TEST(Renderer, ThousandsOfItemsKeepTheirOrder) {
  screen s(96, 64);
  std::vector<std::unique_ptr<sprite>> pool;
  for (int i = 0; i < 6; ++i)
    pool.push_back(MakeSprite(3 + i, 2 + i % 3, i % 2 ? SPR_FormatKeyed : SPR_FormatPlain, [i](int x, int y) {
      return (x + y) % 4 == 0 ? uint16_t(0) : uint16_t(0x0841 * i + x + 7 * y + 1);
    }));
  std::mt19937 rng(11);
  std::vector<queued> items;
  for (int i = 0; i < 5000; ++i) {
    items.push_back(Item(pool[rng() % pool.size()].get(), static_cast<int>(rng() % 100) - 4,
                         static_cast<int>(rng() % 68) - 4));
    if (rng() % 5 == 0) items.back().Effects.PushBack(tint_effect(static_cast<int>(rng() % 3)));
  }
  s.Frame(items);
  ASSERT_EQ(Difference(s.Display->Presented(), s.Expected(), 96), "");

  s.Scribble(0x5555);
  s.Frame(items);
  for (uint16_t v : s.Target())
    ASSERT_EQ(v, 0x5555);

  // Late items changed: their old and new places are composed again.
  s.Video.Invalidate();
  s.Frame(items);
  items[4321].X += 3;
  items[4999].Effects.Clear();
  items.erase(items.begin() + 3000);
  s.Frame(items);
  ASSERT_EQ(Difference(s.Display->Presented(), s.Expected(), 96), "");
}

TEST(Renderer, ChangedItemsDirtyTheirOldAndNewPlace) {
  screen s(160, 96);
  auto a = SolidSprite(10, 10, 0x00FF);
  s.R().DrawSprite(a.get(), 6, 0, 1, nullptr, false);
  s.R().DrawSprite(a.get(), 100, 50, 1, nullptr, false);
  s.Video.Present();
  // One pixel to the right: x 6..15 (column 0) becomes 7..16 (columns 0, 1).
  s.R().DrawSprite(a.get(), 7, 0, 1, nullptr, false);
  s.R().DrawSprite(a.get(), 100, 50, 1, nullptr, false);
  s.R().DiffLists();
  EXPECT_TRUE(s.R().TileDirty(0, 0));
  EXPECT_TRUE(s.R().TileDirty(1, 0));
  EXPECT_FALSE(s.R().TileDirty(2, 0));
  EXPECT_FALSE(s.R().TileDirty(0, 1));
  EXPECT_FALSE(s.R().TileDirty(6, 3)) << "the unchanged item";
}

TEST(Renderer, QueueBoundsAndClipping) {
  screen s(64, 48);
  auto a = MakeSprite(20, 20, SPR_FormatPlain, Pattern);
  EXPECT_EQ(s.R().DrawSprite(a.get(), 64, 0, 1, nullptr, false), RES_Bounds);
  EXPECT_EQ(s.R().DrawSprite(a.get(), 0, 48, 1, nullptr, false), RES_Bounds);
  std::vector<queued> items{Item(a.get(), -10, -15), Item(a.get(), 55, 40)};
  s.Frame(items);
  EXPECT_EQ(s.Accepted.size(), 2u);
  EXPECT_EQ(s.Display->Presented(), s.Expected());
  EXPECT_TRUE(s.Display->PaddingIntact());
}

TEST(Renderer, EqualItemsMatchOneEach) {
  screen s(64, 48);
  auto a = SolidSprite(8, 8, 0x7777);
  s.R().DrawSprite(a.get(), 0, 0, 1, nullptr, false);
  s.R().DrawSprite(a.get(), 0, 0, 1, nullptr, false);
  s.Video.Present();
  s.R().DrawSprite(a.get(), 0, 0, 1, nullptr, false);
  s.R().DrawSprite(a.get(), 0, 0, 1, nullptr, false);
  s.R().DiffLists();
  EXPECT_FALSE(s.R().AnyDirty());
  s.R().Current->Clear();
  s.R().EndFrame();

  // One previous item, two now: the second is new.
  s.R().DrawSprite(a.get(), 30, 30, 1, nullptr, false);
  s.R().EndFrame();
  s.R().DrawSprite(a.get(), 30, 30, 1, nullptr, false);
  s.R().DrawSprite(a.get(), 30, 30, 1, nullptr, false);
  s.R().DiffLists();
  EXPECT_TRUE(s.R().TileDirty(1, 1));
}

TEST(Renderer, AnotherPictureAtTheSamePlaceIsDrawn) {
  // Animation frames side by side in one array, same size, stamps apart:
  // the picture is known by sprite, size and stamp, nothing less.
  screen s(64, 48);
  std::vector<sprite> frames(2);
  for (int i = 0; i < 2; ++i) {
    frames[i].Init("", 16, 16, 0, 0, SPR_FormatPlain, 0, true);
    for (int p = 0; p < 256; ++p) {
      uint16_t v = static_cast<uint16_t>(0x1000 * (i + 1) + p);
      std::memcpy(frames[i].Data.get() + p * 2, &v, 2);
    }
  }
  // The stamps differ by the distance of the records / 32, so that
  // address + stamp x 32 is the same number for both.
  frames[1].Version = NewSpriteVersion();
  frames[0].Version = frames[1].Version + static_cast<uint32_t>(sizeof(sprite) / 32);
  std::vector<queued> one{Item(&frames[0], 8, 8)}, two{Item(&frames[1], 8, 8)};
  s.Frame(one);
  s.Frame(two);
  EXPECT_EQ(s.Display->Presented(), s.Expected());

  // The same sprite with new pixels and a raised stamp is drawn anew.
  frames[1].Data[0] ^= 0xFF;
  frames[1].RaiseVersion();
  s.Frame(two);
  EXPECT_EQ(s.Display->Presented(), s.Expected());
}

TEST(Renderer, ScrollMovesWorldItemsAndDirtiesAllButTheBottomStrip) {
  screen s(800, 600);
  auto a = SolidSprite(10, 10, 0x0F0F);
  // A world item (id 0) at row 30 and a dialog item (id 1) at row 35.
  std::vector<queued> items{Item(a.get(), 100, 30 * 16, 0), Item(a.get(), 300, 35 * 16, 1)};
  s.Frame(items);
  s.R().Scroll(5, -3);
  EXPECT_EQ(DirtyRows(s.R()), (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}));
  // The world item moved with the view; drawn there, it is unchanged.
  items[0].X += 5;
  items[0].Y -= 3;
  s.R().DrawSprite(a.get(), items[0].X, items[0].Y, 0, nullptr, false);
  s.R().DrawSprite(a.get(), items[1].X, items[1].Y, 1, nullptr, false);
  s.R().DiffLists();
  EXPECT_EQ(DirtyRows(s.R()).size(), 28u);
}

TEST(Renderer, LShapedRegionLeavesNoTileDirty) {
  screen s(128, 96);
  s.R().SetDirty(0, 0, 128, 96);
  s.R().Render();
  s.R().SetDirty(16, 16, 16, 48);  // a column of three tiles
  s.R().SetDirty(16, 48, 64, 16);  // and a foot to the right
  s.R().SetDirty(100, 80, 30, 30); // and a corner clipped by the screen
  EXPECT_EQ(s.R().Render(), RES_Ok);
  EXPECT_FALSE(s.R().AnyDirty());
}

TEST(Renderer, DrawingOrderChangeIsRecomposed) {
  screen s(64, 48);
  auto a = SolidSprite(20, 20, 0x1111);
  auto b = SolidSprite(20, 20, 0x2222);
  std::vector<queued> items{Item(a.get(), 0, 0), Item(b.get(), 10, 10)};
  s.Frame(items);
  std::swap(items[0], items[1]);
  s.Frame(items);
  EXPECT_EQ(s.Display->Presented(), s.Expected());
}

TEST(Renderer, TheFirstFrameComposesTheWholeScreen) {
  screen s(70, 50);
  s.Scribble(0x7777);
  auto a = SolidSprite(5, 5, 0x1234);
  std::vector<queued> items{Item(a.get(), 60, 40)};
  s.Frame(items);
  EXPECT_EQ(s.Display->Presented(), s.Expected()) << "nothing of the old picture is left";
}

// Counts comparisons of effects of different kinds: such a comparison
// would read another class's parameters.
class spy_effect : public shift_effect {
public:
  using shift_effect::shift_effect;
  int GetType() const override { return 105; }
  bool Equals(const sprite_effect &o) const override {
    if (!dynamic_cast<const spy_effect *>(&o)) ++Foreign;
    return shift_effect::Equals(o);
  }
  std::unique_ptr<sprite_effect> Clone() const override { return std::make_unique<spy_effect>(DX, DY); }
  static inline int Foreign = 0;
};

TEST(Renderer, EffectsOfDifferentKindsAreNeverCompared) {
  screen s(64, 48);
  auto a = SolidSprite(8, 8, 0x4444);
  std::vector<queued> items{Item(a.get(), 4, 4)};
  items[0].Effects.PushBack(spy_effect(1, 1));
  s.Frame(items);
  items[0].Effects.Clear();
  items[0].Effects.PushBack(shift_effect(1, 1));
  s.Frame(items);
  EXPECT_EQ(spy_effect::Foreign, 0);
  EXPECT_EQ(s.Display->Presented(), s.Expected());
}

TEST(Renderer, NothingIsDrawnWithoutATarget) {
  scoped_display_format format(DisplayFormat());
  auto *display = new headless_display;
  display->FailNext(platform::HEADLESS_CreatePrimary, platform::DISPLAY_Failed);
  video_device video(std::unique_ptr<platform::display>(display), true, 64, 48);
  ASSERT_EQ(video.RenderTarget(), nullptr);
  auto a = SolidSprite(8, 8, 1);
  EXPECT_EQ(video.Renderer->DrawSprite(a.get(), 0, 0, 1, nullptr, false), RES_Ok);
  EXPECT_FALSE(video.Present());
  EXPECT_EQ(video.Renderer->Render(), RES_DirectX);
}

// The hashed comparison gives the dirty tiles of the plain pairwise one:
// every item of this frame takes the first unmatched equal item of the
// previous frame, and an item matched out of order is dirty as well.
TEST(Renderer, DiffListsAgreesWithThePairwiseComparison) {
  screen s(256, 192);
  renderer &r = s.R();
  std::vector<std::unique_ptr<sprite>> pool;
  for (int i = 0; i < 4; ++i)
    pool.push_back(SolidSprite(8 + 5 * i, 6 + 3 * i, static_cast<uint16_t>(i + 1)));
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

  for (int round = 0; round < 200; ++round) {
    std::vector<queued> before, after;
    int n = pick(40);
    for (int i = 0; i < n; ++i) {
      queued q = Item(pool[pick(4)].get(), pick(6) * 16 + pick(3) - 20, pick(5) * 16 + pick(3));
      if (pick(4) == 0) q.Effects.PushBack(tint_effect(pick(2)));
      if (pick(5) == 0) q.Effects.PushBack(shift_effect(pick(2), 0));
      before.push_back(q);
    }
    after = before;
    for (int k = pick(8); k-- > 0 && !after.empty();) {
      int at = pick(static_cast<int>(after.size()));
      switch (pick(5)) {
      case 0:
        after.erase(after.begin() + at);
        break;
      case 1:
        after.insert(after.begin() + at, before[pick(static_cast<int>(before.size()))]);
        break;
      case 2:
        after[at].X += pick(3) - 1;
        break;
      case 3:
        std::swap(after[at], after[pick(static_cast<int>(after.size()))]);
        break;
      case 4:
        after[at].Effects.Clear();
        break;
      }
    }

    r.Current->Clear();
    r.Previous->Clear();
    for (const queued &q : before)
      r.DrawSprite(q.Image, q.X, q.Y, q.ID, &q.Effects, false);
    std::swap(r.Current, r.Previous);
    for (const queued &q : after)
      r.DrawSprite(q.Image, q.X, q.Y, q.ID, &q.Effects, false);

    // The pairwise reference on the renderer's own items.
    std::fill(r.DirtyMap.begin(), r.DirtyMap.end(), 0);
    std::vector<bool> taken(r.Previous->Size());
    int latest = -1;
    for (std::size_t c = 0; c < r.Current->Size(); ++c) {
      const draw_item &ci = (*r.Current)[c];
      int match = -1;
      for (std::size_t p = 0; p < r.Previous->Size() && match < 0; ++p) {
        const draw_item &pi = (*r.Previous)[p];
        if (!taken[p] && pi.Image == ci.Image && pi.ImageWidth == ci.ImageWidth &&
            pi.ImageHeight == ci.ImageHeight && pi.ImageVersion == ci.ImageVersion && pi.X == ci.X &&
            pi.Y == ci.Y && pi.EffectCount() == ci.EffectCount() &&
            (!pi.EffectCount() || EffectListsEqual(*pi.Effects, *ci.Effects))) {
          taken[p] = true;
          match = static_cast<int>(p);
        }
      }
      if (match < 0 || match < latest)
        r.SetDirty(ci.X, ci.Y, ci.Width(), ci.Height());
      else
        latest = match;
    }
    for (std::size_t p = 0; p < r.Previous->Size(); ++p)
      if (!taken[p])
        r.SetDirty((*r.Previous)[p].X, (*r.Previous)[p].Y, (*r.Previous)[p].Width(),
                   (*r.Previous)[p].Height());
    std::vector<uint8_t> expected = r.DirtyMap;

    std::fill(r.DirtyMap.begin(), r.DirtyMap.end(), 0);
    r.DiffLists();
    ASSERT_EQ(r.DirtyMap, expected) << "round " << round;
  }
}

// The central property: whatever happens between frames, after every frame
// the screen equals the frame's items composed from scratch. A scroll
// leaves the bottom 160 rows alone, where the in-game screen keeps its
// panel: an opaque panel over them is drawn last in every frame.
class RendererProperty : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(RendererProperty, EveryFrameEqualsAFullRecomposition) {
  const bool windowed = std::get<0>(GetParam());
  const bool use555 = std::get<1>(GetParam());
  for (unsigned seed = 1; seed <= 12; ++seed) {
    screen s(150, 250, windowed, use555);
    auto panel = SolidSprite(150, 160, 0x4208);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    std::vector<std::unique_ptr<sprite>> pool;
    const uint8_t formats[] = {SPR_FormatPlain, SPR_FormatKeyed, SPR_FormatRle, SPR_FormatAlpha};
    for (int i = 0; i < 10; ++i) {
      int w = 1 + pick(40), h = 1 + pick(40);
      uint16_t base = static_cast<uint16_t>(rng());
      uint8_t format = formats[i % 4];
      pool.push_back(MakeSprite(
          w, h, format,
          [base](int x, int y) {
            return (x * 3 + y) % 5 == 0 ? uint16_t(0) : static_cast<uint16_t>(base + x * 31 + y * 7 + 1);
          },
          [](int x, int y) { return static_cast<uint8_t>((x * 40 + y * 9) & 0xFF); }));
    }
    auto chain = [&](queued &q) {
      q.Effects.Clear();
      bool raw = !q.Image->IsRle();
      if (raw && pick(3) == 0) q.Effects.PushBack(tint_effect(pick(3) * 0x0421));
      if (pick(4) == 0) q.Effects.PushBack(shift_effect(pick(9) - 4, pick(9) - 4));
      if (raw && pick(6) == 0) q.Effects.PushBack(widen_effect());
      if (pick(40) == 0) q.Effects.PushBack(failing_effect());
    };
    auto fresh = [&] {
      queued q = Item(pool[pick(10)].get(), pick(190) - 30, pick(290) - 30, pick(2));
      chain(q);
      return q;
    };

    std::vector<queued> scene;
    for (int i = 0; i < 25; ++i)
      scene.push_back(fresh());

    for (int frame = 0; frame < 40; ++frame) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " frame " << frame);
      if (pick(6) == 0) {
        int dx = pick(21) - 10, dy = pick(21) - 10;
        for (queued &q : scene)
          if (q.ID == 0) q.X += dx, q.Y += dy;
        s.R().Scroll(dx, dy);
      }
      for (int k = pick(6); k-- > 0;) {
        int at = scene.empty() ? 0 : pick(static_cast<int>(scene.size()));
        switch (scene.empty() ? 1 : pick(8)) {
        case 0:
          scene.erase(scene.begin() + at);
          break;
        case 1:
          scene.insert(scene.begin() + at, fresh());
          break;
        case 2:
          scene[at].X += pick(7) - 3, scene[at].Y += pick(7) - 3;
          break;
        case 3:
          chain(scene[at]);
          break;
        case 4:
          scene[at].ID ^= 1;
          break;
        case 5:
          std::swap(scene[at], scene[pick(static_cast<int>(scene.size()))]);
          break;
        case 6: { // new pixels in place, announced by a new stamp
          sprite &img = *scene[at].Image;
          if (!img.IsRle() && img.Data) {
            img.Data[0] = static_cast<uint8_t>(img.Data[0] + 1);
            img.RaiseVersion();
          }
          break;
        }
        case 7:
          scene[at].Image = pool[pick(10)].get();
          chain(scene[at]);
          break;
        }
      }
      switch (pick(12)) {
      case 0:
        s.Display->LoseSurfaces();
        break;
      case 1:
        s.Display->ChangeMode();
        break;
      case 2:
        s.Display->StillDrawing(1 + pick(3));
        break;
      default:
        break;
      }
      scene.push_back(Item(panel.get(), 0, 90));
      s.Frame(scene);
      scene.pop_back();
      ASSERT_EQ(Difference(s.Display->Presented(), s.Expected(), s.Video.Width), "");
      ASSERT_TRUE(s.Display->PaddingIntact());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererProperty, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param) ? "Windowed" : "FullScreen") +
                                  (std::get<1>(info.param) ? "555" : "565");
                         });

// Items of the previous frame queued again: the same items with the same
// effects, so nothing is dirty; refused (nothing queued) for anything
// else than a range of the previous frame whose pictures are as they were.
TEST(Renderer, QueueAgainRepeatsThePreviousFrameOrRefuses) {
  screen s(64, 48);
  auto a = MakeSprite(8, 8, SPR_FormatKeyed, Holes);
  auto b = SolidSprite(5, 5, 0x4321);
  std::vector<queued> items{Item(a.get(), 2, 3), Item(b.get(), 20, 10), Item(a.get(), 30, 30, 0)};
  items[1].Effects.PushBack(shift_effect(3, 1));
  s.Frame(items);
  const uint64_t frame = s.R().FrameNumber() - 1;
  ASSERT_FALSE(s.R().AnyDirty());

  struct refusal {
    const char *what;
    uint64_t frame;
    std::size_t start, count;
  } refusals[] = {
      {"a frame before", frame - 1, 0, 2},
      {"this frame", frame + 1, 0, 2},
      {"past the end", frame, 2, 2},
      {"a world item", frame, 1, 2},
      {"start overflow", frame, ~std::size_t(0), 2},
  };
  for (const refusal &r : refusals) {
    EXPECT_FALSE(s.R().QueueAgain(r.frame, r.start, r.count)) << r.what;
    EXPECT_EQ(s.R().QueuedCount(), 0u) << r.what;
  }
  EXPECT_TRUE(s.R().QueueAgain(frame, 0, 0));
  ASSERT_TRUE(s.R().QueueAgain(frame, 0, 2));
  EXPECT_FALSE(s.R().QueueAgain(frame, 1, 1)) << "its effects are taken";
  ASSERT_EQ(s.R().QueuedCount(), 2u);
  s.R().DrawSprite(a.get(), 30, 30, 0, nullptr, false);
  s.Scribble(0x5555);
  s.Video.Present();
  EXPECT_FALSE(s.R().AnyDirty());
  for (uint16_t v : s.Target())
    ASSERT_EQ(v, 0x5555) << "nothing changed";

  // The effects taken along still hold after the lists were used again.
  EXPECT_FALSE(s.R().QueueAgain(s.R().FrameNumber() - 1, 0, 3)) << "a world item";
  ASSERT_TRUE(s.R().QueueAgain(s.R().FrameNumber() - 1, 0, 2));
  s.R().DrawSprite(a.get(), 30, 30, 0, nullptr, false);
  s.Video.Present();
  EXPECT_FALSE(s.R().AnyDirty());
  ASSERT_TRUE(s.R().QueueAgain(s.R().FrameNumber() - 1, 0, 2));
  s.R().DrawSprite(a.get(), 30, 30, 0, nullptr, false);
  s.R().SetDirty(0, 0, 64, 48);
  s.Video.Present();
  EXPECT_EQ(s.Display->Presented(), s.Expected()) << "composed anew with the effects taken along";

  // A picture whose pixels changed in place is queued anew by its owner.
  b->RaiseVersion();
  EXPECT_FALSE(s.R().QueueAgain(s.R().FrameNumber() - 1, 0, 2));
  EXPECT_EQ(s.R().QueuedCount(), 0u);
}
