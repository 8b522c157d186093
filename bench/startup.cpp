// The game's two waits, on the data the build made, headless:
// - from the start of the program to the main menu standing (the interface
//   script run, the shell's pictures, fonts and sounds loaded, one frame),
//   side by side with reading and inflating the files it loads;
// - from New Game to the first frame of the first level, side by side with
//   reading and inflating the level's files.
// Goal: each at most 2 times its reference. The ratios are printed after the
// run. The program folder is warmed by one start first (the compiled sprite
// and font files are then in Data.arh, as on every start after the first).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/deflate_streams.h"
#include "bench/ratio_reporter.h"
#include "engine/result.h"
#include "platform/host_file.h"
#include "tests/play/play_fixture.h"
#include "tests/play/play_scenario.h"
#include "tests/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The program folder, installed and started once.
struct warm_folder {
  testing_support::temp_dir Dir;
  bool Ready = false;
  warm_folder() {
    if (!play::InstallGame(Dir.Path(), play::PLAY_Width, play::PLAY_Height)) return;
    play::headless_game game;
    game.UseFolder(Dir.Path());
    Ready = game.Start() == RES_Ok && play::StartFirstLevel(game);
  }
};
warm_folder &Warm() {
  static warm_folder folder;
  return folder;
}

// Every entry of the archive read and inflated, and every loose file read
// whole: what a load has to do at the least.
void ReadAndInflate(const std::string &archivePath, const std::vector<std::string> &files) {
  const std::vector<raw_stream> streams = StreamsOf(archivePath);
  int fd = platform::HostOpen(archivePath.c_str(), platform::HOST_Read);
  z_stream z{};
  inflateInit2(&z, -15);
  std::vector<std::unique_ptr<unsigned char[]>> kept;
  InflateStreams(fd, z, streams, kept);
  inflateEnd(&z);
  platform::HostClose(fd);
  for (const std::string &f : files) {
    std::string bytes = testing_support::ReadFileBytes(f);
    benchmark::DoNotOptimize(bytes.data());
  }
}

// The loose files below the folder whose names end in one of the endings.
std::vector<std::string> FilesIn(const std::string &dir, std::initializer_list<const char *> endings) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::exists(dir)) return out;
  for (const auto &e : fs::recursive_directory_iterator(dir, ec))
    for (const char *end : endings)
      if (e.is_regular_file() && e.path().string().ends_with(end)) out.push_back(e.path().string());
  return out;
}

void BM_StartToMainMenu(benchmark::State &state) {
  if (!Warm().Ready) return state.SkipWithError("the game does not start on the build's data");
  for (auto _ : state) {
    auto game = std::make_unique<play::headless_game>();
    game->UseFolder(Warm().Dir.Path());
    if (game->Start() != RES_Ok) return state.SkipWithError("start failed");
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

// What the start reads: Data.arh, the interface script, the shell's sounds
// and the music.
void BM_ReadStartFiles(benchmark::State &state) {
  if (!Warm().Ready) return state.SkipWithError("the game does not start on the build's data");
  const std::string dir = Warm().Dir.Path();
  std::vector<std::string> files = FilesIn(dir + "/data/scripts", {"Interface.lua"});
  for (const std::string &f : FilesIn(dir + "/data/sounds", {".wav"}))
    files.push_back(f);
  for (const std::string &f : FilesIn(dir + "/data/Music", {".ogg"}))
    files.push_back(f);
  for (auto _ : state)
    ReadAndInflate(dir + "/Data.arh", files);
}
BENCHMARK(BM_ReadStartFiles)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NewGameToFirstFrame(benchmark::State &state) {
  if (!Warm().Ready) return state.SkipWithError("the game does not start on the build's data");
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<play::headless_game>();
    game->UseFolder(Warm().Dir.Path());
    if (game->Start() != RES_Ok) return state.SkipWithError("start failed");
    game->Press(play::SCAN_G);
    state.ResumeTiming();
    // N pressed and released: the level loads inside the release's frame's
    // input pass, the next frame is the level's first.
    game->Press(play::SCAN_N);
    game->Frames(1);
    state.PauseTiming();
    if (!game->World()) return state.SkipWithError("no level");
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NewGameToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// What the level start reads: the first level's files in data/worlds (its
// archive inflated).
void BM_ReadLevelFiles(benchmark::State &state) {
  if (!Warm().Ready) return state.SkipWithError("the game does not start on the build's data");
  const std::string worlds = Warm().Dir.Path() + "/data/worlds";
  std::vector<std::string> files = FilesIn(worlds, {"level1.lev", "level1.tls", "level1.txt", "level1.lua"});
  for (const std::string &f : FilesIn(worlds + "/sounds", {".wav"}))
    files.push_back(f);
  for (auto _ : state)
    ReadAndInflate(worlds + "/level1.arh", files);
}
BENCHMARK(BM_ReadLevelFiles)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-52s %10s %s\n", "", "measured", "goal");
  auto ratio = [&](const char *what, const char *a, const char *b) {
    const double x = reporter.Times[a], y = reporter.Times[b];
    if (x > 0 && y > 0) std::printf("%-52s %9.2fx %s\n", what, x / y, "<= 2x");
  };
  ratio("start to main menu / reading its files", "BM_StartToMainMenu", "BM_ReadStartFiles");
  ratio("new game to first frame / reading the level's files", "BM_NewGameToFirstFrame", "BM_ReadLevelFiles");
  benchmark::Shutdown();
  return 0;
}
