// Writes the building seeds of the object type and world object fuzzers
// with the program's own writers: tests/fuzz/corpus/types/building_v<n>
// (the kind code and a building type record of each version read) and
// tests/fuzz/corpus/objects/building_v<n> (the kind code and a building
// record of type 3, the fuzzer's building type). Built by hand after
// tools/fuzz.sh has run, as make_object_seeds.cpp is:
//   clang++-14 -std=c++20 -fsanitize=address,undefined -I. tests/fuzz/make_building_seeds.cpp \
//       tests/world/sample_types.cpp tests/fuzz/reader_stubs.cpp tests/fuzz/object_stubs.cpp \
//       <engine_sources and object_sources of tools/fuzz.sh> build/fuzz/InterfaceTexts.cpp \
//       build/fuzz/graphics.a -lz
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "tests/graphics/memory_stream.h"
#include "tests/world/sample_types.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/objects/object_world.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sprite_fixtures;

namespace {

template <typename Fn> void Put(const std::string &dir, const std::string &name, Fn write) {
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) {
    WriteU32(f, uint32_t(KIND_Building));
    write(f);
  });
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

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
  building_type house;
  world_fixtures::FillType(house, 3);
  house.Capacity = 2;
  house.OccupantCover = 40;
  for (uint32_t mask : {uint32_t(SEAT_Door), uint32_t(SEAT_Firing), uint32_t(SEAT_Door | SEAT_Firing)}) {
    seat_record seat;
    seat.OffsetX = fixed(int32_t(mask) * 8);
    seat.OffsetY = fixed(-16);
    seat.Facing = uint8_t(mask * 40);
    seat.Mask = mask;
    house.Seats.PushBack(seat);
  }
  Put(out + "/types", "building_v3", [&](file_stream *f) { house.Write(*f); });
  const std::vector<uint8_t> typePart = BytesWritten([&](file_stream *f) { house.object_type::Write(*f); });
  Put(out + "/types", "building_v2", [&](file_stream *f) {
    WriteI32(f, 2);
    FileWrite(f, typePart.data(), unsigned(typePart.size()));
    WriteI32(f, house.Capacity);
    WriteSeats(*f, house.Seats);
  });
  Put(out + "/types", "building_v1", [&](file_stream *f) {
    WriteI32(f, 1);
    FileWrite(f, typePart.data(), unsigned(typePart.size()));
  });

  seed_world world;
  building_object held;
  world_fixtures::FillObject(held, house, world);
  held.Effects.Clear();
  held.CapacityCopy = 2;
  held.Occupants.PushBack(int32_t(0x80000001));
  held.Occupants.PushBack(5);
  Put(out + "/objects", "building_v2", [&](file_stream *f) { held.Write(*f); });
  const std::vector<uint8_t> objectPart = BytesWritten([&](file_stream *f) { held.world_object::Write(*f); });
  Put(out + "/objects", "building_v1", [&](file_stream *f) {
    WriteI32(f, 1);
    FileWrite(f, objectPart.data(), unsigned(objectPart.size()));
    WriteI32(f, held.CapacityCopy);
  });
  return 0;
}
