// Frames of the dirty-tile renderer on an 800 x 600 screen with 2,000
// queued 16 x 16 sprites (plain squares, and round figures with transparent
// corners, keyed raw or run-length): an unchanged frame,
// a typical frame (300 items moved), a fully dirty frame and a scroll,
// beside a naive full redraw of the same items and two memcpys of a frame.
// Goals: unchanged < 5% of the full redraw; fully dirty within 2.5x of the
// two memcpys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "graphics/display_format.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/video_device.h"
#include "platform/headless_display.h"

namespace {

constexpr int RENDER_Width = 800, RENDER_Height = 600, RENDER_Items = 2000;

struct item {
  sprite *Image;
  int X, Y;
};

struct scene {
  scene() : Video(std::make_unique<platform::headless_display>(), true, RENDER_Width, RENDER_Height) {
    std::mt19937 rng(1);
    for (int i = 0; i < 12; ++i) {
      auto s = std::make_unique<sprite>();
      s->Init("", 16, 16, 0, 0, i % 3 == 0 ? SPR_FormatPlain : SPR_FormatKeyed, 0, true);
      for (int p = 0; p < 256; ++p) {
        int dx = p % 16 * 2 - 15, dy = p / 16 * 2 - 15;
        bool outside = i % 3 != 0 && dx * dx + dy * dy > 15 * 15;
        uint16_t v = outside ? 0 : static_cast<uint16_t>(rng() | 1);
        std::memcpy(s->Data.get() + p * 2, &v, 2);
      }
      if (i % 3 == 2) s->Convert(SPR_FormatRle);
      Pool.push_back(std::move(s));
    }
    for (int i = 0; i < RENDER_Items; ++i)
      Items.push_back({Pool[rng() % Pool.size()].get(), static_cast<int>(rng() % (RENDER_Width - 8)) - 8,
                       static_cast<int>(rng() % (RENDER_Height - 8)) - 8});
    Queue();
    Video.Renderer->EndFrame();
  }
  void Queue() {
    for (const item &i : Items)
      Video.Renderer->DrawSprite(i.Image, i.X, i.Y, 0, nullptr, false);
  }

  scoped_display_format Format{DisplayFormat()};
  video_device Video;
  std::vector<std::unique_ptr<sprite>> Pool;
  std::vector<item> Items;
};

void Unchanged(benchmark::State &state) {
  scene s;
  for (auto _ : state) {
    s.Queue();
    s.Video.Renderer->EndFrame();
  }
}
BENCHMARK(Unchanged)->Unit(benchmark::kMicrosecond);

void Typical(benchmark::State &state) {
  scene s;
  std::mt19937 rng(2);
  for (auto _ : state) {
    for (int k = 0; k < 300; ++k) {
      item &i = s.Items[rng() % RENDER_Items];
      i.X = std::clamp(i.X + static_cast<int>(rng() % 5) - 2, -8, RENDER_Width - 9);
      i.Y = std::clamp(i.Y + static_cast<int>(rng() % 5) - 2, -8, RENDER_Height - 9);
    }
    s.Queue();
    s.Video.Renderer->EndFrame();
  }
}
BENCHMARK(Typical)->Unit(benchmark::kMicrosecond);

void FullyDirty(benchmark::State &state) {
  scene s;
  for (auto _ : state) {
    s.Video.Renderer->SetDirty(0, 0, RENDER_Width, RENDER_Height);
    s.Queue();
    s.Video.Renderer->EndFrame();
  }
}
BENCHMARK(FullyDirty)->Unit(benchmark::kMicrosecond);

void Scroll(benchmark::State &state) {
  scene s;
  int step = 0;
  for (auto _ : state) {
    int dx = (step++ & 1) ? 3 : -3;
    s.Video.Renderer->Scroll(dx, 2 * dx);
    for (item &i : s.Items)
      i.X += dx, i.Y += 2 * dx;
    s.Queue();
    s.Video.Renderer->EndFrame();
  }
}
BENCHMARK(Scroll)->Unit(benchmark::kMicrosecond);

// Every item drawn straight into the target after clearing it.
void NaiveFullRedraw(benchmark::State &state) {
  scene s;
  platform::display_surface *target = s.Video.RenderTarget();
  for (auto _ : state) {
    platform::surface_desc d;
    s.Video.LockSurface(target, &d);
    auto *px = static_cast<uint8_t *>(d.Pixels);
    for (int y = 0; y < RENDER_Height; ++y)
      std::memset(px + static_cast<std::size_t>(y) * d.Pitch, 0, RENDER_Width * 2);
    for (const item &i : s.Items)
      i.Image->Blit(i.X, i.Y, px, d.Pitch, RENDER_Width, RENDER_Height, 0, 255);
    s.Video.UnlockSurface(target);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(NaiveFullRedraw)->Unit(benchmark::kMicrosecond);

void TwoMemcpys(benchmark::State &state) {
  std::vector<uint8_t> a(RENDER_Width * RENDER_Height * 2, 1), b(RENDER_Width * RENDER_Height * 2),
      c(RENDER_Width * RENDER_Height * 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    std::memcpy(c.data(), b.data(), b.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TwoMemcpys)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The callers' part of every frame: 2,000 items queued, nothing composed.
void QueueingAlone(benchmark::State &state) {
  scene s;
  for (auto _ : state) {
    s.Queue();
    s.Video.Renderer->Current->Clear();
  }
}
BENCHMARK(QueueingAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double full = reporter.Times["NaiveFullRedraw"], copies = reporter.Times["TwoMemcpys"];
  std::printf("\n%-40s %8s %s\n", "frame", "ratio", "goal");
  if (full > 0 && reporter.Times["Unchanged"] > 0)
    std::printf("%-40s %7.1f%% %s\n", "unchanged / naive full redraw",
                100 * reporter.Times["Unchanged"] / full, "< 5%");
  if (full > 0 && reporter.Times["Typical"] > 0)
    std::printf("%-40s %7.1f%%\n", "typical / naive full redraw", 100 * reporter.Times["Typical"] / full);
  if (copies > 0 && reporter.Times["FullyDirty"] > 0)
    std::printf("%-40s %7.2fx %s\n", "fully dirty / two memcpys", reporter.Times["FullyDirty"] / copies,
                "<= 2.5x");
  if (copies > 0 && reporter.Times["Scroll"] > 0)
    std::printf("%-40s %7.2fx\n", "scroll / two memcpys", reporter.Times["Scroll"] / copies);
  return 0;
}
