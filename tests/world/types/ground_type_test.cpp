/*
 * Checks what a ground type adds to an object type: a passability class for each quarter of the
 * tile, the cost it leads to, and the Extra value. Costs are asked by quarter coordinates and by
 * class. The record test sends a filled type through writing, reading and cloning, then spoils the
 * bytes to see which result code comes back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/result.h"
#include "tests/world/world_fixtures.h"
#include "world/types/ground_type.h"

using namespace world_fixtures;

namespace {

TEST(GroundType, QuarterCostsByPassabilityClass) {
  ground_type g;
  const uint8_t quarters[4] = {0, 5, 6, 15};
  std::memcpy(g.Quarters, quarters, 4);
  struct quarter_case {
    int Qx, Qy, Cost;
  };
  // Classes 5, 6 and 15 cost 10000 here. Coordinates outside 0 and 1 cost nothing and read no
  // neighbouring quarter.
  const quarter_case cases[] = {
      {0, 0, 0}, {0, 1, 10000}, {1, 0, 10000}, {1, 1, 10000}, {2, 0, 0}, {0, -1, 0},
  };
  for (const quarter_case &c : cases)
    EXPECT_EQ(g.GetQuarterCost(c.Qx, c.Qy), c.Cost) << c.Qx << "," << c.Qy;
  // Quarter (1, 0) is index 2, so the first coordinate counts double: 2 * Qx + Qy.
  g.Quarters[2] = 4;
  EXPECT_EQ(g.GetQuarterCost(1, 0), 0); // the third quarter
  for (uint32_t cls = 0; cls <= GROUND_MaxClass; ++cls)
    EXPECT_EQ(PassabilityCost(cls), cls == 5 || cls == 6 || cls == 15 ? 10000 : 0) << cls;
}

TEST(GroundType, DefaultsRecordAndClone) {
  std::unique_ptr<base_type> made(CreateType(KIND_Ground));
  ASSERT_NE(dynamic_cast<ground_type *>(made.get()), nullptr);
  ground_type g;
  g.SetDefaults();
  EXPECT_EQ(g.GetKind(), KIND_Ground);
  EXPECT_EQ(g.SizeX, fixed(32));
  EXPECT_EQ(g.SizeZ, fixed(2));
  EXPECT_EQ(g.HotX, 30);
  EXPECT_EQ(g.Flags & 0xFF, 0x11u);
  EXPECT_EQ(g.Extra, 191);
  FillType(g, 8);
  g.Extra = 7;
  const uint8_t quarters[4] = {1, 2, 3, 15};
  std::memcpy(g.Quarters, quarters, 4);
  const std::vector<uint8_t> rec = BytesWritten([&](file_stream *f) { EXPECT_EQ(g.Write(*f), RES_Ok); });
  ground_type back;
  ASSERT_EQ(ReadBytes(rec, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  // Extra and the quarters belong to ground_type, so they are compared on their own after the
  // shared fields.
  ExpectSameType(back, g);
  EXPECT_EQ(back.Extra, 7);
  EXPECT_EQ(std::memcmp(back.Quarters, quarters, 4), 0);
  std::unique_ptr<base_type> cloned = g.Clone();
  auto *copy = dynamic_cast<ground_type *>(cloned.get());
  ASSERT_NE(copy, nullptr);
  ExpectSameType(*copy, g);
  EXPECT_EQ(copy->Extra, 7);
  EXPECT_EQ(copy->Quarters[3], 15);

  EXPECT_EQ(ReadBytes(WithWord(rec, 0, 2), [&](file_stream &f) { return back.Read(f); }), RES_Version);
  std::vector<uint8_t> badClass = rec;
  // The quarters end the record, so its last byte is the fourth class. 15 was read back above; 16
  // is past the range and must be refused.
  badClass.back() = 16;
  EXPECT_EQ(ReadBytes(badClass, [&](file_stream &f) { return back.Read(f); }), RES_Fail);
  ExpectEveryTruncationFails(rec, [](file_stream &f) {
    ground_type t;
    return t.Read(f);
  });
}

} // namespace
