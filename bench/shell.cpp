// Saving and loading a game: a quick save of a level of 2,000 objects
// against writing the same bytes to a file and syncing it (and against the
// same bytes written atomically: temporary file, sync, rename, folder sync),
// and a quick load against starting the same level, side by side in one
// run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/result.h"
#include "frontend/shell/game_shell.h"
#include "platform/host_file.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

constexpr int BENCH_Objects = 2000;

// One bench with the level started and a quick save made, for the whole
// run.
frontend_fixture::bench &Bench() {
  static std::unique_ptr<frontend_fixture::bench> b = [] {
    auto made = std::make_unique<frontend_fixture::bench>();
    made->UseScriptInterface();
    made->WriteGameScript();
    if (made->BuildSquadLevel("crowd.lvl", "crowd", BENCH_Objects - frontend_fixture::bench::SQUAD_Units) !=
            RES_Ok ||
        made->Shell->Init() != RES_Ok || made->Shell->StartLevel("crowd.lvl") != RES_Ok ||
        made->Shell->QuickSave() != RES_Ok) {
      std::fprintf(stderr, "bench_shell: the level does not start\n");
      std::exit(1);
    }
    return made;
  }();
  return *b;
}

void BM_QuickSave(benchmark::State &state) {
  frontend_fixture::bench &b = Bench();
  for (auto _ : state)
    if (b.Shell->QuickSave() != RES_Ok) state.SkipWithError("save failed");
}
BENCHMARK(BM_QuickSave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WriteAndSyncTheSameBytes(benchmark::State &state) {
  frontend_fixture::bench &b = Bench();
  std::vector<uint8_t> bytes;
  if (b.Shell->Session()->Encode(bytes) != RES_Ok) state.SkipWithError("encode failed");
  const std::string path = b.File("plain.bin");
  for (auto _ : state) {
    const int h = platform::HostOpen(path.c_str(), platform::HOST_CreateAlways);
    const bool ok = h != platform::HOST_NoFile && platform::HostWrite(h, bytes.data(), bytes.size()) &&
                    platform::HostSync(h);
    if (h != platform::HOST_NoFile) platform::HostClose(h);
    if (!ok) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_WriteAndSyncTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(20);

// The least an atomic save does: the same bytes to a file beside the old
// one, synced, renamed over it (the rename syncs the folder too).
void BM_AtomicWriteOfTheSameBytes(benchmark::State &state) {
  frontend_fixture::bench &b = Bench();
  std::vector<uint8_t> bytes;
  if (b.Shell->Session()->Encode(bytes) != RES_Ok) state.SkipWithError("encode failed");
  const std::string path = b.File("atomic.bin"), temporary = path + ".new";
  for (auto _ : state) {
    const int h = platform::HostOpen(temporary.c_str(), platform::HOST_CreateAlways);
    bool ok = h != platform::HOST_NoFile && platform::HostWrite(h, bytes.data(), bytes.size()) &&
              platform::HostSync(h);
    if (h != platform::HOST_NoFile) platform::HostClose(h);
    ok = ok && platform::HostRename(temporary.c_str(), path.c_str());
    if (!ok) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_AtomicWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EncodeOnly(benchmark::State &state) {
  frontend_fixture::bench &b = Bench();
  std::vector<uint8_t> bytes;
  for (auto _ : state)
    if (b.Shell->Session()->Encode(bytes) != RES_Ok) state.SkipWithError("encode failed");
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_QuickLoad(benchmark::State &state) {
  frontend_fixture::bench &b = Bench();
  for (auto _ : state)
    if (b.Shell->QuickLoad() != RES_Ok) state.SkipWithError("load failed");
}
BENCHMARK(BM_QuickLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LevelStart(benchmark::State &state) {
  frontend_fixture::bench &b = Bench();
  for (auto _ : state)
    if (b.Shell->StartLevel("crowd.lvl") != RES_Ok) state.SkipWithError("start failed");
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-48s %12s %s\n", "", "measured", "goal");
  const double save = reporter.Times["BM_QuickSave"], write = reporter.Times["BM_WriteAndSyncTheSameBytes"];
  if (save > 0 && write > 0)
    std::printf("%-48s %11.2fx %s\n", "quick save / writing and syncing its bytes", save / write, "<= 1.5x");
  const double atomic = reporter.Times["BM_AtomicWriteOfTheSameBytes"];
  if (save > 0 && atomic > 0)
    std::printf("%-48s %11.2fx %s\n", "quick save / the same bytes written atomically", save / atomic, "");
  const double load = reporter.Times["BM_QuickLoad"], start = reporter.Times["BM_LevelStart"];
  if (load > 0 && start > 0)
    std::printf("%-48s %11.2fx %s\n", "quick load / starting the same level", load / start, "<= 1.5x");
  Bench().Shell.reset();
  benchmark::Shutdown();
  return 0;
}
