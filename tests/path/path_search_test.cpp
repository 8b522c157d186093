#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "path/path_finder.h"
#include "tests/path/literal_search.h"
#include "tests/testing/grid_map.h"

using literal::step;
using testing_support::grid_map;

namespace {

struct search_fixture {
  grid_map Map;
  path_finder Finder;
  explicit search_fixture(const std::string &text, int movers = 64) {
    EXPECT_TRUE(testing_support::ParseGridMap(text, Map));
    testing_support::InitFinderFromMap(Map, Finder, movers);
  }
  path_cell *At(char c) {
    int x = 0, y = 0;
    EXPECT_TRUE(Map.Find(c, x, y)) << c;
    return Finder.GetCell(x, y);
  }
  // Runs one search type (0 1x1, 1, 2, 3) from 's' to 'g'; the steps.
  std::vector<step> Run(int type, char from = 's', char to = 'g') {
    std::unique_ptr<path_step[]> p;
    int n = 0;
    switch (type) {
    case 0:
      n = Finder.FindPath(At(from), At(to), &p, 1, 1, -1);
      break;
    case 1:
      n = Finder.FindPathPenalised(At(from), At(to), &p);
      break;
    case 2:
      n = Finder.FindPathFree(At(from), At(to), &p);
      break;
    default:
      n = Finder.FindLine(At(from), At(to), &p);
      break;
    }
    std::vector<step> v = literal::Steps(p.get(), n);
    if (n == 0) {
      EXPECT_EQ(p, nullptr);
    }
    p.reset();
    return v;
  }
};

std::vector<step> Reserved(std::vector<std::pair<int, int>> cells) {
  std::vector<step> v;
  for (auto [x, y] : cells)
    v.push_back({2, x, y});
  v.back().Flags = 3;
  return v;
}

} // namespace

TEST(PathSearch, StartEqualToGoalGivesNoPathInEveryVariant) {
  search_fixture f("s..\n...\n");
  for (int type = 0; type < 4; ++type)
    EXPECT_TRUE(f.Run(type, 's', 's').empty()) << type;
}

TEST(PathSearch, CorridorPathReservesEveryCellIncludingTheStart) {
  search_fixture f("#######\n#s...g#\n#######\n");
  EXPECT_EQ(f.Run(0), Reserved({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  for (int x = 1; x <= 5; ++x)
    EXPECT_EQ(f.Finder.GetCell(x, 1)->Traffic, 2) << x;
  EXPECT_EQ(f.Finder.Node(f.At('g')).G, 4 * 20);
  // A second mover through the reserved corridor pays 2 for every step it
  // takes from such a cell.
  EXPECT_EQ(f.Run(0).size(), 5u);
  EXPECT_EQ(f.Finder.Node(f.At('g')).G, 4 * 20 + 4 * 2);
}

TEST(PathSearch, CostsPaidOnLeavingACellOnlyByTheFootprintSearch) {
  // The cell being left pays its cost; 1 and 2 ignore costs below blocked.
  search_fixture f("#####\n#s+g#\n#####\n");
  EXPECT_EQ(f.Run(0).size(), 3u);
  EXPECT_EQ(f.Finder.Node(f.At('g')).G, 20 + 200 + 20);
  EXPECT_EQ(f.Run(1).size(), 3u);
  EXPECT_EQ(f.Finder.Node(f.At('g')).G, 40 + 2 + 2); // traffic of the first two paths
}

TEST(PathSearch, EqualKeysExpandTheNeighbourVisitedFirst) {
  // East (visited third) and south (fifth) of the start both have F 92; east
  // is pushed first and stays the root, so the path bends east.
  search_fixture f("#####\n#s..#\n#.#.#\n#..g#\n#####\n");
  EXPECT_EQ(f.Run(0), Reserved({{1, 1}, {2, 1}, {3, 2}, {3, 3}}));
}

TEST(PathSearch, WalledInGoalGivesBestCellOrNothing) {
  // The reached cells lie at x 1 to 3; (3,2) alone has the smallest H.
  const char *map = "#########\n"
                    "#s..#...#\n"
                    "#...#.g.#\n"
                    "#...#...#\n"
                    "#########\n";
  search_fixture f(map);
  std::vector<step> p = f.Run(0);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().X, 3);
  EXPECT_EQ(p.back().Y, 2);
  EXPECT_EQ(p.back().Flags, 3);
  EXPECT_TRUE(f.Run(1).empty());
  EXPECT_TRUE(f.Run(2).empty());
}

TEST(PathSearch, BestCellTieGoesToTheLargerCost) {
  // Two dead ends at the same distance from g: (3,1) is reached by leaving
  // a 200 cell, (3,3) for 48; H ties and the larger G wins.
  const char *map = "#######\n"
                    "#.+.#.#\n"
                    "#s###g#\n"
                    "#...#.#\n"
                    "#######\n";
  search_fixture f(map);
  std::vector<step> p = f.Run(0);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().X, 3);
  EXPECT_EQ(p.back().Y, 1);
}

TEST(PathSearch, OpenListOverflowEndsAtTheBestCellInEveryVariant) {
  std::string map;
  for (int y = 0; y < 40; ++y)
    map += std::string(200, '.') + "\n";
  map[static_cast<size_t>(20 * 201 + 1)] = 's';
  map[static_cast<size_t>(20 * 201 + 198)] = 'g';
  for (int type = 0; type < 3; ++type) {
    search_fixture f(map);
    std::vector<step> p = f.Run(type);
    ASSERT_GT(p.size(), 1u) << type;
    EXPECT_LT(p.back().X, 198) << type;
    EXPECT_EQ(p.back().Flags, 3) << type;
  }
}

TEST(PathSearch, OccupiedCellsAsEachVariantSeesThem) {
  search_fixture f("#######\n#s...g#\n#######\n");
  path_mover *m = f.Finder.AllocMover();
  m->Width = m->Height = 1;
  ASSERT_TRUE(f.Finder.PlaceMover(m, 3, 1));
  // 0: another mover's cell is not usable: the path stops before it.
  std::vector<step> p0 = f.Run(0);
  ASSERT_EQ(p0.size(), 2u);
  EXPECT_EQ(p0.back().X, 2);
  // 1: passes it for OccupiedPenalty; 2: no way through.
  std::vector<step> p1 = f.Run(1);
  EXPECT_EQ(p1.size(), 5u);
  EXPECT_TRUE(f.Run(2).empty());
}

TEST(PathSearch, WideFootprintNeedsRoomForAllItsCells) {
  const char *map = "########\n"
                    "#s.....#\n"
                    "#......#\n"
                    "####.###\n"
                    "#......#\n"
                    "#....g.#\n"
                    "########\n";
  search_fixture f(map);
  std::unique_ptr<path_step[]> p;
  int n = f.Finder.FindPath(f.At('s'), f.At('g'), &p, 1, 1, -1);
  EXPECT_EQ(p[n - 1].X, 5);
  EXPECT_EQ(p[n - 1].Y, 5);
  p.reset();
  // 2 x 2 cannot pass the one-cell gap: it ends at the best cell above it.
  n = f.Finder.FindPath(f.At('s'), f.At('g'), &p, 2, 2, -1);
  ASSERT_GT(n, 0);
  EXPECT_LE(p[n - 1].Y, 1);
  p.reset();
}

TEST(PathSearch, LineStopsBeforeABlockedCell) {
  search_fixture f("s.#.g\n");
  EXPECT_EQ(f.Run(3), (std::vector<step>{{0, 0, 0}, {1, 1, 0}}));
  EXPECT_EQ(f.Finder.GetCell(0, 0)->Traffic, 0);
  search_fixture blocked("#...g\n");
  std::unique_ptr<path_step[]> p;
  EXPECT_EQ(blocked.Finder.FindLine(blocked.Finder.GetCell(0, 0), blocked.At('g'), &p), 0);
}

TEST(PathSearch, LinesReachTheirGoalInEveryOctant) {
  search_fixture f(std::string(9, '.') + "\n" + std::string(9, '.') + "\n" + std::string(9, '.') + "\n" +
                   std::string(9, '.') + "\n" + std::string(9, '.') + "\n");
  path_cell *centre = f.Finder.GetCell(4, 2);
  for (int gy = 0; gy < 5; ++gy)
    for (int gx = 0; gx < 9; ++gx) {
      std::unique_ptr<path_step[]> p;
      int n = f.Finder.FindLine(centre, f.Finder.GetCell(gx, gy), &p);
      if (gx == 4 && gy == 2) {
        EXPECT_EQ(n, 0);
        continue;
      }
      ASSERT_EQ(n, std::max(std::abs(gx - 4), std::abs(gy - 2)) + 1);
      EXPECT_EQ(p[n - 1].X, gx);
      EXPECT_EQ(p[n - 1].Y, gy);
      for (int i = 1; i < n; ++i)
        EXPECT_LE(std::abs(p[i].X - p[i - 1].X) + std::abs(p[i].Y - p[i - 1].Y), 2);
      p.reset();
    }
}

// The searches against the plain implementation on random grids with costs,
// traffic, movers of both kinds, and small open lists that overflow.
TEST(PathSearch, MatchesThePlainImplementationStepForStep) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 300; ++round) {
    const int w = 8 + static_cast<int>(rng() % 40), h = 8 + static_cast<int>(rng() % 30);
    const int capacity = (round % 3 == 0) ? 128 : 4 + static_cast<int>(rng() % 40);
    path_finder f;
    f.Init(w, h, 128, capacity, 8, 16);
    const int blockedPercent = static_cast<int>(rng() % 40);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        path_cell *c = f.GetCell(x, y);
        int r = static_cast<int>(rng() % 100);
        c->Cost = r < blockedPercent ? 10000 + static_cast<int>(rng() % 3)
                                     : (r % 4 == 0 ? static_cast<int>(rng() % 300) : 0);
        c->Traffic = (rng() % 6 == 0) ? 2 * static_cast<int>(rng() % 4) : 0;
      }
    for (int i = 0; i < 6; ++i) {
      path_mover *m = f.AllocMover();
      m->Width = m->Height = static_cast<int8_t>(1 + (i == 0 ? 2 : 0));
      f.PlaceMover(m, static_cast<int>(rng() % static_cast<unsigned>(w)),
                   static_cast<int>(rng() % static_cast<unsigned>(h)));
      if (rng() % 2) m->Flags &= ~MOVER_NoPath;
    }
    literal::grid ref(f, capacity);
    for (int q = 0; q < 6; ++q) {
      const int sx = static_cast<int>(rng() % static_cast<unsigned>(w)),
                sy = static_cast<int>(rng() % static_cast<unsigned>(h));
      const int gx = static_cast<int>(rng() % static_cast<unsigned>(w)),
                gy = static_cast<int>(rng() % static_cast<unsigned>(h));
      const int type = static_cast<int>(rng() % 4);
      const int mover = static_cast<int>(rng() % 3) - 1; // none, the 3 x 3 one or a 1 x 1 one
      const int size = mover == 0 ? 3 : 1;
      std::unique_ptr<path_step[]> p;
      int n = 0;
      std::vector<step> expected;
      if (type == 0) {
        n = f.FindPath(f.GetCell(sx, sy), f.GetCell(gx, gy), &p, size, size, mover);
        expected = ref.Search(0, sx, sy, gx, gy, size, size, mover);
      } else if (type == 3) {
        n = f.FindLine(f.GetCell(sx, sy), f.GetCell(gx, gy), &p);
        expected = ref.Line(sx, sy, gx, gy);
      } else {
        n = type == 1 ? f.FindPathPenalised(f.GetCell(sx, sy), f.GetCell(gx, gy), &p)
                      : f.FindPathFree(f.GetCell(sx, sy), f.GetCell(gx, gy), &p);
        expected = ref.Search(type, sx, sy, gx, gy, 1, 1, -1);
      }
      ASSERT_EQ(literal::Steps(p.get(), n), expected)
          << "round " << round << " query " << q << " type " << type;
      p.reset();
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(f.GetCell(x, y)->Traffic, ref.Get(x, y)->Traffic) << round;
  }
}

TEST(PathSearch, ReplacedHeuristicAndTotalAreUsed) {
  search_fixture f("#####\n#s.g#\n#####\n");
  f.Finder.HeuristicFn = [](path_finder *, const path_cell *, const path_cell *) { return 0; };
  f.Finder.TotalCostFn = [](path_finder *, int g, int h, int penalty) { return g + h + penalty + 1000; };
  EXPECT_EQ(f.Run(0).size(), 3u);
  EXPECT_EQ(f.Finder.Node(f.At('g')).F, 40 + 2 * 0 + 1000);
  EXPECT_EQ(f.Finder.Node(f.At('g')).H, 0);
}

TEST(PathSearch, StampWrapForgetsEveryCell) {
  search_fixture f("#######\n#s...g#\n#######\n");
  std::vector<step> first = f.Run(0);
  // The next search's stamp wraps to 0, which every fresh cell carries.
  f.Finder.Stamp = 0xFFFFFFFFu;
  for (int i = 0; i < 7 * 3; ++i)
    f.Finder.Nodes[i] = path_node();
  EXPECT_EQ(f.Run(0).size(), first.size());
  EXPECT_EQ(f.Finder.Stamp, 1u);
}
