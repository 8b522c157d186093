// The program's heap against the C library's malloc on an allocation trace
// shaped like the game's: a level load (many small records, arrays, sprite
// bits), play (orders, path nodes, particles and effect-cache pictures made
// and dropped in mixed order) and the unload. Both replay the same trace in
// the same run; the ratio is printed at the end (below 1: the heap is
// faster). The heap's lock is included; its cost alone is measured too.
//
// In the first trace every live block is as likely to go as any other; the
// second keeps the level's records until the unload and lets play objects
// die young (most of what is freed was made shortly before).
//
// A table per trace then tells what the places of the blocks cost apart from
// each allocator's own work: the owner's touches replayed alone at the places
// the heap gave and at those malloc gave.
#include "engine/memory/memory_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct op {
  uint32_t Slot;
  uint32_t Size; // 0: free the slot
};

// The phases of a trace, in order.
constexpr const char *PHASE_Names[] = {"level load", "play (first half)", "play (second half)", "unload"};
constexpr std::size_t PHASE_Count = sizeof PHASE_Names / sizeof PHASE_Names[0];

struct trace {
  std::vector<op> Ops;
  uint32_t Slots = 0;
  // Where each phase but the last ends (an index into Ops).
  std::vector<std::size_t> PhaseEnds;
};

uint32_t SmallRecord(std::mt19937 &rng) {
  // Strings, list nodes, orders, behaviours, object records.
  static const uint32_t sizes[] = {16, 24, 32, 40, 48, 56, 64, 72, 96, 112, 128, 160, 200, 256, 320};
  return sizes[rng() % (sizeof sizes / sizeof sizes[0])];
}

uint32_t SpriteBits(std::mt19937 &rng) {
  // 16-bit pixels of 16..256 square-ish pictures, now and then a screen.
  if (rng() % 60 == 0) return 800 * 600 * 2;
  uint32_t w = 16 + rng() % 241, h = 16 + rng() % 241;
  return w * h * 2;
}

// Sizes the level load asks for: records, now and then arrays, texts and
// grids, rarely sprite bits.
uint32_t LoadSize(std::mt19937 &rng) {
  unsigned k = rng() % 1000;
  if (k < 970) return SmallRecord(rng);
  if (k < 994) return 512 + rng() % 8192;
  return SpriteBits(rng);
}

// Sizes play asks for: records, some buffers, now and then an effect-cache
// picture.
uint32_t PlaySize(std::mt19937 &rng) {
  unsigned k = rng() % 1000;
  if (k < 970) return SmallRecord(rng);
  if (k < 995) return 1024 + rng() % 4096;
  return 4096 + rng() % 65536;
}

// Writes a trace: slots of released blocks are used again, the latest first.
class trace_builder {
public:
  // The slot of a new block of size bytes.
  uint32_t Make(uint32_t size) {
    uint32_t slot;
    if (!Unused.empty()) {
      slot = Unused.back();
      Unused.pop_back();
    } else {
      slot = T.Slots++;
    }
    T.Ops.push_back({slot, size});
    return slot;
  }
  void Release(uint32_t slot) {
    Unused.push_back(slot);
    T.Ops.push_back({slot, 0});
  }
  // The phase under way ends here.
  void EndPhase() { T.PhaseEnds.push_back(T.Ops.size()); }
  trace Done() { return std::move(T); }

private:
  trace T;
  std::vector<uint32_t> Unused;
};

trace MakeTrace() {
  trace_builder out;
  std::mt19937 rng(1234567);
  std::vector<uint32_t> live;
  auto release = [&]() {
    std::size_t i = rng() % live.size();
    out.Release(live[i]);
    live[i] = live.back();
    live.pop_back();
  };
  // Level load: about 12 MiB stay live (ordinary play fits one region).
  for (int i = 0; i < 24000; ++i) {
    live.push_back(out.Make(LoadSize(rng)));
    if (rng() % 8 == 0) release(); // temporaries of the loaders
  }
  out.EndPhase();
  // Play: the live set stays about level.
  std::size_t level = live.size();
  for (int i = 0; i < 200000; ++i) {
    if (i == 100000) out.EndPhase();
    if (live.size() > level || (live.size() == level && rng() % 2))
      release();
    else
      live.push_back(out.Make(PlaySize(rng)));
  }
  out.EndPhase();
  // Unload.
  while (!live.empty())
    release();
  return out.Done();
}

// The same sizes; the level's records stay (now and then one is replaced),
// and of the play objects the young ones go first.
trace MakeYoungTrace() {
  trace_builder out;
  std::mt19937 rng(7654321);
  std::vector<uint32_t> level, young;
  // Releases the block i places from the end of from.
  auto release = [&](std::vector<uint32_t> &from, std::size_t back) {
    std::size_t i = from.size() - 1 - std::min(from.size() - 1, back);
    out.Release(from[i]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
  };
  for (int i = 0; i < 24000; ++i) {
    level.push_back(out.Make(LoadSize(rng)));
    if (rng() % 8 == 0) release(level, rng() % 8);
  }
  out.EndPhase();
  std::exponential_distribution<double> age(1.0 / 300);
  for (int i = 0; i < 200000; ++i) {
    if (i == 100000) out.EndPhase();
    if (young.size() > 3000 || (!young.empty() && rng() % 2)) {
      if (rng() % 50 == 0) {
        std::swap(level[rng() % level.size()], level.back());
        release(level, 0);
        level.push_back(out.Make(SmallRecord(rng)));
      } else {
        release(young, std::size_t(age(rng)));
      }
      continue;
    }
    young.push_back(out.Make(PlaySize(rng)));
  }
  out.EndPhase();
  while (!young.empty())
    release(young, 0);
  while (!level.empty())
    release(level, 0);
  return out.Done();
}

const trace &Trace() {
  static const trace t = MakeTrace();
  return t;
}

const trace &YoungTrace() {
  static const trace t = MakeYoungTrace();
  return t;
}

template <typename Alloc, typename Free>
void ReplayRange(const trace &t, std::size_t from, std::size_t to, std::vector<void *> &slots, Alloc alloc,
                 Free release) {
  for (std::size_t k = from; k < to; ++k) {
    const op &o = t.Ops[k];
    if (o.Size) {
      auto *p = static_cast<char *>(alloc(o.Size));
      // Touch the block as its owner would.
      p[0] = 1;
      p[o.Size - 1] = 2;
      slots[o.Slot] = p;
    } else {
      release(slots[o.Slot]);
    }
  }
}

template <typename Alloc, typename Free>
void Replay(const trace &t, std::vector<void *> &slots, Alloc alloc, Free release) {
  ReplayRange(t, 0, t.Ops.size(), slots, alloc, release);
}

// The whole trace, and the seconds each phase took.
template <typename Alloc, typename Free>
std::vector<double> ReplayPhases(const trace &t, std::vector<void *> &slots, Alloc alloc, Free release) {
  std::vector<double> seconds;
  std::size_t from = 0;
  auto start = std::chrono::steady_clock::now();
  for (std::size_t phase = 0; phase <= t.PhaseEnds.size(); ++phase) {
    std::size_t to = phase < t.PhaseEnds.size() ? t.PhaseEnds[phase] : t.Ops.size();
    ReplayRange(t, from, to, slots, alloc, release);
    auto now = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(now - start).count());
    start = now;
    from = to;
  }
  return seconds;
}

template <const trace &(*Which)()> void BM_HeapReplay(benchmark::State &state) {
  const trace &t = Which();
  std::vector<void *> slots(t.Slots);
  memory_manager heap(SystemRegions());
  for (auto _ : state)
    Replay(
        t, slots, [&](std::size_t n) { return heap.Alloc(n); }, [&](void *p) { heap.Free(p); });
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.Ops.size()));
}

template <const trace &(*Which)()> void BM_MallocReplay(benchmark::State &state) {
  const trace &t = Which();
  std::vector<void *> slots(t.Slots);
  for (auto _ : state)
    Replay(
        t, slots, [](std::size_t n) { return std::malloc(n); }, [](void *p) { std::free(p); });
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.Ops.size()));
}

BENCHMARK(BM_HeapReplay<Trace>)->Name("BM_TraceMemoryManager")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MallocReplay<Trace>)->Name("BM_TraceMalloc")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapReplay<YoungTrace>)->Name("BM_YoungTraceMemoryManager")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MallocReplay<YoungTrace>)->Name("BM_YoungTraceMalloc")->Unit(benchmark::kMillisecond);

// What the heap's lock costs per call when nobody else holds it: taken by
// its owner (the thread that made it), by another thread (which pays for a
// barrier on every thread of the process), and for comparison a lock made of
// one atomic exchange and the C++ library's mutex. In the trace a lock with
// an atomic exchange costs more than here: the exchange also waits for the
// caller's pending stores.
class exchange_lock {
public:
  void lock() {
    while (Held.exchange(true, std::memory_order_acquire))
      while (Held.load(std::memory_order_relaxed))
        std::this_thread::yield();
  }
  void unlock() { Held.store(false, std::memory_order_release); }

private:
  std::atomic<bool> Held{false};
};

template <typename Lock> void TakeAndRelease(benchmark::State &state, Lock &m) {
  for (auto _ : state) {
    m.lock();
    benchmark::ClobberMemory();
    m.unlock();
  }
}

template <typename Lock> void BM_UncontendedLock(benchmark::State &state) {
  alignas(64) Lock m; // a line of its own: where the stack puts it otherwise shows in the time
  TakeAndRelease(state, m);
}
BENCHMARK(BM_UncontendedLock<heap_lock>);
BENCHMARK(BM_UncontendedLock<exchange_lock>);
BENCHMARK(BM_UncontendedLock<std::mutex>);

void BM_UncontendedHeapLockNotOwner(benchmark::State &state) {
  std::unique_ptr<heap_lock> m;
  std::thread([&] { m = std::make_unique<heap_lock>(); }).join();
  TakeAndRelease(state, *m);
}
BENCHMARK(BM_UncontendedHeapLockNotOwner);

// The median of values (which it sorts).
double Median(std::vector<double> &values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The width of the column of a phase in a table.
int ColumnWidth(const char *phase) {
  return std::max(8, static_cast<int>(std::strlen(phase)));
}

// Medians of the time of each phase of a replay, in seconds.
using phase_times = std::vector<double>;

// The median of each phase's times (which it sorts); phases without times
// end the list.
phase_times PhaseMedians(std::vector<std::vector<double>> &byPhase) {
  phase_times medians;
  for (std::vector<double> &times : byPhase) {
    if (times.empty()) break;
    medians.push_back(Median(times));
  }
  return medians;
}

// The two replays one after the other, many times over, and the median of
// the ratios of each pair: on a machine shared with other work the load
// changes between two separate benchmarks, much less between two halves of
// a pair. Answers the median time of each phase of both (heap first).
//
// Each phase is timed too: the heap's policy (first fit, the most recently
// freed block first, merged at once with its free neighbours) is cheapest
// while the live set grows or shrinks (load and unload), and dearest in
// play, where releases and requests alternate and many releases merge.
std::pair<phase_times, phase_times> PrintInterleavedRatio(const char *name, const trace &t,
                                                          memory_manager &heap, int pairs) {
  std::vector<void *> mine(t.Slots), theirs(t.Slots);
  auto total = [](const std::vector<double> &seconds) {
    return std::accumulate(seconds.begin(), seconds.end(), 0.0);
  };
  std::vector<double> ratios, mallocTimes;
  std::vector<std::vector<double>> phaseRatios(PHASE_Count), heapPhases(PHASE_Count),
      mallocPhases(PHASE_Count);
  for (int i = 0; i <= pairs; ++i) {
    auto h = ReplayPhases(
        t, mine, [&](std::size_t n) { return heap.Alloc(n); }, [&](void *p) { heap.Free(p); });
    auto m = ReplayPhases(
        t, theirs, [](std::size_t n) { return std::malloc(n); }, [](void *p) { std::free(p); });
    if (i > 0) { // the first pair warms both up
      ratios.push_back(total(h) / total(m));
      mallocTimes.push_back(total(m));
      for (std::size_t phase = 0; phase < PHASE_Count && phase < h.size(); ++phase) {
        phaseRatios[phase].push_back(h[phase] / m[phase]);
        heapPhases[phase].push_back(h[phase]);
        mallocPhases[phase].push_back(m[phase]);
      }
    }
  }
  std::sort(ratios.begin(), ratios.end());
  // The ratio depends on how busy the machine's memory is (it is lower when
  // both replays are slow): the time of one malloc replay tells which.
  std::printf(
      "memory_manager / malloc on the %s, median of %d interleaved pairs: %.3f (quartiles %.3f, %.3f; "
      "one malloc replay %.1f ms)\n",
      name, pairs, ratios[ratios.size() / 2], ratios[ratios.size() / 4], ratios[ratios.size() * 3 / 4],
      Median(mallocTimes) * 1e3);
  std::printf("  by phase (medians):");
  phase_times medians = PhaseMedians(phaseRatios);
  for (std::size_t phase = 0; phase < medians.size(); ++phase)
    std::printf("%s %s %.3f", phase ? "," : "", PHASE_Names[phase], medians[phase]);
  std::printf("\n");
  return {PhaseMedians(heapPhases), PhaseMedians(mallocPhases)};
}

// The block each request of one replay gets.
template <typename Alloc, typename Free>
std::vector<char *> RecordBlocks(const trace &t, std::vector<void *> &slots, Alloc alloc, Free release) {
  std::vector<char *> blocks;
  Replay(
      t, slots,
      [&](std::size_t n) {
        blocks.push_back(static_cast<char *>(alloc(n)));
        return blocks.back();
      },
      release);
  return blocks;
}

// The places of blocks moved into a copy of the memory they lie in: each
// keeps its offset within a page of page bytes. Empty when the copy could
// not be had (it is made by map, or not at all when the blocks lie too far
// apart).
struct moved_blocks {
  std::vector<char *> Places;
  char *Base = nullptr;
  std::size_t Bytes = 0;
};

template <typename Map>
moved_blocks MoveBlocks(const trace &t, const std::vector<char *> &blocks, std::size_t page, Map map) {
  constexpr std::size_t mostBytes = std::size_t(256) << 20;
  uintptr_t low = UINTPTR_MAX, high = 0;
  std::size_t k = 0;
  for (const op &o : t.Ops)
    if (o.Size) {
      auto at = reinterpret_cast<uintptr_t>(blocks[k++]);
      low = std::min(low, at);
      high = std::max(high, at + o.Size);
    }
  low &= ~uintptr_t(page - 1);
  moved_blocks out;
  std::size_t bytes = (high - low + page - 1) & ~(page - 1);
  if (high <= low || bytes > mostBytes) return out;
  out.Base = static_cast<char *>(map(bytes));
  if (!out.Base) return out;
  out.Bytes = bytes;
  for (char *b : blocks)
    out.Places.push_back(out.Base + (reinterpret_cast<uintptr_t>(b) - low));
  return out;
}

// What the places of the blocks cost apart from the work of finding them:
// the trace replayed with the owner's touches only, at the places the heap
// gave and at those malloc gave, each in a copy of its memory on pages like
// its own (the heap's regions on huge pages, malloc's heap on ordinary ones),
// so that nothing either allocator keeps is written. Printed as a table of
// phase times beside those of the real replays.
void PrintPlaces(const trace &t, memory_manager &heap, const phase_times &heapTimes,
                 const phase_times &mallocTimes, int pairs) {
  std::vector<void *> slots(t.Slots);
  auto heapBlocks = RecordBlocks(
      t, slots, [&](std::size_t n) { return heap.Alloc(n); }, [&](void *p) { heap.Free(p); });
  auto mallocBlocks = RecordBlocks(
      t, slots, [](std::size_t n) { return std::malloc(n); }, [](void *p) { std::free(p); });
  constexpr std::size_t hugePage = std::size_t(2) << 20, page = 4096;
  moved_blocks mine =
      MoveBlocks(t, heapBlocks, hugePage, [](std::size_t n) { return SystemRegions().MapRegion(n); });
  moved_blocks theirs = MoveBlocks(t, mallocBlocks, page, [](std::size_t n) { return MapTable(n, 0, 0); });
  if (mine.Base && theirs.Base) {
    std::vector<std::vector<double>> heapPlaces(PHASE_Count), mallocPlaces(PHASE_Count);
    auto touchOnly = [&](const std::vector<char *> &places) {
      std::size_t k = 0;
      return ReplayPhases(
          t, slots, [&](std::size_t) { return places[k++]; }, [](void *p) { benchmark::DoNotOptimize(p); });
    };
    for (int i = 0; i <= pairs; ++i) {
      auto h = touchOnly(mine.Places);
      auto m = touchOnly(theirs.Places);
      for (std::size_t phase = 0; i > 0 && phase < PHASE_Count && phase < h.size(); ++phase) {
        heapPlaces[phase].push_back(h[phase]);
        mallocPlaces[phase].push_back(m[phase]);
      }
    }
    std::printf("  time by phase in ms (medians of %d pairs)\n    %-38s", pairs, "");
    for (const char *phase : PHASE_Names)
      std::printf(" %*s", ColumnWidth(phase), phase);
    auto row = [](const char *what, const phase_times &times) {
      std::printf("\n    %-38s", what);
      for (std::size_t phase = 0; phase < times.size() && phase < PHASE_Count; ++phase)
        std::printf(" %*.3f", ColumnWidth(PHASE_Names[phase]), times[phase] * 1e3);
    };
    row("heap", heapTimes);
    row("malloc", mallocTimes);
    row("owner's touches only, heap's places", PhaseMedians(heapPlaces));
    row("owner's touches only, malloc's places", PhaseMedians(mallocPlaces));
    std::printf("\n");
  } else {
    std::printf("  (the places of the blocks could not be copied: not measured apart)\n");
  }
  if (mine.Base) SystemRegions().UnmapRegion(mine.Base, mine.Bytes);
  if (theirs.Base) UnmapTable(theirs.Base, theirs.Bytes);
}

// Keeps each run's time so that the ratio can be printed after the table.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
  ratio_reporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")
        Times[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct pair_of_runs {
    const char *Name, *Heap, *Malloc;
    const trace &(*Which)();
  };
  for (const pair_of_runs &r : {pair_of_runs{"game trace", "BM_TraceMemoryManager", "BM_TraceMalloc", Trace},
                                pair_of_runs{"young-die-first trace", "BM_YoungTraceMemoryManager",
                                             "BM_YoungTraceMalloc", YoungTrace}}) {
    auto mine = reporter.Times.find(r.Heap);
    auto libc = reporter.Times.find(r.Malloc);
    if (mine == reporter.Times.end() || libc == reporter.Times.end() || libc->second <= 0) continue;
    std::printf("memory_manager / malloc time on the %s: %.3f (%zu operations)\n", r.Name,
                mine->second / libc->second, r.Which().Ops.size());
    memory_manager heap(SystemRegions());
    auto [heapTimes, mallocTimes] = PrintInterleavedRatio(r.Name, r.Which(), heap, 21);
    PrintPlaces(r.Which(), heap, heapTimes, mallocTimes, 21);
  }
  benchmark::Shutdown();
  return 0;
}
