// Writes the seed corpus of the object type and world object fuzzers with
// the program's own writers and the world tests' sample types and objects:
// tests/fuzz/corpus/<reader>/<n>, each a kind code and a record. Built by
// hand after tools/fuzz.sh has run, from those fuzzers' sources:
//   clang++-14 -std=c++20 -fsanitize=address,undefined -I. tests/fuzz/make_object_seeds.cpp \
//       tests/world/sample_types.cpp tests/fuzz/reader_stubs.cpp tests/fuzz/object_stubs.cpp \
//       <engine_sources and object_sources of tools/fuzz.sh> build/fuzz/InterfaceTexts.cpp \
//       build/fuzz/graphics.a -lz
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "tests/graphics/memory_stream.h"
#include "tests/world/sample_types.h"
#include "world/objects/object_world.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"

#include <filesystem>
#include <fstream>

using namespace sprite_fixtures;

namespace {

template <typename Fn> void Put(const std::string &dir, int n, int32_t kind, Fn write) {
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) {
    WriteU32(f, uint32_t(kind));
    write(*f);
  });
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + std::to_string(n), std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The fuzzer's world holds types 1 (passive) and 2 (active).
class seed_world : public object_world {
public:
  int32_t TickCount() const override { return 0; }
  object_type *FindType(int32_t) override { return nullptr; }
  sound_list *Sounds() override { return nullptr; }
  audio_system *Audio() override { return nullptr; }
  object_workers *Workers() override { return nullptr; }
};

} // namespace

int main(int argc, char **argv) {
  std::string out = argc > 1 ? argv[1] : "tests/fuzz/corpus";
  object_type full;
  world_fixtures::FillType(full, 1);
  Put(out + "/types", 0, KIND_Object, [&](file_stream &f) { full.Write(f); });
  base_type base;
  base.TypeID = 9;
  base.SetName("base");
  Put(out + "/types", 1, KIND_Base, [&](file_stream &f) { base.Write(f); });
  object_type defaults;
  defaults.SetDefaults();
  Put(out + "/types", 2, KIND_Object, [&](file_stream &f) { defaults.Write(f); });

  seed_world world;
  world_object passive;
  world_fixtures::FillObject(passive, full, world);
  Put(out + "/objects", 0, KIND_Object, [&](file_stream &f) { passive.Write(f); });
  full.TypeID = 2;
  full.Flags |= TF_Active;
  world_object active;
  world_fixtures::FillObject(active, full, world);
  active.Effects.Clear();
  Put(out + "/objects", 1, KIND_Ground, [&](file_stream &f) { active.Write(f); });
  return 0;
}
