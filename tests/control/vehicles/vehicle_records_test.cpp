/*
 * Writes vehicle types and vehicle objects to bytes, reads them back and compares, then edits
 * single words of the record to imitate version 1 and spoiled data. The offsets of those words are
 * counted from the end of the record, so they depend on the two seats or two crew members the
 * fixtures provide. A known value is checked at such an offset before it is relied on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/control/orders/order_fixtures.h"
#include "tests/control/vehicles/vehicle_fixtures.h"

using namespace vehicle_fixtures;
using order_fixtures::BytesWritten;
using order_fixtures::ExpectEveryTruncationFails;
using order_fixtures::ReadBytes;
using order_fixtures::WithWord;
using world_fixtures::Written;

namespace {

using bytes = std::vector<uint8_t>;

// Copied with memcpy because the offset need not be aligned for an int32_t.
int32_t WordAt(const bytes &b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
// A type record with its runtime handle (which every type has of its own)
// left out: the handle stands after the vehicle's, the unit's and the
// object type's version words and the base type's.
bytes Unhandled(bytes b) {
  // Four version words of 4 bytes each put the handle at byte 16.
  return world_fixtures::Unhandled(std::move(b), 16);
}

std::unique_ptr<vehicle_type> FilledType() {
  auto t = MakeVehicle(7, VEHICLE_Tank, 3, {Place(10, -4, 32, SEAT_Door), Place(-6, 2, 200, SEAT_Firing)});
  // Unusual values, so that a field lost or swapped in the record shows up in the comparison.
  t->Seats[1].Spare = 99;
  t->CrewCover = 35;
  t->DamageThreshold = 700;
  return t;
}

} // namespace

TEST(VehicleTypeRecords, RoundTripUnderBothKindsAndVersionOne) {
  std::unique_ptr<vehicle_type> t = FilledType();
  const bytes v2 = Written(*t);
  for (int32_t kind : {KIND_Vehicle, KIND_VehicleAlias}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<base_type> read(CreateType(kind));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetKind(), KIND_Vehicle);
    ASSERT_EQ(ReadBytes(v2, [&](file_stream &f) { return read->Read(f); }), RES_Ok);
    EXPECT_EQ(Unhandled(Written(*read)), Unhandled(v2));
    vehicle_type *back = AsVehicleType(static_cast<object_type *>(read.get()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Seats.Size(), 2u);
    EXPECT_EQ(back->Seats[1], t->Seats[1]);
  }
  // Version 1 has no CrewCover: the seat list follows Capacity at once.
  const size_t cover = v2.size() - 4 - 2 * SEAT_RecordSize - 4;
  // From the end stand two seats, their count word and then CrewCover; finding the 35 of
  // FilledType proves the offset.
  ASSERT_EQ(WordAt(v2, cover), 35);
  bytes v1 = WithWord(v2, 0, 1);
  v1.erase(v1.begin() + long(cover), v1.begin() + long(cover + 4));
  vehicle_type old;
  // Set beforehand so that the 0 expected below must come from Read, and not from a field it left
  // alone.
  old.CrewCover = 80;
  ASSERT_EQ(ReadBytes(v1, [&](file_stream &f) { return old.Read(f); }), RES_Ok);
  EXPECT_EQ(old.CrewCover, 0);
  EXPECT_EQ(old.Capacity, 3);
  EXPECT_EQ(old.Seats.Size(), 2u);
  EXPECT_EQ(old.DamageThreshold, 700);
  std::unique_ptr<base_type> copy = t->Clone();
  EXPECT_EQ(Unhandled(Written(*copy)), Unhandled(v2));
}

TEST(VehicleTypeRecords, OtherVersionsShortRecordsAndSpoiledSeatCountsAreRefused) {
  const bytes v2 = Written(*FilledType());
  auto read = [](file_stream &f) {
    vehicle_type t;
    return t.Read(f);
  };
  for (uint32_t version : {0u, 3u, 0xFFFFFFFFu})
    EXPECT_EQ(ReadBytes(WithWord(v2, 0, version), read), RES_Version) << version;
  // The unit type's version inside: a nested failure.
  EXPECT_EQ(ReadBytes(WithWord(v2, 4, 9), read), RES_Fail);
  ExpectEveryTruncationFails(v2, read);
  const size_t count = v2.size() - 2 * SEAT_RecordSize - 4;
  ASSERT_EQ(WordAt(v2, count), 2);
  // A count of 3 asks for one seat more than the record holds; the others exceed the allowed
  // number.
  for (uint32_t n : {3u, SEAT_MaxSeats + 1, 0xFFFFFFFFu})
    EXPECT_EQ(ReadBytes(WithWord(v2, count, n), read), RES_Fail) << n;
}

namespace {

// A tank with two crew and its turret turned, in one world, read into a
// second world with the same types.
struct VehicleRecords : ::testing::Test {
  // Both worlds hold the same types, but the tank and its soldiers are spawned only in From. The
  // record is written last, once crew, turret and facing are set; later changes to Tank do not
  // reach it.
  VehicleRecords() {
    for (mini_world *w : {&From, &Into}) {
      w->Hold(MakeSoldier(1, 0x13));
      w->Hold(FilledType());
    }
    Tank = AsVehicle(&From.Spawn(*From.FindType(7), 40, -24));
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
    // The world is set before the read, so that the type id in the record can be looked up there.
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
  // Three ids need 12 bytes, but only 9 follow the count: two ids and the turret. A refused record
  // must also leave the crew empty, not partly filled.
  for (uint32_t n : {3u, VEHICLE_MaxCrew + 1, 0xFFFFFFFFu}) {
    std::unique_ptr<vehicle_object> v = Read(WithWord(Record, CrewAt(), n), RES_Fail);
    EXPECT_TRUE(v->Crew().Empty()) << n;
  }
  // The unit record names the soldier's type: no vehicle.
  Read(WithWord(Record, 4 + 4 + 16, 1), RES_Fail);
  // A soldier's record is no vehicle's.
  unit_object *soldier = AsUnit(From.Objects().GetObject(Tank->Crew()[0]));
  Read(Written(*soldier), RES_Fail);
}

TEST_F(VehicleRecords, CloneTakesTheCrewAndTurretButNotTheEngineChannel) {
  Tank->EngineChannel = 12;
  std::unique_ptr<world_object> copy(Tank->Clone());
  vehicle_object *v = AsVehicle(copy.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Crew().Size(), 2u);
  EXPECT_EQ(v->Turret, 77);
  EXPECT_EQ(v->EngineChannel, -1);
  ASSERT_NE(v->Mover, nullptr);
  // A copy that shared the mover would leave two vehicles steering through one object.
  EXPECT_NE(v->Mover, Tank->Mover);
  // Channel 12 was only written into the field, so it is taken back before the fixture destroys
  // the tank.
  Tank->EngineChannel = -1;
}
