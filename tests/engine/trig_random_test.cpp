/*
 * Checks the sine and cosine tables, the view extent computed for a screen size, and the
 * table-driven random numbers. BuildTrigTables has to run before the sine and cosine tables are
 * read, while the random draws depend only on their global positions, which the tests set first.
 */
#include "engine/random_table.h"
#include "engine/trig_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(TrigTables, AxisValuesTruncateTowardZero) {
  BuildTrigTables();
  EXPECT_EQ(SineTable[0], 0);
  // A full turn is 256 steps and 1.0 is stored as 256, so step 64 is 90 degrees.
  EXPECT_EQ(SineTable[64], 256);
  EXPECT_EQ(SineTable[128], 0);
  EXPECT_EQ(SineTable[192], -256);
  EXPECT_EQ(CosineTable[0], 256);
  EXPECT_EQ(CosineTable[64], 0);
  EXPECT_EQ(CosineTable[128], -256);
  // In floating point the cosine of 270 degrees can come out just below zero; rounding down would
  // store -1 here.
  EXPECT_EQ(CosineTable[192], 0);
  EXPECT_EQ(SineTable[32], 181); // sin(45 degrees) x 256 = 181.02
  EXPECT_EQ(CosineTable[32], 181);
}

TEST(TrigTables, BuildingTwiceGivesTheSameTables) {
  BuildTrigTables();
  // A copy is needed because the second build writes over the same global table.
  int32_t first[256];
  std::copy(std::begin(SineTable), std::end(SineTable), first);
  BuildTrigTables();
  EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(SineTable)));
}

TEST(ViewExtent, DefaultScreen) {
  // 800 x 600: q = 333333, t = atan(0.75); sin(t + pi/6) x sqrt(q) x 256.
  fixed e = ViewExtent(800, 600);
  EXPECT_NEAR(e.Raw, 135920, 1);
}

TEST(RandomTable, ValuesAreBytes) {
  std::set<int> distinct;
  for (int v : random_table) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 255);
    distinct.insert(v);
  }
  EXPECT_GT(distinct.size(), 128u); // a useful spread
}

TEST(RandomTable, PositionAdvancesBeforeTheReadAndWraps) {
  // From 254 the first draw moves to 255 and reads there; the second wraps to 0.
  random_index = 254;
  EXPECT_EQ(GetRandom().Raw, random_table[255]);
  EXPECT_EQ(GetRandom().Raw, random_table[0]);
  EXPECT_EQ(random_index, 0);
  // 256 draws give every entry once, then the sequence repeats.
  random_index = 17;
  for (int i = 1; i <= 256; ++i)
    EXPECT_EQ(GetRandom().Raw, random_table[(17 + i) % 256]);
  // 256 steps are one full lap, so the position is back at 17.
  EXPECT_EQ(random_index, 17);
}

TEST(RandomTable, TheTwoPositionsAreIndependent) {
  random_index = 10;
  random_index2 = 200;
  EXPECT_EQ(GetRandom2().Raw, random_table[201]);
  EXPECT_EQ(random_index, 10);
  EXPECT_EQ(GetRandom().Raw, random_table[11]);
  EXPECT_EQ(random_index2, 201);
}

} // namespace
