// Writes the seed corpus of the world's record reader fuzzers with the
// world's own writers: tests/fuzz/corpus/<reader>/<n>. Built by hand after
// tools/fuzz.sh has run, from the sources it builds the world fuzzers from:
//   clang++-14 -std=c++20 -I. tests/fuzz/make_world_seeds.cpp tests/fuzz/reader_stubs.cpp \
//       tests/fuzz/object_stubs.cpp <engine_sources and object_sources of tools/fuzz.sh> \
//       build/fuzz/InterfaceTexts.cpp build/fuzz/graphics.a -lz
#include "engine/audio/sound_list.h"
#include "engine/files/file_stream.h"
#include "engine/timer.h"
#include "world/height_grid.h"
#include "world/objects/world_object.h"
#include "world/sides/side_table.h"
#include "world/types/ground_type.h"
#include "world/types/object_type.h"
#include "world/types/type_library.h"
#include "world/world.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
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

  // A small world of the fuzzer's two types, with a path finder of a few
  // movers so that the record stays small, and its objects.
  timer_list timers;
  world w(world_services{timers}, 64, 64, 512);
  std::snprintf(w.BaseName, sizeof w.BaseName, "%s", "seed");
  w.PathFinder->Init(4, 4, 4, 16, 2, 3);
  w.Sides.Maps.emplace_back(1, 1).SideId = 1;
  w.Sides.Relations = {{0}};
  for (int32_t id : {1, 2}) {
    object_type t;
    t.TypeID = id;
    t.Flags = id == 2 ? uint32_t(TF_Active) | CLASS_Building : uint32_t(CLASS_Ground) | 0x20;
    t.SizeX = t.SizeY = t.SizeZ = fixed(16);
    w.Types.Add(t);
  }
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<world_object> o(CreateObject(KIND_Object));
    o->Init(w.Types.GetType(1 + i % 2), fixed(-30 + 20 * i), fixed(5 * i), fixed(0), &w);
    w.AddObject(std::move(o));
  }
  const rect2d all(w.Bounds.x0, w.Bounds.y0, w.Bounds.x1, w.Bounds.y1);
  w.UpdateMoveCosts(all);
  w.UpdateHeights(all);
  Put(out + "/world", 0, [&](file_stream *f) {
    w.Write(*f);
    w.Objects.Write(*f);
  });

  // A library of a sound, a base type, an object type and a ground type.
  type_library lib;
  lib.LevelSounds.Add("wind.wav", 14);
  base_type base;
  base.TypeID = 3;
  lib.Add(base);
  object_type flag;
  flag.SetDefaults();
  flag.TypeID = 4;
  flag.Flags = CLASS_Indicator;
  flag.SetWorker("Flag");
  lib.Add(flag);
  ground_type turf;
  turf.SetDefaults();
  turf.TypeID = 5;
  turf.Quarters[2] = 5;
  lib.Add(turf);
  Put(out + "/library", 0, [&](file_stream *f) { lib.Write(*f); });
  return 0;
}
