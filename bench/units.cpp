// Units walking in a world of the standard size (512 x 512 path cells) on
// a map of rooms: world steps per second with 200, 1,000 and 2,000 soldiers
// walking to random goals, each given a new goal when its move ends (path
// requests included), beside real time (24 steps a second) and the goal of
// ten times real time for 1,000 walkers. Then the worst single step when
// nine soldiers on a maze are ordered to points they cannot reach, beside
// the world's step budget of 1/24 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "control/orders/movement_orders.h"
#include "control/units/unit_mind.h"
#include "engine/trig_tables.h"
#include "tests/testing/generated_maps.h"
#include "tools/level_builder/headless_world.h"
#include "world/units/unit_object.h"

namespace {

constexpr int WORLD_Cells = WORLD_StandardSizeXY / WORLD_CellPixels;

// A soldier type with the animations a walker plays.
std::unique_ptr<unit_type> Walker() {
  auto t = std::make_unique<unit_type>();
  t->TypeID = 1;
  t->SetName("walker");
  t->SizeX = t->SizeY = fixed(12);
  t->SizeZ = fixed(24);
  t->Flags = uint32_t(TF_Active) | CLASS_Infantry;
  int32_t first = 0;
  for (int32_t code : {UA_Stand, UA_Lie, UA_LieDown, UA_GetUp, UA_Walk, UA_Crawl, UA_DieStanding}) {
    dir_anim_record r(code);
    r.FirstFrame = first;
    r.FrameCount = 16;
    r.Speed = ANIM_Cycle / 8;
    t->Anims.PushBack(r);
    first += 16;
  }
  return t;
}

// A world whose path costs come from a generated map, with soldiers on the
// open cells that one flood from the first open cell reaches.
struct scene {
  explicit scene(const testing_support::grid_map &map) {
    BuildTrigTables();
    testing_support::ApplyGridMap(map, *Headless.World->PathFinder);
    Type = static_cast<unit_type *>(Headless.World->Types.Add(*Walker()));
    path_finder &paths = *Headless.World->PathFinder;
    std::vector<char> seen(size_t(WORLD_Cells * WORLD_Cells), 0);
    int sx = 0, sy = 0;
    map.Find('.', sx, sy);
    std::deque<std::pair<int, int>> open{{sx, sy}};
    seen[size_t(sy * WORLD_Cells + sx)] = 1;
    while (!open.empty()) {
      auto [x, y] = open.front();
      open.pop_front();
      Open.push_back({x, y});
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          path_cell *c = paths.GetCell(x + dx, y + dy);
          if (!c || c->Cost >= paths.BlockedCost || seen[size_t((y + dy) * WORLD_Cells + x + dx)]) continue;
          seen[size_t((y + dy) * WORLD_Cells + x + dx)] = 1;
          open.push_back({x + dx, y + dy});
        }
    }
  }
  world &W() { return *Headless.World; }
  point2d Point(std::pair<int, int> cell) {
    return point2d(W().Bounds.x0 + fixed::FromRaw(cell.first * 4096),
                   W().Bounds.y0 + fixed::FromRaw(cell.second * 4096));
  }
  std::pair<int, int> RandomOpen() { return Open[Rng() % Open.size()]; }
  unit_object &Add(std::pair<int, int> cell) {
    point2d p = Point(cell);
    unit_object *u = As<unit_object>(W().SpawnObject(*Type, p.x, p.y, fixed(0)));
    Units.push_back(u);
    return *u;
  }
  void Order(unit_object &u, point2d goal) {
    MindOf(u)->Orders.SetOrder(std::make_unique<order_move>(goal));
    Goals[&u] = goal;
  }
  // One step, then a new goal for every soldier whose move ended.
  void Step() {
    W().Step(1);
    for (unit_object *u : Units)
      if (!MindOf(*u)->Orders.Current()) {
        const point2d &g = Goals[u];
        const int64_t near = u->Speed / 10;
        if (std::abs(int64_t(u->X.Raw) - g.x.Raw) < near && std::abs(int64_t(u->Y.Raw) - g.y.Raw) < near)
          ++Arrived;
        else
          ++Given;
        Order(*u, Point(RandomOpen()));
      }
  }

  headless_world Headless{std::make_unique<unit_minds>()};
  unit_type *Type = nullptr;
  std::vector<std::pair<int, int>> Open;
  std::vector<unit_object *> Units;
  std::map<unit_object *, point2d> Goals;
  // Moves that ended at their goal, and short of it.
  int64_t Arrived = 0, Given = 0;
  std::mt19937 Rng{7};
};

scene &Walkers(int count) {
  static std::map<int, std::unique_ptr<scene>> scenes;
  auto &s = scenes[count];
  if (!s) {
    s = std::make_unique<scene>(testing_support::RoomsMap(WORLD_Cells));
    for (int i = 0; i < count; ++i)
      s->Add(s->RandomOpen());
    // Under way: requests queued, paths walked, goals reached and renewed.
    for (int i = 0; i < 240; ++i)
      s->Step();
  }
  return *s;
}

void BM_WalkingUnits(benchmark::State &state) {
  scene &s = Walkers(int(state.range(0)));
  const int64_t arrived = s.Arrived, given = s.Given;
  for (auto _ : state)
    s.Step();
  state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Per thousand steps: moves that reached their goal, and that ended short
  // of it (a goal out of reach, or a path never found).
  state.counters["arrived/1k"] = double(s.Arrived - arrived) * 1000 / double(state.iterations());
  state.counters["short/1k"] = double(s.Given - given) * 1000 / double(state.iterations());
}
BENCHMARK(BM_WalkingUnits)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Nine soldiers on a maze, ordered to wall cells far away: the worst step,
// over the steps until every order has ended.
struct worst_step {
  double WorstMs = 0;
  int WorstAt = 0;
  int Steps = 0;
};

worst_step UnreachableOnMaze() {
  testing_support::grid_map maze = testing_support::MazeMap(WORLD_Cells);
  scene s(maze);
  std::vector<std::pair<int, int>> walls;
  for (int y = WORLD_Cells * 3 / 4; y < WORLD_Cells; ++y)
    for (int x = WORLD_Cells * 3 / 4; x < WORLD_Cells; ++x)
      if (maze.At(x, y) != '.') walls.push_back({x, y});
  for (int i = 0; i < 9; ++i) {
    unit_object &u = s.Add(s.Open[size_t(i) * 37 % (s.Open.size() / 8)]);
    s.Order(u, s.Point(walls[size_t(i) * 997 % walls.size()]));
  }
  worst_step w;
  for (; w.Steps < 20000; ++w.Steps) {
    bool busy = false;
    for (unit_object *u : s.Units)
      busy = busy || MindOf(*u)->Orders.Current();
    if (!busy) break;
    auto t0 = std::chrono::steady_clock::now();
    s.W().Step(1);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms > w.WorstMs) {
      w.WorstMs = ms;
      w.WorstAt = w.Steps;
    }
  }
  return w;
}

// How often a goal on the map of rooms is reached by one search, and by
// searches continued from each partial path's end while each ends nearer
// the goal (the rule moves kept before the wide search), over random pairs
// of connected cells: the figures of bare searches, beside the move orders'
// below.
struct reach_rates {
  int Pairs = 0, OneSearch = 0, Continued = 0;
};

reach_rates ReachRates(int pairs) {
  scene s(testing_support::RoomsMap(WORLD_Cells));
  path_finder &paths = *s.W().PathFinder;
  reach_rates r;
  for (; r.Pairs < pairs; ++r.Pairs) {
    std::pair<int, int> from = s.RandomOpen(), to = s.RandomOpen();
    path_cell *goal = paths.GetCell(to.first, to.second);
    auto left = [&](int x, int y) { return std::abs(x - to.first) + std::abs(y - to.second); };
    int x = from.first, y = from.second;
    for (int leg = 0; leg <= ROUTE_MaxLegs; ++leg) {
      std::unique_ptr<path_step[]> steps;
      const int n = paths.FindPath(paths.GetCell(x, y), goal, &steps, 1, 1, -1);
      if (n == 0) break;
      const path_step end = steps[n - 1];
      paths.FreePath(std::move(steps), n);
      if (left(end.X, end.Y) == 0) {
        r.OneSearch += leg == 0;
        ++r.Continued;
        break;
      }
      if (left(end.X, end.Y) >= left(x, y)) break;
      x = end.X;
      y = end.Y;
    }
  }
  return r;
}

// How often a move order brings its soldier to its goal: random pairs of
// connected cells, a soldier (4 px a step) spawned on the first of each and
// ordered to the second, Batch of them under way at once, each batch
// stepped until every order has ended (or 200,000 steps) and then removed.
struct order_reach {
  int Pairs = 0, Arrived = 0;
  int64_t Steps = 0;
  int Unfinished = 0; // orders still running when a batch ran out of steps
};

order_reach MoveOrderReach(const testing_support::grid_map &map, int pairs, int batch) {
  scene s(map);
  s.Type->Speed = 10240;
  order_reach r;
  while (r.Pairs < pairs) {
    std::vector<std::pair<unit_object *, point2d>> walkers;
    for (int i = 0; i < batch && r.Pairs < pairs; ++i, ++r.Pairs) {
      unit_object &u = s.Add(s.RandomOpen());
      const point2d goal = s.Point(s.RandomOpen());
      MindOf(u)->Orders.SetOrder(std::make_unique<order_move>(goal));
      walkers.push_back({&u, goal});
    }
    for (int step = 0; step < 200000; ++step, ++r.Steps) {
      bool busy = false;
      for (auto &[u, goal] : walkers)
        busy = busy || MindOf(*u)->Orders.CurrentKind() == ORDER_Move;
      if (!busy) break;
      s.W().Step(1);
    }
    for (auto &[u, goal] : walkers) {
      const int64_t near = std::max(1, u->Speed / 10);
      r.Arrived +=
          std::abs(int64_t(u->X.Raw) - goal.x.Raw) < near && std::abs(int64_t(u->Y.Raw) - goal.y.Raw) < near;
      r.Unfinished += MindOf(*u)->Orders.CurrentKind() == ORDER_Move;
      s.W().RemoveObject(*u);
    }
    s.Units.clear();
  }
  return r;
}

// The console reporter that keeps the best time per iteration of each
// benchmark and argument.
class steps_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      const double t = r.GetAdjustedRealTime();
      if (!Times.count(name) || t < Times[name]) Times[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  steps_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nWorld steps per second (real time is %g, the goal for 1,000 walkers %g):\n",
              WORLD_StepsPerSecond, WORLD_StepsPerSecond * 10);
  for (int n : {200, 1000, 2000}) {
    auto it = reporter.Times.find("BM_WalkingUnits/" + std::to_string(n));
    if (it == reporter.Times.end()) continue;
    const double perSecond = 1e3 / it->second; // the times are in ms
    std::printf("  %5d walkers: %8.0f steps/s, %6.1f x real time\n", n, perSecond,
                perSecond / WORLD_StepsPerSecond);
  }
  reach_rates r = ReachRates(1000);
  std::printf("Goals reached on the map of rooms by bare searches (%d random pairs): one search %.0f %%, "
              "continued while nearer %.0f %%\n",
              r.Pairs, 100.0 * r.OneSearch / r.Pairs, 100.0 * r.Continued / r.Pairs);
  std::printf("Goals reached by move orders (random connected pairs, so many soldiers at a time; the maze's "
              "corridors are 2 cells wide; the goal is 95 %% on rooms, 100 %% on open ground and the maze; "
              "before: rooms %s, open %s, maze %s with 10 at a time, %s with 100):\n",
              "50 %", "100 %", "60 %", "70 %");
  const struct {
    const char *Name;
    testing_support::grid_map Map;
    int Pairs, Batch;
  } maps[] = {{"rooms", testing_support::RoomsMap(WORLD_Cells), 1000, 100},
              {"open", testing_support::OpenFieldMap(WORLD_Cells), 300, 100},
              {"maze", testing_support::MazeMap(WORLD_Cells), 100, 10},
              {"maze", testing_support::MazeMap(WORLD_Cells), 200, 100}};
  for (const auto &m : maps) {
    const order_reach o = MoveOrderReach(m.Map, m.Pairs, m.Batch);
    std::printf("  %-5s %4d pairs, %3d at a time: %5.1f %% arrived, %d orders unfinished, %lld steps\n",
                m.Name, o.Pairs, m.Batch, 100.0 * o.Arrived / o.Pairs, o.Unfinished,
                static_cast<long long>(o.Steps));
  }
  worst_step w = UnreachableOnMaze();
  const double budget = 1000.0 / WORLD_StepsPerSecond;
  std::printf(
      "Nine unreachable goals on a maze: worst step %.2f ms (step %d of %d), %.2f x the step budget of "
      "%.1f ms\n",
      w.WorstMs, w.WorstAt, w.Steps, w.WorstMs / budget, budget);
  benchmark::Shutdown();
  return 0;
}
