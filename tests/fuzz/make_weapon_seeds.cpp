// Writes the seed corpus of the projectile reader fuzzer with the
// program's own writers: tests/fuzz/corpus/projectiles/<name>, projectile
// records of each flight in the fuzzer's world (tests/fuzz/fuzz_weapons.h)
// aimed at its soldiers, and a record of the older version. Built by hand
// after tools/fuzz.sh has run, from the sources it builds the world
// fuzzers from:
//   clang++-14 -std=c++20 -I. tests/fuzz/make_weapon_seeds.cpp tests/fuzz/reader_stubs.cpp \
//       tests/fuzz/object_stubs.cpp <engine_sources and object_sources of tools/fuzz.sh> \
//       build/fuzz/InterfaceTexts.cpp build/fuzz/graphics.a -lz
#include "engine/files/file_stream.h"
#include "engine/timer.h"
#include "tests/fuzz/fuzz_weapons.h"
#include "world/weapons/projectile_object.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put(const std::string &dir, const char *name, const projectile_object &p, bool older = false) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  p.Write(*f);
  std::vector<char> bytes(FileSize(f));
  FileSeek(f, 0);
  if (!bytes.empty()) FileRead(f, bytes.data(), unsigned(bytes.size()));
  FileClose(f);
  if (older) {
    // Version 1 ends after Progress.
    bytes.resize(bytes.size() - 40);
    bytes[0] = 1;
  }
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char **argv) {
  std::string out = std::string(argc > 1 ? argv[1] : "tests/fuzz/corpus") + "/projectiles";
  timer_list timers;
  world w(world_services{timers}, 512, 512, 256);
  fuzz_weapons::Populate(w);
  fuzz_weapons::PlaceSoldiers(w);
  const int32_t shooter = w.Objects.ActiveSlot(0)->ID, target = w.Objects.ActiveSlot(1)->ID;
  struct seed {
    const char *Name;
    int32_t Type;
    float VelX, VelZ;
    int32_t Ticks;
  } seeds[] = {{"aimed", 1, 6.5f, 0.0f, 0},
               {"lobbed", 1, 5.0f, 4.0f, 2},
               {"ballistic", 2, 3.0f, 5.0f, 0},
               {"mine", 3, 0.0f, 0.0f, 10}};
  for (const seed &s : seeds) {
    projectile_object p;
    p.Init(w.FindType(s.Type), fixed(20), fixed(20), fixed(6), &w);
    p.Side = 1;
    p.TargetID = s.Type == 3 ? 0 : target;
    p.ShooterID = s.Type == 3 ? 0 : shooter;
    p.WeaponID = 4;
    p.AimX = 126;
    p.AimY = 26;
    p.AimZ = 12;
    p.VelX = s.VelX;
    p.VelZ = s.VelZ;
    p.Ticks = s.Ticks;
    Put(out, s.Name, p);
    if (s.Type == 1 && s.Ticks == 0) Put(out, "aimed_v1", p, true);
  }
  return 0;
}
