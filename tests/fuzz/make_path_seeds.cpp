// Writes the seed corpus of the path finder's reader fuzzer:
// tests/fuzz/corpus/path/<n>. A whole state through path_finder::Save
// (version 1, and version 5 with a wide search under way), and a grid of
// each older version (2 and 3, which nothing writes any more) in their
// field layout. Built by hand from the sources tools/fuzz.sh builds
// the fuzzer from:
//   clang++-14 -std=c++20 -I. tests/fuzz/make_path_seeds.cpp tests/fuzz/reader_stubs.cpp \
//       <engine_sources of tools/fuzz.sh> <path_sources of tools/fuzz.sh> build/fuzz/InterfaceTexts.cpp -lz
#include "engine/files/file_stream.h"
#include "path/path_finder.h"
#include "tests/testing/byte_writers.h"

#include <filesystem>
#include <fstream>
#include <string>

using testing_support::AppendU16;
using testing_support::AppendU32;

void PathFinderAlert(const char *, const char *) {}

namespace {

void Put(const std::string &dir, int n, const std::string &bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + std::to_string(n), std::ios::binary)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Saved(path_finder &f) {
  file_stream *s = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  f.Save(s);
  std::string bytes(FileSize(s), '\0');
  FileSeek(s, 0);
  if (!bytes.empty()) FileRead(s, bytes.data(), unsigned(bytes.size()));
  FileClose(s);
  return bytes;
}

// A grid of version 2 (52-byte cells) or 3 (27-byte cells, the cost at byte
// 4): reserved word, size, tuning (blocked cost, heuristic factor, straight
// and diagonal costs), the search stamp, then the cells.
std::string OldGrid(int version, int width, int height) {
  std::string r;
  AppendU32(r, uint32_t(version));
  for (uint32_t v : {0u, uint32_t(width), uint32_t(height), 10000u, 24u, 20u, 28u})
    AppendU32(r, v);
  if (version == 2)
    AppendU32(r, 7);
  else
    AppendU16(r, 7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t cost = x == 3 && y < 3 ? 10000 : uint32_t(x + y);
      if (version == 2) {
        for (uint32_t v : {uint32_t(x), uint32_t(y), cost, 0xFFFFFFFFu, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u})
          AppendU32(r, v);
      } else {
        std::string cell(27, '\0');
        PutU32(cell.data() + 4, cost);
        r += cell;
      }
    }
  return r;
}

} // namespace

int main(int argc, char **argv) {
  std::string out = (argc > 1 ? argv[1] : std::string("tests/fuzz/corpus")) + "/path";
  // Two movers, one walking around a wall, one waiting in the ring.
  path_finder f;
  f.Init(8, 4, 8, 128, 1, 4);
  for (int y = 0; y < 3; ++y)
    f.GetCell(3, y)->Cost = 10000;
  path_mover *walker = f.AllocMover();
  path_mover *waiting = f.AllocMover();
  walker->Width = walker->Height = 1;
  waiting->Width = waiting->Height = 2;
  f.PlaceMover(walker, 1, 1);
  f.PlaceMover(waiting, 5, 0);
  f.QueueRequest(walker, 6, 2, SEARCH_Path);
  f.QueueRequest(waiting, 0, 2, SEARCH_Path);
  f.Update();
  f.StepMover(walker);
  Put(out, 1, Saved(f));
  Put(out, 2, OldGrid(2, 8, 4));
  Put(out, 3, OldGrid(3, 8, 4));
  // A state of version 5: a wide search under way (the first try may take
  // 2 cells, the wide search 3 a step) and one more waiting for it.
  path_finder wide;
  wide.Init(8, 4, 8, 128, 4, 4);
  for (int y = 0; y < 3; ++y)
    wide.GetCell(3, y)->Cost = 10000;
  wide.FirstTryLimit = 2;
  wide.WideBudget = 3;
  path_mover *first = wide.AllocMover();
  path_mover *second = wide.AllocMover();
  first->Width = first->Height = second->Width = second->Height = 1;
  wide.PlaceMover(first, 0, 0);
  wide.PlaceMover(second, 1, 0);
  wide.QueueRequest(first, 6, 0, SEARCH_Path);
  wide.QueueRequest(second, 7, 1, SEARCH_Path);
  wide.Update();
  Put(out, 4, Saved(wide));
  return 0;
}
