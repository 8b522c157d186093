/*
 * Checks finding sides, the relations between them, the fading of fog and the saved form of a side
 * table. Each test starts from a fresh Sample(), so a change to one table cannot reach another
 * test. The record tests write the sample to bytes and read those bytes back whole, patched at
 * known offsets or cut short. They hold Read to one rule: a record is taken as a whole or the
 * table keeps what it had.
 */
#include <gtest/gtest.h>

#include "engine/result.h"
#include "tests/world/record_stream.h"
#include "world/sides/side_table.h"

using namespace world_testing;

namespace {

// Sides 1 (the player), 2 and 5; side 5's row is short.
side_table Sample() {
  side_table t;
  for (int id : {1, 2, 5}) {
    fog_map m(6, 4);
    m.SideId = id;
    // The id is also the block value and the cell's column, so a map returned for the wrong side
    // shows in either.
    m.Block[0] = static_cast<uint8_t>(id);
    *m.GetCell(id, 1) = FOG_Visible;
    t.Maps.push_back(m);
  }
  // Rows and columns go by a side's position in Maps, not by its id: side 5 is at position 2, so
  // 1->5 is row 0, column 2, which holds 3.
  t.Relations = {{0, -1, 3}, {-2, 0, 0}, {4}};
  return t;
}

TEST(SideTable, FindsSidesAndTheirRelations) {
  side_table t = Sample();
  ASSERT_NE(t.FindSide(2), nullptr);
  EXPECT_EQ(t.FindSide(2)->Block[0], 2);
  EXPECT_EQ(t.FindSide(3), nullptr);
  struct relation_case {
    int A, B, Expected;
  };
  // Relations need not be mutual: 1->2 is -1 while 2->1 is -2.
  const relation_case cases[] = {
      {1, 2, -1}, {2, 1, -2}, {1, 5, 3}, {5, 1, 4}, {5, 2, 0}, // beyond the short row
      {1, 3, 0},                                               // side 3 has no map
      {3, 1, 0},  {2, 2, 0},
  };
  for (const relation_case &c : cases)
    EXPECT_EQ(t.Relation(c.A, c.B), c.Expected) << c.A << "->" << c.B;
  // Below zero is hostile. A positive relation is not, nor is the 0 answered for a side that has
  // no map.
  EXPECT_TRUE(t.IsHostile(1, 2));
  EXPECT_FALSE(t.IsHostile(1, 5));
  EXPECT_FALSE(t.IsHostile(1, 3));

  // A side whose map comes twice is the first one.
  fog_map again(2, 2);
  again.SideId = 1;
  t.Maps.push_back(again);
  EXPECT_EQ(t.FindSide(1), &t.Maps[0]);
  // A side without a relation row is neutral toward all.
  t.Relations.resize(1);
  // Side 2 is at position 1, whose row is now gone, so the -2 it held becomes 0.
  EXPECT_EQ(t.Relation(2, 1), 0);
}

TEST(SideTable, DecayFadesEveryMap) {
  side_table t = Sample();
  t.DecayFog();
  for (int id : {1, 2, 5})
    EXPECT_EQ(*t.FindSide(id)->GetCell(id, 1), FOG_Explored | 48);
}

TEST(SideTable, RecordRoundTrip) {
  const side_table t = Sample();
  const bytes rec = Written([&](file_stream *f) { EXPECT_EQ(t.Write(f), RES_Ok); });
  side_table back;
  ASSERT_EQ(ReadFrom(rec, [&](file_stream *f) { return back.Read(f); }), RES_Ok);
  ASSERT_EQ(back.Maps.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Maps[i].SideId, t.Maps[i].SideId);
    EXPECT_EQ(back.Maps[i].Block[0], t.Maps[i].Block[0]);
    EXPECT_EQ(*back.Maps[i].GetCell(back.Maps[i].SideId, 1), FOG_Visible);
  }
  EXPECT_EQ(back.Relations, t.Relations);
  // Written again, the same bytes.
  EXPECT_EQ(Written([&](file_stream *f) { back.Write(f); }), rec);

  // Counts of 0 or less hold nothing.
  bytes none;
  // The three words are the table version, the map count and the row count.
  Append32(none, 1);
  Append32(none, static_cast<uint32_t>(-3));
  Append32(none, 0);
  // The table starts full, so empty lists afterwards show that Read replaces the contents and does
  // not add to them.
  side_table cleared = Sample();
  ASSERT_EQ(ReadFrom(none, [&](file_stream *f) { return cleared.Read(f); }), RES_Ok);
  EXPECT_TRUE(cleared.Maps.empty());
  EXPECT_TRUE(cleared.Relations.empty());
}

TEST(SideTable, ReadRefusesBadRecordsAndKeepsTheTable) {
  const bytes good = Written([&](file_stream *f) { Sample().Write(f); });
  auto expectRefused = [](const bytes &rec, int code, const char *what) {
    side_table t = Sample();
    EXPECT_EQ(ReadFrom(rec, [&](file_stream *f) { return t.Read(f); }), code) << what;
    EXPECT_EQ(t.Maps.size(), 3u) << what;
    EXPECT_EQ(t.Relations.size(), 3u) << what;
  };
  bytes version = good;
  Put32(version, 0, 2);
  expectRefused(version, RES_Version, "table version");
  // A map of another version fails the table as a whole.
  bytes mapVersion = good;
  // Byte 8 follows the table's version and map count and is the first map's own version.
  Put32(mapVersion, 8, 2);
  expectRefused(mapVersion, RES_Fail, "map version");
  bytes manyMaps = good;
  Put32(manyMaps, 4, 0x7FFFFFFF);
  expectRefused(manyMaps, RES_Fail, "map count");
  // The relations end the record: a row count, three row lengths and 3 + 3 + 1 = 7 values, 44
  // bytes in all. The check below catches a change of layout before the patches hit wrong words.
  const size_t rows = good.size() - (4 + 3 * 4 + 7 * 4);
  ASSERT_EQ(Get32(good, rows), 3u);
  bytes manyRows = good;
  Put32(manyRows, rows, 0x40000000);
  expectRefused(manyRows, RES_Fail, "row count");
  bytes longRow = good;
  // The word after the row count is the length of the first row.
  Put32(longRow, rows + 4, 0x7FFFFFFF);
  expectRefused(longRow, RES_Fail, "row length");
  // The cuts run from an empty stream to one byte short, so even a missing version word answers
  // RES_Fail and not RES_Version.
  for (size_t n = 0; n < good.size(); ++n)
    expectRefused(good.substr(0, n), RES_Fail, "truncated");
}

} // namespace
