// The world's own work on a map of the standard size (8192 x 8192 px, 512 x
// 512 path cells) covered with ground tiles:
// - world steps with 100, 500 and 2,000 idle active objects (goal: 2,000 at
//   100 times real time, 2,400 steps a second);
// - the move costs of the whole map brought up to date;
// - the fog decay of one side, which every side does on every eighth step;
// - loading a generated level (a mission's worth of ground, types and
//   objects), side by side with inflating its archive's entries alone
//   (goal: within 1.5 times).
// The ratios are printed after the run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/deflate_streams.h"
#include "bench/ratio_reporter.h"
#include "engine/files/archive.h"
#include "engine/result.h"
#include "platform/host_file.h"
#include "tests/testing/temp_dir.h"
#include "tools/level_builder/headless_world.h"
#include "tools/level_builder/level_builder.h"
#include "world/objects/world_object.h"
#include "world/sides/fog_map.h"
#include "world/types/ground_type.h"
#include "world/types/object_type.h"
#include "world/world.h"

namespace {

constexpr int WORLD_StandardCells = WORLD_StandardSizeXY / WORLD_CellPixels;
constexpr int32_t TYPE_Ground = 1, TYPE_Idle = 2, TYPE_Rock = 3;

// Ground everywhere, two sides, and the idle objects spread at random.
std::unique_ptr<headless_world> IdleWorld(int idle) {
  auto h = std::make_unique<headless_world>(0);
  world &w = *h->World;
  object_type ground, unit;
  ground.TypeID = TYPE_Ground;
  ground.Flags = WithSubclass(CLASS_Ground, 2);
  ground.SizeX = ground.SizeY = fixed(32);
  ground.SizeZ = fixed(2);
  unit.TypeID = TYPE_Idle;
  unit.Flags = uint32_t(CLASS_Infantry) | TF_Active;
  unit.SizeX = unit.SizeY = fixed(16);
  unit.SizeZ = fixed(32);
  object_type &g = static_cast<object_type &>(*w.Types.Add(ground));
  object_type &u = static_cast<object_type &>(*w.Types.Add(unit));
  for (int y = -4096; y < 4096; y += 32)
    for (int x = -4096; x < 4096; x += 32)
      w.SpawnObject(g, fixed(x), fixed(y), fixed(-2));
  std::mt19937 rng(5);
  for (int i = 0; i < idle; ++i)
    w.SpawnObject(u, fixed(static_cast<int>(rng() % 8000) - 4000),
                  fixed(static_cast<int>(rng() % 8000) - 4000), fixed(0));
  for (int side : {1, 2}) {
    fog_map &m = w.Sides.Maps.emplace_back(WORLD_StandardCells, WORLD_StandardCells);
    m.SideId = side;
  }
  return h;
}

void BM_StepsWithIdleObjects(benchmark::State &state, int idle) {
  std::unique_ptr<headless_world> h = IdleWorld(idle);
  for (auto _ : state)
    h->World->Step(1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_StepsWithIdleObjects, 100, 100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StepsWithIdleObjects, 500, 500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StepsWithIdleObjects, 2000, 2000)->Unit(benchmark::kMicrosecond);

void BM_UpdateMoveCostsWholeMap(benchmark::State &state) {
  std::unique_ptr<headless_world> h = IdleWorld(2000);
  world &w = *h->World;
  object_type rock;
  rock.TypeID = TYPE_Rock;
  rock.Flags = WithSubclass(CLASS_Obstacle, 1);
  rock.SizeX = rock.SizeY = fixed(48);
  rock.SizeZ = fixed(40);
  object_type &r = static_cast<object_type &>(*w.Types.Add(rock));
  std::mt19937 rng(6);
  for (int i = 0; i < 2000; ++i)
    w.SpawnObject(r, fixed(static_cast<int>(rng() % 8000) - 4000),
                  fixed(static_cast<int>(rng() % 8000) - 4000), fixed(0));
  const rect2d all(w.Bounds.x0, w.Bounds.y0, w.Bounds.x1, w.Bounds.y1);
  for (auto _ : state)
    w.UpdateMoveCosts(all);
  state.counters["cells"] = static_cast<double>(w.PathFinder->Width) * w.PathFinder->Height;
}
BENCHMARK(BM_UpdateMoveCostsWholeMap)->Unit(benchmark::kMillisecond);

void BM_DecayFogPerSide(benchmark::State &state) {
  fog_map m(WORLD_StandardCells, WORLD_StandardCells);
  // Fog as play leaves it: revealed discs all over, some permanent cells.
  for (int i = 0; i < 400; ++i)
    m.Reveal((i * 977) % 8192 - 4096, (i * 1663) % 8192 - 4096, i % 12);
  for (int i = 0; i < m.Stride() * m.Rows(); i += 97)
    m.Cells()[i] |= FOG_Permanent;
  for (auto _ : state) {
    m.Decay();
    benchmark::DoNotOptimize(m.Cells());
    benchmark::ClobberMemory();
  }
  const double bytes = static_cast<double>(m.Stride()) * m.Rows();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DecayFogPerSide)->Unit(benchmark::kMicrosecond);

// ---- loading a generated level --------------------------------------------

// Pixels that deflate about as game pictures do: shaded blobs on a
// transparent key with a little noise.
void Paint(object_type &type, std::mt19937 &rng) {
  for (std::size_t f = 0; f < type.Frames.Count(); ++f) {
    sprite &s = type.Frames[f];
    const int cx = s.Width / 2, cy = s.Height / 2, r2 = cx * cx;
    for (int y = 0; y < s.Height; ++y)
      for (int x = 0; x < s.Width; ++x) {
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        const uint16_t shade = static_cast<uint16_t>(
            d > r2 ? 0 : 0x7BEF - d * 8 + static_cast<int>(f) * 0x21 + (rng() % 3) * 0x21);
        std::memcpy(s.Data.get() + 2 * (static_cast<std::size_t>(y) * s.Width + x), &shade, 2);
      }
  }
}

// A level of the standard size as a mission might be: ground tiles
// everywhere (8 kinds of tile), 12 unit types of 8 directions x 24 frames
// of 48 x 48 px, 24 building and scenery types of 4 frames of 96 x 96 px,
// 1,500 objects of them, two sides, texts and a script.
struct generated_level {
  generated_level() {
    level_builder built("generated", WORLD_StandardSizeXY, WORLD_StandardSizeXY);
    std::mt19937 rng(7);
    for (int t = 0; t < 8; ++t)
      Paint(*built.AddGround(TYPE_Ground + t, ("turf" + std::to_string(t)).c_str(), 0, 4), rng);
    for (int y = -4096; y < 4096; y += 32)
      for (int x = -4096; x < 4096; x += 32)
        built.AddObject(TYPE_Ground + ((x + y) / 32 & 7), x, y, -2);
    for (int t = 0; t < 12; ++t)
      Paint(*built.AddType(KIND_Object, 10 + t, ("unit" + std::to_string(t)).c_str(),
                           uint32_t(TF_Active) | CLASS_Infantry, 16, 16, 40, 8 * 24, 48, 48),
            rng);
    for (int t = 0; t < 24; ++t)
      Paint(*built.AddType(KIND_Object, 30 + t, ("house" + std::to_string(t)).c_str(),
                           t % 2 ? CLASS_Building : WithSubclass(CLASS_Obstacle, t % 4), 64, 64, 80, 4, 96,
                           96),
            rng);
    for (int i = 0; i < 1500; ++i) {
      const int32_t type =
          i % 3 ? 10 + static_cast<int32_t>(rng() % 12) : 30 + static_cast<int32_t>(rng() % 24);
      built.AddObject(type, static_cast<int>(rng() % 8000) - 4000, static_cast<int>(rng() % 8000) - 4000, 0,
                      1 + static_cast<int>(i % 2));
    }
    built.AddSide(1);
    built.AddSide(2);
    built.SetRelation(1, 2, -1);
    built.AddText(u"Generated");
    built.SetScript("function Hello() return 1 end");
    if (built.Write(Dir.Path(), "generated.lvl") != RES_Ok) std::abort();
  }
  testing_support::temp_dir Dir;
};

generated_level &Level() {
  static generated_level level;
  return level;
}

void BM_LoadGeneratedLevel(benchmark::State &state) {
  const std::string dir = Level().Dir.Path();
  for (auto _ : state) {
    // The new world is made before the load and goes after it, as the
    // level start makes and the session drops it; neither is the load.
    state.PauseTiming();
    auto h = std::make_unique<headless_world>(0);
    state.ResumeTiming();
    if (h->Load(dir, "generated.lvl") != RES_Ok) {
      state.SkipWithError("the level does not load");
      break;
    }
    benchmark::DoNotOptimize(h->World->Objects.OtherSlots());
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadGeneratedLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

// The reference: every entry of the level archive read and inflated into a
// block of its own, kept until the pass ends as the loaded frames are.
void BM_InflateLevelArchive(benchmark::State &state) {
  const std::string path = Level().Dir.File("generated.arh");
  const std::vector<raw_stream> streams = StreamsOf(path);
  int fd = platform::HostOpen(path.c_str(), platform::HOST_Read);
  z_stream z{};
  inflateInit2(&z, -15);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<unsigned char[]>> kept;
    bytes += InflateStreams(fd, z, streams, kept);
    state.PauseTiming();
    kept.clear();
    state.ResumeTiming();
  }
  inflateEnd(&z);
  platform::HostClose(fd);
  state.counters["entries"] = static_cast<double>(streams.size());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_InflateLevelArchive)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-48s %12s %s\n", "", "measured", "goal");
  for (const char *idle : {"100", "500", "2000"}) {
    const double us = reporter.Times[std::string("BM_StepsWithIdleObjects/") + idle];
    if (us > 0)
      std::printf("%-48s %9.0f /s %s\n", (std::string("world steps, ") + idle + " idle objects").c_str(),
                  1e6 / us, std::string(idle) == "2000" ? "2400 /s (100 x real time)" : "");
  }
  const double load = reporter.Times["BM_LoadGeneratedLevel"],
               inflate = reporter.Times["BM_InflateLevelArchive"];
  if (load > 0 && inflate > 0)
    std::printf("%-48s %11.2fx %s\n", "level load / inflating its archive alone", load / inflate, "<= 1.5x");
  benchmark::Shutdown();
  return 0;
}
