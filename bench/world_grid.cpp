// The spatial grid and the object table on worlds of the standard size
// (8192 x 8192 px): Query beside a brute-force scan of every object, at
// 1,000 and 10,000 objects, for a unit's sight square (half-size 300 px,
// active objects) and for the box an 800 x 600 view searches (every
// object); Move within a cell and across cells; BuildVisibleList with 2,000
// objects under the view beside the plain rules (tests/world/grid); and the
// object table's churn of 1,000 particles spawned and 1,000 removed per
// world step, purged 33 steps later. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/trig_tables.h"
#include "tests/world/grid/grid_fixtures.h"
#include "tests/world/grid/visible_list_reference.h"
#include "world/grid/spatial_grid.h"
#include "world/objects/object_table.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"

using grid_testing::grid_scene;
using grid_testing::Px;

namespace {

constexpr int QUERY_HalfWorld = 4096;
constexpr int QUERY_Sight = 300;
constexpr int QUERY_Centres = 64;

spatial_grid StandardGrid() {
  return spatial_grid(Px(-QUERY_HalfWorld), Px(-QUERY_HalfWorld), Px(-256), 64, 64, 2);
}

// A level's mix: ground pieces below the ground (a fifth, 64 to 256 px),
// and standing things of 16 to 64 px, now and then a building of up to
// 256 px; a third of the types active.
struct bench_world {
  spatial_grid Grid = StandardGrid();
  grid_scene Scene;
  std::vector<world_object *> All;

  bench_world(int count, int inBox = 0, unsigned seed = 1) {
    std::mt19937 rng(seed);
    auto place = [&](int x0, int y0, int span) {
      const bool ground = rng() % 5 == 0;
      const int size =
          ground ? 64 + int(rng() % 193) : (rng() % 20 == 0 ? 64 + int(rng() % 193) : 16 + int(rng() % 49));
      const int x = x0 + int(rng() % unsigned(span)), y = y0 + int(rng() % unsigned(span));
      // Types 0 ground, 2 and 3 active, 1, 4 and 5 passive.
      const std::size_t type = ground ? 0 : 1 + rng() % 5;
      world_object &o = Scene.Place(Grid, type, x, y, ground ? -16 : (rng() % 10 == 0 ? 8 : 0), size,
                                    ground ? size : size / 2 + 8, ground ? 16 : size);
      All.push_back(&o);
    };
    // inBox objects under the view at the origin, the rest anywhere.
    const int e = ViewExtent(800, 600).ToInt();
    for (int i = 0; i < inBox; ++i)
      place(-e, -e, 2 * e - 64);
    for (int i = inBox; i < count; ++i)
      place(-QUERY_HalfWorld, -QUERY_HalfWorld, 2 * QUERY_HalfWorld - 256);
    for (int i = 0; i < QUERY_Centres; ++i) {
      const fixed cx = Px(int(rng() % 7000) - 3500), cy = Px(int(rng() % 7000) - 3500);
      ScreenBoxes.push_back(spatial_grid::ViewBox(cx, cy, 800, 600, Grid.GetBox().z0, Grid.GetBox().z1));
      SightBoxes.push_back(box3d(cx - Px(QUERY_Sight), cy - Px(QUERY_Sight), Px(0), cx + Px(QUERY_Sight),
                                 cy + Px(QUERY_Sight), Grid.GetBox().z1));
    }
  }

  const box3d &Box(int which, bool screen) const {
    return (screen ? ScreenBoxes : SightBoxes)[static_cast<std::size_t>(which % QUERY_Centres)];
  }

  std::vector<box3d> ScreenBoxes, SightBoxes;
};

bench_world &World(int count) {
  static std::map<int, std::unique_ptr<bench_world>> worlds;
  auto &w = worlds[count];
  if (!w) w = std::make_unique<bench_world>(count);
  return *w;
}

// Every object tested, as a query without the grid would.
void BruteForce(const std::vector<world_object *> &all, const box3d &box, object_array<world_object> &result,
                uint32_t mask, uint32_t value) {
  result.Clear();
  for (world_object *o : all)
    if ((o->Type->Flags & mask) == value && o->X < box.x1 && box.x0 < o->X + o->SizeX && o->Y < box.y1 &&
        box.y0 < o->Y + o->SizeY && o->Z < box.z1 && box.z0 < o->Z + o->SizeZ)
      result.PushBack(o);
}

void Query(benchmark::State &state, int count, bool screen, bool grid) {
  bench_world &w = World(count);
  object_array<world_object> result;
  const uint32_t mask = screen ? 0u : uint32_t(TF_Active);
  int i = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    box3d box = w.Box(i++, screen);
    if (grid)
      w.Grid.Query(box, result, mask, mask);
    else
      BruteForce(w.All, box, result, mask, mask);
    found += result.Size();
    benchmark::DoNotOptimize(result.Data());
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  if (grid) {
    // What the grid reads: the entries of the cells under the boxes.
    std::size_t entries = 0;
    for (int c = 0; c < QUERY_Centres; ++c) {
      box3d box = w.Box(c, screen);
      const grid_cell lo = w.Grid.CellOf(box.x0, box.y0, box.z0);
      const grid_cell hi = w.Grid.CellOf(box.x1 - Px(1), box.y1 - Px(1), box.z1 - Px(1));
      for (int32_t z = lo.Z; z <= hi.Z; ++z)
        for (int32_t y = lo.Y; y <= hi.Y; ++y)
          for (int32_t x = lo.X; x <= hi.X; ++x)
            entries += w.Grid.CellEntries(x, y, z).Size();
    }
    state.counters["entries"] = static_cast<double>(entries) / QUERY_Centres;
  }
}

// Objects walking to and fro by 1 px within their cells, or by 128 px
// across them.
void Move(benchmark::State &state, bool across) {
  bench_world &w = World(10000);
  const fixed step = across ? Px(128) : Px(1);
  std::vector<world_object *> movers;
  for (world_object *o : w.All)
    if (across || (o->X + o->SizeX + Px(2)).Raw >> 15 == o->X.Raw >> 15) movers.push_back(o);
  std::size_t i = 0;
  bool back = false;
  for (auto _ : state) {
    world_object &o = *movers[i];
    w.Grid.Move(o, back ? o.X - step : o.X + step, o.Y, o.Z);
    if (++i == movers.size()) i = 0, back = !back;
  }
  state.counters["movers"] = static_cast<double>(movers.size());
}

void Visible(benchmark::State &state, bool grid) {
  static bench_world w(10000, 2000, 7);
  const box3d view = spatial_grid::ViewBox(Px(0), Px(0), 800, 600, Px(-256), Px(256));
  object_array<world_object> visible;
  std::size_t listed = 0;
  for (auto _ : state) {
    if (grid) {
      w.Grid.BuildVisibleList(view, visible);
      listed += visible.Size();
      for (world_object *o : visible)
        o->Flags &= ~OF_Queried;
    } else {
      std::vector<world_object *> plain = grid_testing::PlainVisibleList(w.Grid, view);
      listed += plain.size();
      benchmark::DoNotOptimize(plain.data());
    }
  }
  state.counters["listed"] = static_cast<double>(listed) / static_cast<double>(state.iterations());
}

// A step of particle play: 1,000 particles spawned, the 1,000 spawned 24
// steps ago removed, then the purge; the table holds 24,000 live particles
// and 33,000 removed ones waiting.
void Churn(benchmark::State &state) {
  object_type particle;
  particle.TypeID = 1;
  particle.Flags = TF_Active | 1;
  object_table table;
  std::vector<std::vector<world_object *>> ages(24);
  auto step = [&](std::size_t s) {
    std::vector<world_object *> &born = ages[s % ages.size()];
    for (world_object *o : born)
      table.Remove(*o);
    born.clear();
    for (int k = 0; k < 1000; ++k) {
      auto o = std::make_unique<world_object>();
      o->Init(&particle, fixed(k), fixed(0), fixed(0), nullptr);
      born.push_back(table.Add(std::move(o)));
    }
    table.Purge();
  };
  std::size_t s = 0;
  for (; s < 100; ++s) // into the steady state
    step(s);
  for (auto _ : state)
    step(s++);
  state.counters["slots"] = static_cast<double>(table.ActiveSlots());
}

std::string QueryName(bool grid, int count, bool screen) {
  return std::string(grid ? "grid" : "brute") + "/" + (screen ? "screen" : "sight") + "/" +
         std::to_string(count);
}

} // namespace

int main(int argc, char **argv) {
  for (int count : {1000, 10000})
    for (bool screen : {false, true})
      for (bool grid : {true, false})
        benchmark::RegisterBenchmark(QueryName(grid, count, screen).c_str(), Query, count, screen, grid);
  benchmark::RegisterBenchmark("move/within_cell", Move, false);
  benchmark::RegisterBenchmark("move/across_cells", Move, true);
  benchmark::RegisterBenchmark("visible/grid", Visible, true)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("visible/plain", Visible, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("table/churn_step", Churn)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Speed ratios: how many times faster the grid is than the reference.
  auto t = [&](const std::string &name) {
    auto it = reporter.Times.find(name);
    return it == reporter.Times.end() ? 0.0 : it->second;
  };
  std::printf("\n%-34s %8s %s\n", "ratio", "value", "goal");
  for (int count : {1000, 10000})
    for (bool screen : {false, true}) {
      const double grid = t(QueryName(true, count, screen)), brute = t(QueryName(false, count, screen));
      if (grid > 0 && brute > 0)
        std::printf(
            "%-34s %8.1f %s\n",
            ("query vs brute force, " + std::string(screen ? "screen " : "sight ") + std::to_string(count))
                .c_str(),
            brute / grid, count == 10000 && screen ? ">= 20" : "");
    }
  const double within = t("move/within_cell"), across = t("move/across_cells");
  if (within > 0 && across > 0)
    std::printf("%-34s %8.1f\n", "move across vs within a cell (cost)", across / within);
  const double visible = t("visible/grid"), plain = t("visible/plain");
  if (visible > 0 && plain > 0) std::printf("%-34s %8.1f\n", "visible list vs plain rules", plain / visible);
  // The world steps 24 times a second.
  const double churn = t("table/churn_step");
  if (churn > 0) std::printf("%-34s %8.4f\n", "churn step, share of a world step", churn * 1e-6 * 24);
  return 0;
}
