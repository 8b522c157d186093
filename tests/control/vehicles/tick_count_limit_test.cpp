#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/control/vehicles/vehicle_fixtures.h"
#include "tests/world/world_fixtures.h"

using namespace vehicle_fixtures;
using world_fixtures::BytesWritten;
using world_fixtures::FindWord;
using world_fixtures::ReadBytes;
using world_fixtures::WithWord;
using world_fixtures::Written;

namespace {

using bytes = std::vector<uint8_t>;

constexpr int32_t FIXTURE_SoldierType = 1, FIXTURE_CarType = 7;
// A tick count that no other word of the records holds.
constexpr int32_t FIXTURE_Marker = 0x5EED1234;

struct limit_run {
  int32_t SoldierTicks, CarTicks;
  int32_t HealthAfterOne, HealthAfterTwo;
  uint64_t Hash;
};

// A soldier and a car saved with their tick counts at the largest int,
// read into a second world with the same types and stepped there.
limit_run RunAtTheLimit() {
  mini_world from{32, 32}, into{32, 32};
  for (mini_world *w : {&from, &into}) {
    unit_type &soldier = w->Hold(MakeSoldier(FIXTURE_SoldierType, 0x13));
    soldier.Regen = 100;
    w->Hold(MakeVehicle(FIXTURE_CarType, VEHICLE_Car, 2, {Place(10, 0, 0, SEAT_Door)}));
  }
  std::vector<bytes> records;
  for (int32_t type : {FIXTURE_SoldierType, FIXTURE_CarType}) {
    unit_object &u = from.Spawn(*from.FindType(type), type == FIXTURE_CarType ? 100 : -100, 0);
    u.TickCount = FIXTURE_Marker;
    u.Health = 1000;
    bytes record = Written(u);
    records.push_back(WithWord(record, FindWord(record, uint32_t(FIXTURE_Marker)), uint32_t(INT32_MAX)));
  }
  const bytes paths = BytesWritten([&](file_stream *f) { EXPECT_EQ(from.Paths().Save(f), RES_Ok); });
  EXPECT_EQ(ReadBytes(paths, [&](file_stream &f) { return into.Paths().Load(&f); }), RES_Ok);
  std::vector<unit_object *> stored;
  for (const bytes &record : records) {
    std::unique_ptr<unit_object> read =
        &record == &records[0] ? std::make_unique<unit_object>() : std::make_unique<vehicle_object>();
    read->World = &into.W();
    EXPECT_EQ(ReadBytes(record, [&](file_stream &f) { return read->Read(f); }), RES_Ok);
    EXPECT_EQ(read->TickCount, INT32_MAX);
    stored.push_back(As<unit_object>(into.W().AddObject(std::move(read))));
    EXPECT_NE(stored.back(), nullptr);
  }
  unit_object &soldier = *stored[0];
  soldier.Action.Current.Code = UA_Stand;
  limit_run run{};
  // The orders see the count before it is counted: INT32_MAX first, then
  // INT32_MIN, a multiple of 32 like every count 2^31 past a multiple.
  into.Step();
  run.HealthAfterOne = soldier.Health;
  into.Step();
  run.HealthAfterTwo = soldier.Health;
  into.Step();
  run.SoldierTicks = soldier.TickCount;
  run.CarTicks = stored[1]->TickCount;
  run.Hash = into.StateHash();
  return run;
}

} // namespace

TEST(TickCountLimit, UnitsAndVehiclesReadAtTheLargestCountWrapAndKeepTheirRhythm) {
  const limit_run first = RunAtTheLimit();
  EXPECT_EQ(first.SoldierTicks, INT32_MIN + 2);
  EXPECT_EQ(first.CarTicks, INT32_MIN + 2);
  // Standing soldiers regenerate on every 32nd count, the wrapped one too.
  EXPECT_EQ(first.HealthAfterOne, 1000);
  EXPECT_EQ(first.HealthAfterTwo, 1010);
  EXPECT_EQ(RunAtTheLimit().Hash, first.Hash);
}
