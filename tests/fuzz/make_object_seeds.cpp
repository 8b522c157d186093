// Writes the seed corpus of the object type, world object, object table and
// spatial grid fuzzers with the program's own writers and the world tests'
// sample types and objects: tests/fuzz/corpus/<reader>/<n>, each a kind
// code and a record (the table and grid seeds a record alone). Built by
// hand after tools/fuzz.sh has run, from those fuzzers' sources:
//   clang++-14 -std=c++20 -fsanitize=address,undefined -I. tests/fuzz/make_object_seeds.cpp \
//       tests/world/sample_types.cpp tests/fuzz/reader_stubs.cpp tests/fuzz/object_stubs.cpp \
//       <engine_sources and object_sources of tools/fuzz.sh> build/fuzz/InterfaceTexts.cpp \
//       build/fuzz/graphics.a -lz
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "tests/graphics/memory_stream.h"
#include "tests/world/sample_types.h"
#include "world/grid/spatial_grid.h"
#include "world/items/item_object.h"
#include "world/items/item_type.h"
#include "world/objects/object_table.h"
#include "world/objects/object_world.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/projectile_object.h"

#include <filesystem>
#include <fstream>
#include <memory>

using namespace sprite_fixtures;

namespace {

template <typename Fn> void PutRecord(const std::string &dir, int n, Fn write) {
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { write(*f); });
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + std::to_string(n), std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

template <typename Fn> void Put(const std::string &dir, const std::string &name, int32_t kind, Fn write) {
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) {
    WriteU32(f, uint32_t(kind));
    write(*f);
  });
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}
template <typename Fn> void Put(const std::string &dir, int n, int32_t kind, Fn write) {
  Put(dir, std::to_string(n), kind, write);
}

// The fuzzer's world holds types 1 (passive), 2 (active), 3 (a building),
// 4 (ammunition) and 5 (projectile).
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

  // Item types of the three record versions: as written (3), and the
  // older layouts with eight parameters (2) and with 16 bytes (1).
  item_type item;
  world_fixtures::FillType(item, 6);
  for (int i = 0; i < ITEM_ParamCount; ++i)
    item.Params[i] = i * 7 - 20;
  Put(out + "/types", "item_v3", KIND_Item, [&](file_stream &f) { item.Write(f); });
  Put(out + "/types", "item_v2", KIND_Item, [&](file_stream &f) {
    WriteU32(&f, 2);
    item.object_type::Write(f);
    for (int i = 0; i < 8; ++i)
      WriteU32(&f, uint32_t(item.Params[i]));
  });
  Put(out + "/types", "item_v1", KIND_Item, [&](file_stream &f) {
    WriteU32(&f, 1);
    item.object_type::Write(f);
    const uint8_t bytes[16] = {200, 1, 2, 0, 0, 16, 0, 0xFE, 0x80, 0x7F, 0, 0, 0x80, 1, 2, 3};
    FileWrite(&f, bytes, sizeof bytes);
  });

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
  // An item of the fuzzer's item type 6, part way through its animation.
  item_object lying;
  world_fixtures::FillObject(lying, item, world);
  lying.Effects.Clear();
  lying.Progress = 12800;
  lying.Spare[1] = -5;
  Put(out + "/objects", "item", KIND_Item, [&](file_stream &f) { lying.Write(f); });

  // Ammunition and projectile types, and an object of each of the types
  // the fuzzer's world holds for them (4 and 5).
  ammo_type ammo;
  world_fixtures::FillType(ammo, 4);
  ammo.SetDefaults();
  ammo.DamageBlock[DAMAGE_Radius] = 20;
  ammo.DamageBlock[DAMAGE_Parts] = 15;
  Put(out + "/types", 20, KIND_Ammo, [&](file_stream &f) { ammo.Write(f); });
  projectile_type shell;
  world_fixtures::FillType(shell, 5);
  shell.Flags = WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Aimed);
  for (int i = 0; i < DAMAGE_BlockSize; ++i)
    shell.DamageBlock[i] = 3 * i + 1;
  Put(out + "/types", 21, KIND_Projectile, [&](file_stream &f) { shell.Write(f); });
  ammo_object box;
  world_fixtures::FillObject(box, ammo, world);
  for (int i = 0; i < AMMO_StateSize; ++i)
    box.AmmoState[i] = i - 4;
  Put(out + "/objects", 20, KIND_Ammo, [&](file_stream &f) { box.Write(f); });
  projectile_object flying;
  world_fixtures::FillObject(flying, shell, world);
  flying.Progress = 6400;
  flying.TargetID = 5;
  flying.ShooterID = 6;
  flying.WeaponID = 7;
  flying.AimX = 100;
  flying.AimY = -40;
  flying.AimZ = 8;
  flying.VelX = 4.5f;
  flying.VelY = -2.0f;
  flying.VelZ = 0.5f;
  flying.Ticks = 3;
  Put(out + "/objects", 21, KIND_Projectile, [&](file_stream &f) { flying.Write(f); });

  // A table of the fuzzer's two types: active slots with an object, an
  // empty slot and a removed object waiting for the purge; other slots with
  // a plain and a hidden object.
  object_type passiveType, activeType;
  passiveType.TypeID = 1;
  activeType.TypeID = 2;
  activeType.Flags = TF_Active;
  object_table table(&world);
  auto add = [&](object_type &type, int x) {
    std::unique_ptr<world_object> o(CreateObject(KIND_Object));
    o->Init(&type, fixed(x), fixed(-x), fixed(0), &world);
    return table.Add(std::move(o));
  };
  add(activeType, 10);
  world_object *gone = add(activeType, 20);
  world_object *removed = add(activeType, 30);
  add(passiveType, 40);
  add(passiveType, 50)->Flags |= OF_Hidden;
  table.Remove(*gone);
  for (int i = 0; i < 33; ++i)
    table.Purge();
  table.Remove(*removed);
  table.Purge();
  PutRecord(out + "/table", 0, [&](file_stream &f) { table.Write(f); });
  object_table empty(&world);
  PutRecord(out + "/table", 1, [&](file_stream &f) { empty.Write(f); });

  // The standard world's grid as written, and the two older versions.
  spatial_grid grid(fixed(-4096), fixed(-4096), fixed(-256), 64, 64, 2);
  PutRecord(out + "/grid", 0, [&](file_stream &f) { grid.Write(f); });
  for (uint32_t version : {1u, 2u})
    PutRecord(out + "/grid", int(version), [&](file_stream &f) {
      const int32_t px = 256;
      for (int32_t v : {int32_t(version), 0, 0, 0, -4096 * px, -4096 * px, -256 * px, 4096 * px, 4096 * px,
                        256 * px, 64, 64, 2})
        WriteU32(&f, uint32_t(v));
    });
  return 0;
}
