#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/control/vehicles/vehicle_fixtures.h"
#include "tests/world/world_fixtures.h"

using namespace vehicle_fixtures;
using world_fixtures::BytesWritten;
using world_fixtures::ExpectEveryTruncationFails;
using world_fixtures::ReadBytes;
using world_fixtures::WithWord;
using world_fixtures::WordAt;
using world_fixtures::Written;

namespace {

using bytes = std::vector<uint8_t>;

// A tank with two crew and its turret turned, in one world, read into a
// second world with the same types.
struct VehicleRecords : ::testing::Test {
  VehicleRecords() {
    for (mini_world *w : {&From, &Into}) {
      w->Hold(MakeSoldier(1, 0x13));
      w->Hold(FilledVehicleType());
    }
    Tank = As<vehicle_object>(&From.Spawn(*From.FindType(7), 40, -24));
    for (int i = 0; i < 2; ++i) {
      unit_object &u = From.Spawn(*From.FindType(1), 100, 10 * i);
      u.Side = 2;
      PutAboard(*Tank, u, i);
    }
    Tank->Turret = 77;
    Tank->Facing = 30;
    Record = Written(*Tank);
  }
  std::unique_ptr<vehicle_object> Read(const bytes &record, int expect = RES_Ok) {
    auto v = std::make_unique<vehicle_object>();
    v->World = &Into.W();
    EXPECT_EQ(ReadBytes(record, [&](file_stream &f) { return v->Read(f); }), expect);
    return v;
  }
  // Where the crew count stands.
  size_t CrewAt() const { return Record.size() - 1 - 2 * 4 - 4; }

  mini_world From{32, 32}, Into{32, 32};
  vehicle_object *Tank;
  bytes Record;
};

} // namespace

TEST_F(VehicleRecords, RoundTripAndVersionOne) {
  EXPECT_EQ(WordAt(Record, 0), 2);
  // From the end stand the turret byte, two ids of 4 bytes and the count word, so the count is 13
  // bytes before the end.
  ASSERT_EQ(WordAt(Record, CrewAt()), 2);
  std::unique_ptr<vehicle_object> back = Read(Record);
  ASSERT_EQ(back->Crew().Size(), 2u);
  // Into has no such soldier, so the crew is read back as plain ids.
  EXPECT_EQ(back->Crew()[1], Tank->Crew()[1]);
  EXPECT_EQ(back->Turret, 77);
  EXPECT_EQ(back->Side, 2);
  EXPECT_EQ(back->EngineChannel, -1);
  EXPECT_EQ(Written(*back).size(), Record.size());
  // Version 1: a word before the crew that is dropped, and no turret.
  bytes v1(Record.begin(), Record.end() - 1);
  // The turret byte at the end is already cut off. That leaves CrewAt, taken from the full record,
  // still valid as the place where the extra word goes in.
  v1 = WithWord(v1, 0, 1);
  v1.insert(v1.begin() + long(CrewAt()), {0xAA, 0xBB, 0xCC, 0xDD});
  std::unique_ptr<vehicle_object> old = Read(v1);
  EXPECT_EQ(old->Turret, 0);
  ASSERT_EQ(old->Crew().Size(), 2u);
  EXPECT_EQ(old->Crew()[0], Tank->Crew()[0]);
}

TEST_F(VehicleRecords, ShortSpoiledAndForeignRecordsAreRefused) {
  ExpectEveryTruncationFails(Record, [&](file_stream &f) {
    vehicle_object v;
    v.World = &Into.W();
    return v.Read(f);
  });
  for (uint32_t version : {0u, 3u})
    Read(WithWord(Record, 0, version), RES_Version);
  for (uint32_t n : {3u, VEHICLE_MaxCrew + 1, 0xFFFFFFFFu}) {
    std::unique_ptr<vehicle_object> v = Read(WithWord(Record, CrewAt(), n), RES_Fail);
    EXPECT_TRUE(v->Crew().Empty()) << n;
  }
  // The unit record names the soldier's type: no vehicle.
  Read(WithWord(Record, 4 + 4 + 16, 1), RES_Fail);
  // A soldier's record is no vehicle's.
  unit_object *soldier = As<unit_object>(From.Objects().GetObject(Tank->Crew()[0]));
  Read(Written(*soldier), RES_Fail);
}

TEST_F(VehicleRecords, CloneTakesTheCrewAndTurretButNotTheEngineChannelNorTheMover) {
  Tank->EngineChannel = 12;
  std::unique_ptr<world_object> copy(Tank->Clone());
  vehicle_object *v = As<vehicle_object>(copy.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Crew().Size(), 2u);
  EXPECT_EQ(v->Turret, 77);
  EXPECT_EQ(v->EngineChannel, -1);
  EXPECT_EQ(v->Mover, nullptr);
  EXPECT_NE(Tank->Mover, nullptr);
  Tank->EngineChannel = -1;
}
