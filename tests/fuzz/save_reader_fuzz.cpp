// libFuzzer entry for the save-game reader: the input is a whole save file
// (version, view, level name, world state, object table), read ahead into a
// small world whose level folder holds the type library "fuzz.tls" of two
// types; what reads is hashed and encoded again, and must read again.
// Built by tools/fuzz.sh.
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "engine/timer.h"
#include "engine/trig_tables.h"
#include "frontend/session/game_session.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"
#include "world/types/type_library.h"
#include "world/world.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The level folder with its type library, made once.
const std::string &LevelFolder() {
  static const std::string folder = [] {
    std::string dir =
        std::filesystem::temp_directory_path().string() + "/tarmo-fuzz-save-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    type_library types;
    for (int32_t id : {1, 2}) {
      object_type t;
      t.TypeID = id;
      t.Flags = id == 2 ? uint32_t(TF_Active) | CLASS_Building : uint32_t(CLASS_Ground) | 0x20;
      t.SizeX = t.SizeY = t.SizeZ = fixed(16);
      types.Add(t);
    }
    file_stream *f = FileCreate((dir + "/fuzz.tls").c_str(), nullptr, FILE_DiskOnly);
    if (f) types.Write(*f);
    FileClose(f);
    return dir;
  }();
  return folder;
}

file_stream *StreamOf(const uint8_t *data, std::size_t size) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (f && size) FileWrite(f, data, unsigned(size));
  if (f) FileSeek(f, 0);
  return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  static bool ready = (BuildTrigTables(), true);
  (void)ready;
  static timer_list timers;
  file_stream *f = StreamOf(data, size);
  if (!f) return 0;
  game_session session;
  session.SetWorld(std::make_unique<world>(world_services{timers}, 64, 64, 64));
  world &w = *session.World();
  const int read = game_session::ReadAheadFrom(*f, "fuzz", LevelFolder(), w, session.SavedView);
  FileClose(f);
  if (read != RES_Ok) return 0;
  w.StateHash();
  std::vector<uint8_t> again;
  if (session.Encode(again) != RES_Ok) return 0;
  game_session second;
  second.SetWorld(std::make_unique<world>(world_services{timers}, 64, 64, 64));
  file_stream *g = StreamOf(again.data(), again.size());
  if (!g) return 0;
  if (game_session::ReadAheadFrom(*g, "again", LevelFolder(), *second.World(), second.SavedView) != RES_Ok)
    __builtin_trap();
  FileClose(g);
  return 0;
}
