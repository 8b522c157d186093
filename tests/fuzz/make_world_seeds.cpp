// Writes the seed corpus of the world's record reader fuzzers with the
// world's own writers: tests/fuzz/corpus/<reader>/<n>. Built by hand from the
// sources tools/fuzz.sh builds the world fuzzers from:
//   clang++-14 -std=c++20 -I. tests/fuzz/make_world_seeds.cpp tests/fuzz/reader_stubs.cpp \
//       <engine_sources of tools/fuzz.sh> <world_sources of tools/fuzz.sh> build/fuzz/InterfaceTexts.cpp -lz
#include "engine/files/file_stream.h"
#include "world/height_grid.h"
#include "world/sides/side_table.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

template <typename Fn> void Put(const std::string &dir, int n, Fn write) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  write(f);
  std::vector<char> bytes(FileSize(f));
  FileSeek(f, 0);
  if (!bytes.empty()) FileRead(f, bytes.data(), unsigned(bytes.size()));
  FileClose(f);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + std::to_string(n), std::ios::binary)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char **argv) {
  std::string out = argc > 1 ? argv[1] : "tests/fuzz/corpus";
  // Two sides with small maps, one with a revealed disc, and their relations.
  side_table sides;
  for (int id : {1, 2}) {
    fog_map m(6, 5);
    m.SideId = id;
    m.Block[3] = 0x5A;
    if (id == 1) m.Reveal(0, 0, -3);
    sides.Maps.push_back(m);
  }
  sides.Relations = {{0, -1}, {-1}};
  Put(out + "/sides", 0, [&](file_stream *f) { sides.Write(f); });
  // No sides at all.
  Put(out + "/sides", 1, [&](file_stream *f) { side_table().Write(f); });
  height_grid heights;
  heights.Init(9, 7);
  heights.Fill(1);
  heights.Set(4, 3, 3);
  Put(out + "/heights", 0, [&](file_stream *f) { heights.Write(f); });
  return 0;
}
