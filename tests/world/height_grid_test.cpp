/*
 * Tests a grid of byte heights: its bounds, the line trace across it and its record. The trace is
 * checked directly for where it stops, and then used as a probe, with one raised cell at a time,
 * to find the cells a line passes. The record cases damage a good record and require the target
 * grid to keep its old contents.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/result.h"
#include "tests/world/record_stream.h"
#include "world/height_grid.h"

using namespace world_testing;

namespace {

using cell = std::pair<int, int>;

TEST(HeightGrid, InitZeroesAndAccessorsStayInside) {
  height_grid g;
  ASSERT_TRUE(g.Init(5, 3));
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(g.Cells()[i], 0);
  g.Set(4, 2, 9);
  // Writes outside are dropped and reads outside give 0. Without range checks this 9 would land at
  // index 5, the start of the next row, and At(5, 0) would find it there.
  g.Set(5, 0, 9);
  g.Set(-1, 0, 9);
  EXPECT_EQ(g.At(4, 2), 9);
  EXPECT_EQ(g.Cells()[14], 9);
  EXPECT_EQ(g.At(5, 0), 0);
  EXPECT_EQ(g.At(0, -1), 0);
  // A refused Init does not keep the old 5 x 3 cells; the grid is left empty.
  EXPECT_FALSE(g.Init(0, 3));
  EXPECT_EQ(g.Cells(), nullptr);
  EXPECT_EQ(g.Width(), 0);
}

TEST(HeightGrid, TraceLineStopsAtTheFirstCellAboveTheHeight) {
  height_grid g;
  ASSERT_TRUE(g.Init(8, 8));
  g.Set(2, 0, 2);
  int x = -1, y = -1;
  // Heights 0, 0, 2 along the row.
  EXPECT_FALSE(g.TraceLine(0, 0, 5, 0, &x, &y, 1));
  EXPECT_EQ(cell(x, y), cell(2, 0));
  // Equal heights do not block.
  EXPECT_TRUE(g.TraceLine(0, 0, 5, 0, &x, &y, 2));
  EXPECT_EQ(cell(x, y), cell(5, 0));
  // A high start cell stops at once; the other way round the same cell stops.
  EXPECT_FALSE(g.TraceLine(2, 0, 0, 0, &x, &y, 1));
  EXPECT_EQ(cell(x, y), cell(2, 0));
  // The end cell is tested like the others: the trace passes 5, 4 and 3 and still fails on 2.
  EXPECT_FALSE(g.TraceLine(5, 0, 2, 0, &x, &y, 1));
  EXPECT_EQ(cell(x, y), cell(2, 0));
  // A line of one cell.
  EXPECT_TRUE(g.TraceLine(4, 4, 4, 4, &x, &y, 0));
  EXPECT_EQ(cell(x, y), cell(4, 4));
}

// The cells a line visits, found by raising one cell at a time: a raised
// cell is on the line exactly when the trace stops there.
std::vector<cell> VisitedCells(int x0, int y0, int x1, int y1) {
  // Collects cells in grid order, not in the order the line takes them. Both ends must lie inside
  // the 12 x 12 cells for the whole line to be seen.
  std::vector<cell> visited;
  height_grid g;
  g.Init(12, 12);
  for (int cy = 0; cy < 12; ++cy)
    for (int cx = 0; cx < 12; ++cx) {
      g.Fill(0);
      g.Set(cx, cy, 1);
      int x, y;
      if (!g.TraceLine(x0, y0, x1, y1, &x, &y, 0)) {
        EXPECT_EQ(cell(x, y), cell(cx, cy));
        visited.emplace_back(cx, cy);
      }
    }
  return visited;
}

TEST(HeightGrid, TraceLineVisitsTheBresenhamCells) {
  struct line_case {
    int X0, Y0, X1, Y1;
    std::set<cell> Cells;
  };
  // From (0, 0) to (5, 2) y rises 2/5 a step: 0, 0.4, 0.8, 1.2, 1.6, 2 round to 0, 0, 1, 1, 2, 2.
  // The reversed line must give the same cells.
  const line_case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {3, 0, 3, 4, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {2, 1, 0, 7, {{2, 1}, {2, 2}, {1, 3}, {1, 4}, {1, 5}, {0, 6}, {0, 7}}},
  };
  for (const line_case &c : cases) {
    const std::vector<cell> visited = VisitedCells(c.X0, c.Y0, c.X1, c.Y1);
    EXPECT_EQ(std::set<cell>(visited.begin(), visited.end()), c.Cells)
        << c.X0 << "," << c.Y0 << " to " << c.X1 << "," << c.Y1;
  }
}

TEST(HeightGrid, RecordRoundTripAndBadRecords) {
  height_grid g;
  ASSERT_TRUE(g.Init(7, 5));
  for (int i = 0; i < 35; ++i)
    g.Cells()[i] = static_cast<uint8_t>(i * 7);
  const bytes rec = Written([&](file_stream *f) { EXPECT_EQ(g.Write(f), RES_Ok); });
  ASSERT_EQ(rec.size(), 12u + 35);
  height_grid back;
  ASSERT_EQ(ReadFrom(rec, [&](file_stream *f) { return back.Read(f); }), RES_Ok);
  ASSERT_EQ(back.Width(), 7);
  ASSERT_EQ(back.Height(), 5);
  for (int i = 0; i < 35; ++i)
    EXPECT_EQ(back.Cells()[i], g.Cells()[i]);

  auto expectKept = [](const bytes &data, int code, const char *what) {
    height_grid h;
    h.Init(2, 2);
    h.Fill(6);
    EXPECT_EQ(ReadFrom(data, [&](file_stream *f) { return h.Read(f); }), code) << what;
    EXPECT_EQ(h.Width(), 2) << what;
    EXPECT_EQ(h.At(1, 1), 6) << what;
  };
  bytes version = rec;
  Put32(version, 0, 2);
  expectKept(version, RES_Version, "version");
  bytes huge = rec;
  // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits and would then pass for a grid without
  // cells.
  Put32(huge, 4, 0x10000);
  Put32(huge, 8, 0x10000);
  expectKept(huge, RES_Fail, "cells beyond the stream");
  bytes negative = rec;
  Put32(negative, 4, static_cast<uint32_t>(-7));
  expectKept(negative, RES_Fail, "negative width");
  bytes halfEmpty = rec;
  Put32(halfEmpty, 8, 0);
  expectKept(halfEmpty, RES_Fail, "no rows but columns");
  for (size_t n = 0; n < rec.size(); ++n)
    expectKept(rec.substr(0, n), RES_Fail, "truncated");
}

} // namespace
