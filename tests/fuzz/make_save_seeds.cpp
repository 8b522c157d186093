// Writes the seed corpus of the save-game reader fuzzer with the session's
// own writer: tests/fuzz/corpus/save/<n>. Built by hand after tools/fuzz.sh
// has run, from the sources it builds fuzz_save from (without the fuzzer
// entry):
//   clang++-14 -std=c++20 -I. tests/fuzz/make_save_seeds.cpp frontend/session/game_session.cpp \
//       tests/fuzz/reader_stubs.cpp tests/fuzz/object_stubs.cpp <engine_sources and object_sources of
//       tools/fuzz.sh> build/fuzz/InterfaceTexts.cpp build/fuzz/graphics.a -lz
#include "engine/little_endian.h"
#include "engine/timer.h"
#include "engine/trig_tables.h"
#include "frontend/session/game_session.h"
#include "path/path_finder.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"
#include "world/world.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

void Put(const std::string &dir, int n, const std::vector<uint8_t> &bytes) {
  std::ofstream(dir + "/" + std::to_string(n), std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main() {
  BuildTrigTables();
  const std::string dir = "tests/fuzz/corpus/save";
  std::filesystem::create_directories(dir);
  timer_list timers;
  game_session session;
  session.SetWorld(std::make_unique<world>(world_services{timers}, 64, 64, 64));
  world &w = *session.World();
  std::strcpy(w.LevelFile, "fuzz.lvl");
  std::strcpy(w.BaseName, "fuzz");
  // A path finder of a few movers, so that the record stays small.
  w.PathFinder->Init(4, 4, 4, 16, 2, 3);
  object_type post;
  post.TypeID = 2;
  post.Flags = uint32_t(TF_Active) | CLASS_Building;
  post.SizeX = post.SizeY = post.SizeZ = fixed(16);
  w.Types.Add(post);
  std::unique_ptr<world_object> obj = CreateObject(KIND_Object);
  obj->Init(w.Types.GetType(2), fixed(4), fixed(8), fixed(0), &w);
  w.AddObject(std::move(obj));
  session.SavedView.CameraX = fixed(5);
  session.SavedView.SavedGroups[2][0] = w.Objects.ActiveSlot(0) ? w.Objects.ActiveSlot(0)->ID : 0;
  std::vector<uint8_t> bytes;
  if (session.Encode(bytes) != 0) return 1;
  Put(dir, 1, bytes);
  // Version 1: the camera alone in place of the view.
  std::vector<uint8_t> v1(bytes.begin(), bytes.begin() + 4 + saved_view::VIEW_CameraBytes);
  v1.insert(v1.end(), bytes.begin() + 4 + saved_view::VIEW_Bytes, bytes.end());
  PutI32(v1.data(), 1);
  Put(dir, 2, v1);
  return 0;
}
