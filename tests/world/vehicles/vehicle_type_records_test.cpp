#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/world/vehicles/vehicle_fixtures.h"
#include "tests/world/world_fixtures.h"

using namespace vehicle_fixtures;
using world_fixtures::ExpectEveryTruncationFails;
using world_fixtures::ReadBytes;
using world_fixtures::WithWord;
using world_fixtures::WordAt;
using world_fixtures::Written;

namespace {

using bytes = std::vector<uint8_t>;

// A type record with its runtime handle (which every type has of its own)
// left out: the handle stands after the vehicle's, the unit's and the
// object type's version words and the base type's.
bytes Unhandled(bytes b) {
  return world_fixtures::Unhandled(std::move(b), 16);
}

} // namespace

TEST(VehicleTypeRecords, RoundTripUnderBothKindsAndVersionOne) {
  std::unique_ptr<vehicle_type> t = FilledVehicleType();
  const bytes v2 = Written(*t);
  for (int32_t kind : {KIND_Vehicle, KIND_VehicleAlias}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<base_type> read(CreateType(kind));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetKind(), KIND_Vehicle);
    ASSERT_EQ(ReadBytes(v2, [&](file_stream &f) { return read->Read(f); }), RES_Ok);
    EXPECT_EQ(Unhandled(Written(*read)), Unhandled(v2));
    vehicle_type *back = As<vehicle_type>(static_cast<object_type *>(read.get()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Seats.Size(), 2u);
    EXPECT_EQ(back->Seats[1], t->Seats[1]);
  }
  // Version 1 has no CrewCover: the seat list follows Capacity at once.
  const size_t cover = v2.size() - 4 - 2 * SEAT_RecordSize - 4;
  ASSERT_EQ(WordAt(v2, cover), 35);
  bytes v1 = WithWord(v2, 0, 1);
  v1.erase(v1.begin() + long(cover), v1.begin() + long(cover + 4));
  vehicle_type old;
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
  const bytes v2 = Written(*FilledVehicleType());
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
  for (uint32_t n : {3u, SEAT_MaxSeats + 1, 0xFFFFFFFFu})
    EXPECT_EQ(ReadBytes(WithWord(v2, count, n), read), RES_Fail) << n;
}
