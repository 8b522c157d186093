// Sprite blitters against memcpy of the same rows and against SDL2's own
// blits of the same pixels, in one run; the ratios are printed at the end.
// Every blit draws into an 800 x 600 RGB565 surface, as the renderer's work
// surface is, at its top-left corner.
//   plain          sprite::Blit, format 0     vs memcpy of the rows
//   keyed          format 2                   vs SDL_BlitSurface with a colour key, and memcpy
//   rle            format 3                   vs SDL_BlitSurface with colour key and RLE
//   alpha          format 10                  vs SDL per-pixel alpha (ARGB8888 into RGB565)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "graphics/display_format.h"
#include "graphics/sprites/sprite.h"

namespace {

struct size2 {
  int W, H;
};
constexpr int SCREEN_Width = 800, SCREEN_Height = 600;
const size2 BLIT_Sizes[] = {{16, 16}, {64, 64}, {256, 256}, {800, 600}};

// A picture like the game's: an opaque blob with a ragged edge and a few
// holes inside, key (0) around it; alpha 255 inside, a soft edge, 0 outside.
struct picture {
  int W, H;
  std::vector<uint16_t> Color;
  std::vector<uint8_t> Alpha;
};

picture MakePicture(int w, int h) {
  picture p{w, h, std::vector<uint16_t>(size_t(w) * h), std::vector<uint8_t>(size_t(w) * h)};
  std::mt19937 rng(uint32_t(w * 131 + h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
      double d = std::sqrt(dx * dx + dy * dy) + (rng() % 100) * 0.0008;
      size_t i = size_t(y) * w + x;
      bool inside = d < 0.95 && rng() % 50 != 0;
      p.Color[i] = inside ? uint16_t(rng() | 0x0821) : 0;
      p.Alpha[i] = !inside ? 0 : d > 0.85 ? uint8_t((0.95 - d) * 2550) : 255;
    }
  return p;
}

void FillSprite(sprite &s, const picture &p, uint8_t format) {
  uint8_t raw = format == SPR_FormatRle ? uint8_t(SPR_FormatKeyed) : format;
  s.Init("", p.W, p.H, 0, 0, raw, 0, true);
  int bpp = s.BytesPerPixel();
  for (size_t i = 0; i < p.Color.size(); ++i) {
    s.Data[i * bpp] = uint8_t(p.Color[i]);
    s.Data[i * bpp + 1] = uint8_t(p.Color[i] >> 8);
    if (bpp == 3) s.Data[i * bpp + 2] = p.Alpha[i];
  }
  if (raw != format) s.Convert(format);
}

std::map<size2 const *, picture> Pictures;
const picture &PictureFor(const size2 &sz) {
  auto it = Pictures.find(&sz);
  if (it == Pictures.end()) it = Pictures.emplace(&sz, MakePicture(sz.W, sz.H)).first;
  return it->second;
}

void Ours(benchmark::State &state, const size2 *sz, uint8_t format) {
  sprite s;
  FillSprite(s, PictureFor(*sz), format);
  std::vector<uint16_t> target(size_t(SCREEN_Width) * SCREEN_Height, 0x1234);
  for (auto _ : state) {
    s.Blit(0, 0, target.data(), SCREEN_Width * 2, SCREEN_Width, SCREEN_Height, 0, 255);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * sz->W * sz->H * 2);
}

void Memcpy(benchmark::State &state, const size2 *sz) {
  std::vector<uint16_t> src(size_t(sz->W) * sz->H, 0x4321), dst(size_t(SCREEN_Width) * SCREEN_Height);
  for (auto _ : state) {
    for (int y = 0; y < sz->H; ++y)
      std::memcpy(dst.data() + size_t(y) * SCREEN_Width, src.data() + size_t(y) * sz->W, size_t(sz->W) * 2);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * sz->W * sz->H * 2);
}

enum sdl_kind { SDL_Key, SDL_Rle, SDL_Alpha };

void Sdl(benchmark::State &state, const size2 *sz, sdl_kind kind) {
  const picture &p = PictureFor(*sz);
  SDL_Surface *src;
  if (kind == SDL_Alpha) {
    src = SDL_CreateRGBSurfaceWithFormat(0, p.W, p.H, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < p.H; ++y)
      for (int x = 0; x < p.W; ++x) {
        uint16_t c = p.Color[size_t(y) * p.W + x];
        uint32_t r = (c >> 11) << 3, g = ((c >> 5) & 63) << 2, b = (c & 31) << 3;
        uint32_t a = p.Alpha[size_t(y) * p.W + x];
        reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(src->pixels) + y * src->pitch)[x] =
            a << 24 | r << 16 | g << 8 | b;
      }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  } else {
    src = SDL_CreateRGBSurfaceWithFormat(0, p.W, p.H, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < p.H; ++y)
      std::memcpy(static_cast<uint8_t *>(src->pixels) + y * src->pitch, p.Color.data() + size_t(y) * p.W,
                  size_t(p.W) * 2);
    SDL_SetColorKey(src, SDL_TRUE, 0);
    if (kind == SDL_Rle) SDL_SetSurfaceRLE(src, 1);
  }
  SDL_Surface *dst =
      SDL_CreateRGBSurfaceWithFormat(0, SCREEN_Width, SCREEN_Height, 16, SDL_PIXELFORMAT_RGB565);
  SDL_FillRect(dst, nullptr, 0x1234);
  SDL_BlitSurface(src, nullptr, dst, nullptr); // encodes the RLE form once
  for (auto _ : state) {
    SDL_Rect at{0, 0, p.W, p.H};
    SDL_BlitSurface(src, nullptr, dst, &at);
    benchmark::DoNotOptimize(dst->pixels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * sz->W * sz->H * 2);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

std::string Name(const char *what, const size2 &sz) {
  return std::string(what) + "/" + std::to_string(sz.W) + "x" + std::to_string(sz.H);
}

} // namespace

int main(int argc, char **argv) {
  SetDisplayFormat(display_format::Rgb565());
  for (const size2 &sz : BLIT_Sizes) {
    benchmark::RegisterBenchmark(Name("memcpy", sz).c_str(), Memcpy, &sz);
    benchmark::RegisterBenchmark(Name("plain", sz).c_str(), Ours, &sz, uint8_t(SPR_FormatPlain));
    benchmark::RegisterBenchmark(Name("keyed", sz).c_str(), Ours, &sz, uint8_t(SPR_FormatKeyed));
    benchmark::RegisterBenchmark(Name("sdl_key", sz).c_str(), Sdl, &sz, SDL_Key);
    benchmark::RegisterBenchmark(Name("rle", sz).c_str(), Ours, &sz, uint8_t(SPR_FormatRle));
    benchmark::RegisterBenchmark(Name("sdl_rle", sz).c_str(), Sdl, &sz, SDL_Rle);
    benchmark::RegisterBenchmark(Name("alpha", sz).c_str(), Ours, &sz, uint8_t(SPR_FormatAlpha));
    benchmark::RegisterBenchmark(Name("sdl_alpha", sz).c_str(), Sdl, &sz, SDL_Alpha);
  }
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Speed ratios: how many times faster ours is than the reference (> 1 is
  // faster), with the goal where there is one.
  std::printf("\n%-10s %-22s %8s %s\n", "size", "ratio", "value", "goal");
  for (const size2 &sz : BLIT_Sizes) {
    auto t = [&](const char *what) {
      auto it = reporter.Times.find(Name(what, sz));
      return it == reporter.Times.end() ? 0.0 : it->second;
    };
    struct row {
      const char *label, *ours, *ref, *goal;
    } rows[] = {
        {"plain vs memcpy", "plain", "memcpy", sz.W >= 64 ? ">= 0.9" : ""},
        {"keyed vs SDL key", "keyed", "sdl_key", ">= 1.5"},
        {"keyed vs memcpy", "keyed", "memcpy", ">= 0.6"},
        {"rle vs SDL RLE", "rle", "sdl_rle", ">= 1.0"},
        {"alpha vs SDL alpha", "alpha", "sdl_alpha", ""},
    };
    for (const row &r : rows) {
      double ours = t(r.ours), ref = t(r.ref);
      if (ours > 0 && ref > 0)
        std::printf("%-10s %-22s %8.2f %s\n", (std::to_string(sz.W) + "x" + std::to_string(sz.H)).c_str(),
                    r.label, ref / ours, r.goal);
    }
  }
  return 0;
}
