/*
 * Checks how seat records are stored, looked up and drawn at random. Byte strings stand in for
 * files: one helper collects what a writer puts out, another feeds bytes to a reader, so the
 * layout and the round trip are tested apart. Spoiled streams must fail and leave the caller's
 * list as it was. The random choice reads the shared random_index, so those tests set it first and
 * check how far it moves.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/random_table.h"
#include "engine/result.h"
#include "tests/world/record_stream.h"
#include "world/buildings/seat_record.h"

using namespace world_testing;

namespace {

// Offsets are raw fixed-point values, 256 to the whole unit. The spare value comes last here so
// that it can default to 0, although it is stored before the mask.
seat_record Seat(int32_t x, int32_t y, int32_t z, uint8_t facing, uint32_t mask, int32_t spare = 0) {
  seat_record s;
  s.OffsetX = fixed::FromRaw(x);
  s.OffsetY = fixed::FromRaw(y);
  s.OffsetZ = fixed::FromRaw(z);
  s.Facing = facing;
  s.Spare = spare;
  s.Mask = mask;
  return s;
}

seat_list Seats(std::initializer_list<seat_record> seats) {
  seat_list list;
  for (const seat_record &s : seats)
    list.PushBack(s);
  return list;
}

} // namespace

TEST(SeatRecord, APlaceIsTwentyOnePackedLittleEndianBytes) {
  const bytes written = Written(
      [](file_stream *f) { EXPECT_TRUE(WriteSeat(*f, Seat(0x01020304, -2, 0x100, 0xC0, 0x6, 0x0A0B0C0D))); });
  // The explicit length is needed because the literal holds zero bytes. Three offsets of 4 bytes,
  // 1 of facing, 4 of spare and 4 of mask make 21.
  const bytes expected("\x04\x03\x02\x01"
                       "\xFE\xFF\xFF\xFF"
                       "\x00\x01\x00\x00"
                       "\xC0"
                       "\x0D\x0C\x0B\x0A"
                       "\x06\x00\x00\x00",
                       SEAT_RecordSize);
  EXPECT_EQ(written, expected);
  seat_record back;
  EXPECT_EQ(ReadFrom(written, [&](file_stream *f) { return ReadSeat(*f, back) ? RES_Ok : RES_Fail; }),
            RES_Ok);
  EXPECT_EQ(back, Seat(0x01020304, -2, 0x100, 0xC0, 0x6, 0x0A0B0C0D));
}

TEST(SeatRecord, AListReadsBackAndASpoiledOneLeavesTheOldList) {
  const seat_list three =
      Seats({Seat(256, 512, 0, 64, SEAT_Door), Seat(-256, 0, 1024, 0, SEAT_Firing), Seat(0, 0, 0, 255, ~0u)});
  const bytes written = Written([&](file_stream *f) { EXPECT_EQ(WriteSeats(*f, three), RES_Ok); });
  // A 4-byte count precedes the records: 4 + 3 * 21 = 67 bytes.
  ASSERT_EQ(written.size(), 4 + 3 * SEAT_RecordSize);
  seat_list back;
  ASSERT_EQ(ReadFrom(written, [&](file_stream *f) { return ReadSeats(*f, back); }), RES_Ok);
  ASSERT_EQ(back.Size(), 3u);
  EXPECT_EQ(back.Capacity(), 3u) << "reading takes exactly the places stored";
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(back[i], three[i]);

  bytes huge = written;
  Put32(huge, 0, 0xFFFFFFFFu);
  bytes beyond = written;
  // The count now promises four places while the bytes still hold three, so the fourth read runs
  // out of data.
  Put32(beyond, 0, 4);
  struct row {
    const char *What;
    bytes Data;
  } rows[] = {
      {"empty", bytes()},
      {"count cut", written.substr(0, 3)},
      {"last place cut", written.substr(0, written.size() - 1)},
      {"a count past the limit", huge},
      {"a count past the stream", beyond},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.What);
    seat_list kept = Seats({Seat(1, 2, 3, 4, 5)});
    EXPECT_EQ(ReadFrom(r.Data, [&](file_stream *f) { return ReadSeats(*f, kept); }), RES_Fail);
    ASSERT_EQ(kept.Size(), 1u);
    EXPECT_EQ(kept[0], Seat(1, 2, 3, 4, 5));
  }
}

TEST(SeatRecord, AnIndexOutsideTheListNamesNoPlace) {
  const seat_list two = Seats({Seat(1, 0, 0, 0, 0), Seat(2, 0, 0, 0, 0)});
  EXPECT_EQ(SeatAt(two, 1), &two[1]);
  for (int32_t bad : {-1, 2, INT32_MIN, INT32_MAX})
    EXPECT_EQ(SeatAt(two, bad), nullptr) << bad;
  EXPECT_EQ(SeatAt(seat_list(), 0), nullptr);
}

TEST(SeatRecord, ARandomPlaceIsOneThatAllowsEveryUseAskedFor) {
  // Doors at 0 and 3, firing places at 1 and 3, nothing at 2.
  const seat_list seats = Seats({Seat(0, 0, 0, 0, SEAT_Door), Seat(0, 0, 0, 0, SEAT_Firing | 0x100),
                                 Seat(0, 0, 0, 0, 0), Seat(0, 0, 0, 0, SEAT_Door | SEAT_Firing)});
  // A place fits when its mask holds all the bits asked for. Extra bits such as 0x100 do no harm,
  // and a request of 0 fits even the place with no bits.
  struct row {
    uint32_t Mask;
    std::set<int32_t> Places;
  } rows[] = {
      {0, {0, 1, 2, 3}},
      {SEAT_Door, {0, 3}},
      {SEAT_Firing, {1, 3}},
      {SEAT_Door | SEAT_Firing, {3}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.Mask);
    // From 0, 256 single draws use each table position once, so the set holds every place that can
    // be chosen.
    random_index = 0;
    std::set<int32_t> chosen;
    for (int i = 0; i < 256; ++i) {
      const int before = random_index;
      chosen.insert(FindRandomSeat(seats, r.Mask));
      EXPECT_EQ(random_index, (before + 1) % 256) << "one draw per choice";
    }
    EXPECT_EQ(chosen, r.Places);
  }
}

TEST(SeatRecord, NoFittingPlaceAnswersMinusOneWithoutADraw) {
  random_index = 17;
  EXPECT_EQ(FindRandomSeat(Seats({Seat(0, 0, 0, 0, SEAT_Firing)}), SEAT_Door), -1);
  EXPECT_EQ(FindRandomSeat(seat_list(), 0), -1);
  EXPECT_EQ(random_index, 17);
}
