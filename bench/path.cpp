// Path finder speed on generated 512 x 512 maps (written and read back in
// the Moving AI text format): the footprint search for 1 x 1 and 5 x 5
// movers, straight lines, a world step's Update with 9 and with 128 queued
// requests, and an unreachable goal on a maze. The searches run side by side
// with a textbook A* that follows the same movement rules and costs (an
// indexed binary heap, no open-list cap); the summary after the run gives
// the expansions per second of both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "path/path_finder.h"
#include "tests/testing/generated_maps.h"
#include "tests/testing/grid_map.h"

using testing_support::FillRect;
using testing_support::grid_map;

namespace {

constexpr int GRID_Size = 512;

// ---- maps ----------------------------------------------------------------

grid_map OpenField() {
  return testing_support::OpenFieldMap(GRID_Size);
}
grid_map Rooms() {
  return testing_support::RoomsMap(GRID_Size);
}
grid_map Maze() {
  return testing_support::MazeMap(GRID_Size);
}

// Through the Moving AI text form, as the maps of the benchmark sets come.
grid_map RoundTrip(const grid_map &m) {
  grid_map back;
  if (!testing_support::ParseGridMap(testing_support::ToMovingAi(m), back)) std::abort();
  return back;
}

struct scene {
  std::string Name;
  grid_map Map;
  path_finder Finder;
  std::vector<std::pair<int, int>> Pairs[2]; // cell pairs usable by a 1 x 1 and a 5 x 5 mover
};

bool Usable(path_finder &f, int x, int y, int size) {
  return f.IsAreaFree(x, y, size, size, -1);
}

scene &Scene(int which) {
  static std::vector<scene *> scenes;
  if (scenes.empty()) {
    const char *names[3] = {"open", "rooms", "maze"};
    for (int i = 0; i < 3; ++i) {
      scene *s = new scene;
      s->Name = names[i];
      s->Map = RoundTrip(i == 0 ? OpenField() : i == 1 ? Rooms() : Maze());
      testing_support::InitFinderFromMap(s->Map, s->Finder);
      std::mt19937 rng(100 + static_cast<unsigned>(i));
      for (int size = 0; size < (i == 2 ? 1 : 2); ++size) { // no 5 x 5 room in the maze
        const int fp = size ? 5 : 1;
        while (s->Pairs[size].size() < 64) {
          int a = static_cast<int>(rng() % (GRID_Size * GRID_Size)),
              b = static_cast<int>(rng() % (GRID_Size * GRID_Size));
          if (Usable(s->Finder, a % GRID_Size, a / GRID_Size, fp) &&
              Usable(s->Finder, b % GRID_Size, b / GRID_Size, fp) && a != b)
            s->Pairs[size].push_back({a, b});
        }
      }
      scenes.push_back(s);
    }
  }
  return *scenes[static_cast<size_t>(which)];
}

// ---- the textbook reference ----------------------------------------------

// A* with an indexed binary heap and no cap on the open list, under the
// footprint search's rules: the same neighbours in the same order, the same
// usable cells, step and cell costs, traffic and occupant penalties and
// heuristic. The goal is tested when it leaves the open list.
class textbook_astar {
public:
  explicit textbook_astar(path_finder &f) : F(f) {
    const size_t n = static_cast<size_t>(f.Width) * static_cast<size_t>(f.Height);
    G.assign(n, 0);
    Key.assign(n, 0);
    Parent.assign(n, -1);
    Pos.assign(n, -1);
    Seen.assign(n, 0);
  }

  unsigned long long Expansions = 0;

  // Steps of the path found (0 when the goal cannot be reached).
  int Find(int start, int goal, int w, int h, int mover) {
    const int width = F.Width, height = F.Height;
    ++Generation;
    Heap.clear();
    const int gx = goal % width, gy = goal / width;
    auto heuristic = [&](int x, int y) { return (std::abs(x - gx) + std::abs(y - gy)) * F.HeuristicFactor; };
    Seen[static_cast<size_t>(start)] = Generation;
    G[static_cast<size_t>(start)] = 0;
    Key[static_cast<size_t>(start)] = 0;
    Parent[static_cast<size_t>(start)] = -1;
    Push(start);
    static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    while (!Heap.empty()) {
      const int cur = Pop();
      ++Expansions;
      if (cur == goal) {
        int steps = 0;
        for (int c = cur; c >= 0; c = Parent[static_cast<size_t>(c)])
          ++steps;
        return steps;
      }
      const int cx = cur % width, cy = cur / width;
      const path_cell &cc = F.Cells[cur];
      for (int k = 0; k < 8; ++k) {
        const int nx = cx + dx[k], ny = cy + dy[k];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        if (!F.IsAreaFree(nx, ny, w, h, mover)) continue;
        const int n = ny * width + nx;
        const path_cell &nc = F.Cells[n];
        int penalty = cc.Traffic;
        if (nc.Occupant != -1)
          penalty += (F.Movers[nc.Occupant].Flags & MOVER_NoPath) ? F.WaitingPenalty : F.OccupiedPenalty;
        const int g =
            G[static_cast<size_t>(cur)] + cc.Cost + ((k & 1) ? F.DiagonalCost : F.StraightCost) + penalty;
        const size_t ni = static_cast<size_t>(n);
        if (Seen[ni] == Generation) {
          if (Pos[ni] < 0 || g >= G[ni]) continue; // closed, or no better
          G[ni] = g;
          Key[ni] = g + heuristic(nx, ny);
          Parent[ni] = cur;
          Up(Pos[ni]);
        } else {
          Seen[ni] = Generation;
          G[ni] = g;
          Key[ni] = g + heuristic(nx, ny);
          Parent[ni] = cur;
          Push(n);
        }
      }
    }
    return 0;
  }

private:
  void Set(int i, int cell) {
    Heap[static_cast<size_t>(i)] = cell;
    Pos[static_cast<size_t>(cell)] = i;
  }
  bool Less(int a, int b) const { return Key[static_cast<size_t>(a)] < Key[static_cast<size_t>(b)]; }
  void Push(int cell) {
    Heap.push_back(cell);
    Up(static_cast<int>(Heap.size()) - 1);
  }
  void Up(int i) {
    const int cell = Heap[static_cast<size_t>(i)];
    while (i > 0) {
      int p = (i - 1) / 2;
      if (!Less(cell, Heap[static_cast<size_t>(p)])) break;
      Set(i, Heap[static_cast<size_t>(p)]);
      i = p;
    }
    Set(i, cell);
  }
  int Pop() {
    const int top = Heap[0];
    const int last = Heap.back();
    Heap.pop_back();
    Pos[static_cast<size_t>(top)] = -1;
    if (!Heap.empty()) {
      int i = 0;
      const int n = static_cast<int>(Heap.size());
      for (;;) {
        int c = 2 * i + 1;
        if (c >= n) break;
        if (c + 1 < n && Less(Heap[static_cast<size_t>(c) + 1], Heap[static_cast<size_t>(c)])) ++c;
        if (!Less(Heap[static_cast<size_t>(c)], last)) break;
        Set(i, Heap[static_cast<size_t>(c)]);
        i = c;
      }
      Set(i, last);
    }
    return top;
  }

  path_finder &F;
  std::vector<int> G, Key, Parent, Pos;
  std::vector<unsigned> Seen;
  unsigned Generation = 0;
  std::vector<int> Heap;
};

// ---- results ---------------------------------------------------------------

struct tally {
  double Seconds = 0;
  unsigned long long Expansions = 0;
};
std::map<std::string, tally> Ours, Reference;

void Record(std::map<std::string, tally> &into, const std::string &key, double seconds,
            unsigned long long expansions) {
  tally &t = into[key];
  t.Seconds += seconds;
  t.Expansions += expansions;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- benchmarks --------------------------------------------------------------

void BM_FindPath(benchmark::State &state) {
  scene &s = Scene(static_cast<int>(state.range(0)));
  const int size = static_cast<int>(state.range(1));
  const auto &pairs = s.Pairs[size == 5 ? 1 : 0];
  size_t i = 0;
  const unsigned long long before = s.Finder.Expansions;
  const double t0 = Now();
  for (auto _ : state) {
    const auto [a, b] = pairs[i++ % pairs.size()];
    std::unique_ptr<path_step[]> p;
    int n = s.Finder.FindPath(s.Finder.Cells.get() + a, s.Finder.Cells.get() + b, &p, size, size, -1);
    benchmark::DoNotOptimize(n);
    s.Finder.FreePath(std::move(p), n); // the grid's traffic stays as it was
  }
  const double seconds = Now() - t0;
  const unsigned long long done = s.Finder.Expansions - before;
  state.counters["expansions/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  Record(Ours, s.Name + " " + std::to_string(size) + "x" + std::to_string(size), seconds, done);
}

void BM_TextbookAStar(benchmark::State &state) {
  scene &s = Scene(static_cast<int>(state.range(0)));
  const int size = static_cast<int>(state.range(1));
  const auto &pairs = s.Pairs[size == 5 ? 1 : 0];
  textbook_astar ref(s.Finder);
  size_t i = 0;
  const double t0 = Now();
  for (auto _ : state) {
    const auto [a, b] = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(ref.Find(a, b, size, size, -1));
  }
  const double seconds = Now() - t0;
  state.counters["expansions/s"] =
      benchmark::Counter(static_cast<double>(ref.Expansions), benchmark::Counter::kIsRate);
  Record(Reference, s.Name + " " + std::to_string(size) + "x" + std::to_string(size), seconds,
         ref.Expansions);
}

void SceneArgs(benchmark::internal::Benchmark *b) {
  for (int map = 0; map < 3; ++map)
    for (int size : {1, 5})
      if (!(map == 2 && size == 5)) b->Args({map, size}); // the maze's corridors are 2 cells wide
}
BENCHMARK(BM_FindPath)->Apply(SceneArgs);
BENCHMARK(BM_TextbookAStar)->Apply(SceneArgs);

// An unreachable goal: a walled-in pocket in the maze's far corner. Both
// searches take the open list of the whole connected maze; the footprint
// search keeps its open list small in corridors and so walks it all too.
int WalledGoal(scene &s) {
  const int x = GRID_Size - 3, y = GRID_Size - 3;
  FillRect(s.Map, x - 1, y - 1, 3, 3, '@');
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i)
      s.Finder.GetCell(x + i, y + j)->Cost = 10000;
  s.Finder.GetCell(x, y)->Cost = 0;
  return y * GRID_Size + x;
}

void BM_UnreachableOnMaze(benchmark::State &state) {
  scene &s = Scene(2);
  static const int goal = WalledGoal(s);
  const int start = s.Pairs[0][0].first;
  const bool reference = state.range(0) != 0;
  textbook_astar ref(s.Finder);
  const unsigned long long before = s.Finder.Expansions;
  const double t0 = Now();
  for (auto _ : state) {
    if (reference) {
      benchmark::DoNotOptimize(ref.Find(start, goal, 1, 1, -1));
    } else {
      std::unique_ptr<path_step[]> p;
      int n = s.Finder.FindPath(s.Finder.Cells.get() + start, s.Finder.Cells.get() + goal, &p, 1, 1, -1);
      s.Finder.FreePath(std::move(p), n);
    }
  }
  const double seconds = Now() - t0;
  const unsigned long long done = reference ? ref.Expansions : s.Finder.Expansions - before;
  state.counters["expansions/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["expansions/search"] = static_cast<double>(done) / static_cast<double>(state.iterations());
  Record(reference ? Reference : Ours, "maze unreachable", seconds, done);
}
BENCHMARK(BM_UnreachableOnMaze)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindLine(benchmark::State &state) {
  scene &s = Scene(static_cast<int>(state.range(0)));
  size_t i = 0;
  long steps = 0;
  for (auto _ : state) {
    const auto [a, b] = s.Pairs[0][i++ % s.Pairs[0].size()];
    std::unique_ptr<path_step[]> p;
    int n = s.Finder.FindLine(s.Finder.Cells.get() + a, s.Finder.Cells.get() + b, &p);
    steps += n;
    p.reset();
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindLine)->Arg(0)->Arg(1)->Arg(2);

// A world with soldiers and a few vehicles placed on the rooms map, each
// ordered to a random place; every step the finder serves its requests and
// gives the waiting ones straight lines.
struct crowd {
  path_finder Finder;
  std::vector<path_mover *> Movers;
  std::vector<std::pair<int, int>> Goals;
  std::mt19937 Rng{7};
  explicit crowd(int count) {
    scene &s = Scene(1);
    testing_support::InitFinderFromMap(s.Map, Finder);
    while (static_cast<int>(Movers.size()) < count) {
      const int size = Movers.size() % 16 == 15 ? 5 : 1;
      int x = static_cast<int>(Rng() % GRID_Size), y = static_cast<int>(Rng() % GRID_Size);
      if (!Finder.IsAreaFree(x, y, size, size, -1)) continue;
      path_mover *m = Finder.AllocMover();
      m->Width = m->Height = static_cast<int8_t>(size);
      Finder.PlaceMover(m, x, y);
      Movers.push_back(m);
    }
    for (int i = 0; i < 256; ++i)
      Goals.push_back(s.Pairs[0][static_cast<size_t>(i) % s.Pairs[0].size()]);
  }
  void Order(path_mover *m) {
    const int g = Goals[Rng() % Goals.size()].second;
    Finder.QueueRequest(m, g % GRID_Size, g / GRID_Size, SEARCH_Path);
  }
};

void BM_UpdateNineRequests(benchmark::State &state) {
  static crowd c(200);
  size_t next = 0;
  const unsigned long long before = c.Finder.Expansions;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 9; ++i)
      c.Order(c.Movers[next++ % c.Movers.size()]);
    state.ResumeTiming();
    c.Finder.Update();
  }
  state.counters["expansions/step"] =
      static_cast<double>(c.Finder.Expansions - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateNineRequests)->Unit(benchmark::kMicrosecond);

void BM_RingChurn128(benchmark::State &state) {
  static crowd c(400);
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    while (c.Finder.QueuedRequests() < 128)
      c.Order(c.Movers[next++ % c.Movers.size()]);
    state.ResumeTiming();
    c.Finder.Update(); // 9 searches and 119 straight lines
  }
}
BENCHMARK(BM_RingChurn128)->Unit(benchmark::kMicrosecond);

// The worst world step: nine movers in the maze all asking for the walled-in
// goal, each search running until the open list overflows or empties.
void BM_UpdateNineUnreachable(benchmark::State &state) {
  scene &s = Scene(2);
  static const int goal = WalledGoal(s);
  static path_finder f;
  static std::vector<path_mover *> movers;
  if (movers.empty()) {
    testing_support::InitFinderFromMap(s.Map, f);
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x)
        f.GetCell(goal % GRID_Size + x, goal / GRID_Size + y)->Cost = 10000;
    f.GetCell(goal % GRID_Size, goal / GRID_Size)->Cost = 0;
    for (size_t i = 0; movers.size() < 9; ++i) {
      const int c = s.Pairs[0][i].first;
      path_mover *m = f.AllocMover();
      m->Width = m->Height = 1;
      if (f.PlaceMover(m, c % GRID_Size, c / GRID_Size))
        movers.push_back(m);
      else
        f.FreeMover(m);
    }
  }
  const unsigned long long before = f.Expansions;
  for (auto _ : state) {
    state.PauseTiming();
    for (path_mover *m : movers)
      f.QueueRequest(m, goal % GRID_Size, goal / GRID_Size, SEARCH_Path);
    state.ResumeTiming();
    f.Update();
  }
  state.counters["expansions/step"] =
      static_cast<double>(f.Expansions - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateNineUnreachable)->Unit(benchmark::kMillisecond);

void PrintSummary() {
  std::printf("\n%-20s %16s %16s %8s\n", "search", "ours exp/s", "textbook exp/s", "ratio");
  for (const auto &[key, ours] : Ours) {
    auto it = Reference.find(key);
    if (it == Reference.end() || ours.Seconds <= 0 || it->second.Seconds <= 0) continue;
    const double a = static_cast<double>(ours.Expansions) / ours.Seconds;
    const double b = static_cast<double>(it->second.Expansions) / it->second.Seconds;
    std::printf("%-20s %16.0f %16.0f %8.2f\n", key.c_str(), a, b, b > 0 ? a / b : 0.0);
  }
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
