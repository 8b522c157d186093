#include <gtest/gtest.h>

#include "tests/testing/grid_map.h"

using testing_support::grid_map;
using testing_support::ParseGridMap;

TEST(GridMap, ReadsMovingAiMapsAndPlainRows) {
  grid_map m;
  ASSERT_TRUE(ParseGridMap("type octile\nheight 2\nwidth 5\nmap\n.G@OT\nW.S+a\n", m));
  EXPECT_EQ(m.Width, 5);
  EXPECT_EQ(m.Height, 2);
  const char *cells = ".G@OTW.S+a";
  const int costs[] = {0, 0, 10000, 10000, 10000, 10000, 0, 10000, 200, 0};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(testing_support::GridCellCost(cells[i]), costs[i]) << cells[i];
  grid_map back;
  ASSERT_TRUE(ParseGridMap(testing_support::ToMovingAi(m), back));
  EXPECT_EQ(back.Rows, m.Rows);
  path_finder f;
  testing_support::InitFinderFromMap(m, f, 4);
  EXPECT_EQ(f.GetCell(2, 0)->Cost, 10000);
  EXPECT_EQ(f.GetCell(3, 1)->Cost, 200);

  ASSERT_TRUE(ParseGridMap("\ns.#\n..g\n", m));
  int x = 0, y = 0;
  ASSERT_TRUE(m.Find('g', x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 1);
}

TEST(GridMap, RefusesMalformedMaps) {
  const char *bad[] = {
      "type octile\nheight 3\nwidth 2\nmap\n..\n..\n", // a row short
      "type octile\nheight 1\nwidth 3\nmap\n..\n",     // a row narrow
      "type octile\nheight 1\nwidth 2\n..\n",          // no map line
      "...\n..\n",                                     // ragged rows
  };
  for (const char *text : bad) {
    grid_map m;
    EXPECT_FALSE(ParseGridMap(text, m)) << text;
  }
}
