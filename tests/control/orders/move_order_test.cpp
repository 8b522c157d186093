#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "control/orders/movement_orders.h"
#include "engine/random_table.h"
#include "tests/control/units/unit_fixtures.h"
#include "tests/testing/generated_maps.h"

using namespace unit_fixtures;

namespace {

// Soldiers of one type in a world of cells x cells; on a map of rooms
// when asked.
struct walk_scene {
  explicit walk_scene(int cells, bool rooms = false) : World(cells, cells) {
    if (rooms) testing_support::ApplyGridMap(testing_support::RoomsMap(cells), World.Paths());
    auto t = MakeInfantry(1);
    t->Speed = 2048;
    Soldier = &World.Hold(std::move(t));
  }
  unit_object &At(int cx, int cy) {
    point2d p = World.CellPoint(cx, cy);
    return World.Spawn(*Soldier, p.x.ToInt(), p.y.ToInt());
  }
  order_move &MoveTo(unit_object &u, int cx, int cy) {
    auto o = std::make_unique<order_move>(World.CellPoint(cx, cy));
    order_move &given = *o;
    EXPECT_TRUE(OrdersOf(u).SetOrder(std::move(o)));
    return given;
  }
  // Steps the world until the unit's order is over (or the steps run
  // out): the steps it took.
  int Until(unit_object &u, int most) {
    int steps = 0;
    while (OrdersOf(u).Current() && steps < most) {
      World.Step();
      ++steps;
    }
    return steps;
  }
  // The unit's path cell.
  std::pair<int, int> CellOf(const unit_object &u) {
    return {(u.X - World.Bounds().x0).Raw / 4096, (u.Y - World.Bounds().y0).Raw / 4096};
  }

  mini_world World;
  unit_type *Soldier;
};

// The path cells reachable from (x, y), by a plain flood over the open
// cells of the 8-connected grid.
std::vector<char> Reachable(path_finder &paths, int x, int y) {
  std::vector<char> seen(size_t(paths.Width * paths.Height), 0);
  std::deque<std::pair<int, int>> open{{x, y}};
  seen[size_t(y * paths.Width + x)] = 1;
  while (!open.empty()) {
    auto [cx, cy] = open.front();
    open.pop_front();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        path_cell *c = paths.GetCell(cx + dx, cy + dy);
        if (!c || c->Cost >= paths.BlockedCost) continue;
        char &s = seen[size_t((cy + dy) * paths.Width + cx + dx)];
        if (!s) {
          s = 1;
          open.push_back({cx + dx, cy + dy});
        }
      }
  }
  return seen;
}

struct Moves : ::testing::Test {
  struct held_up {
    unit_object &Unit;
    order_move &Move;
    path_mover *Other;
  };
  // A unit at cell (10, 10) moving to (20, 10), its path served, and
  // another mover, which has a path of its own, on the path's next cell.
  held_up HeldUpByAWalker() {
    unit_object &u = S.At(10, 10);
    S.MoveTo(u, 20, 10);
    S.World.Step();
    S.World.Step(); // the path is served
    EXPECT_NE(u.Mover->Path, nullptr);
    path_finder &paths = S.World.Paths();
    const path_step next = u.Mover->Path[u.Mover->StepIndex + 1];
    path_mover *other = paths.AllocMover();
    other->Width = other->Height = 1;
    EXPECT_TRUE(paths.PlaceMover(other, next.X, next.Y));
    other->Flags &= ~MOVER_NoPath;
    return {u, static_cast<order_move &>(*OrdersOf(u).Current()), other};
  }

  walk_scene S{64};
};
struct LongMoves : ::testing::Test {
  walk_scene S{256, true};
};

} // namespace

TEST_F(Moves, AUnitWalksItsPathCellByCellToTheTarget) {
  unit_object &u = S.At(10, 10);
  S.MoveTo(u, 30, 20);
  const int steps = S.Until(u, 5000);
  EXPECT_LT(steps, 5000);
  // Within a step of the cell's corner, standing.
  point2d p = S.World.CellPoint(30, 20);
  EXPECT_LT(std::abs(u.X.Raw - p.x.Raw), u.Speed / 10);
  EXPECT_LT(std::abs(u.Y.Raw - p.y.Raw), u.Speed / 10);
  S.World.Steps(3);
  EXPECT_EQ(u.Action.Current.Code, UA_Stand);
}

TEST_F(Moves, AUnitStandingOnItsTargetAsksNothingAndGivesUpOnTheSeventhTick) {
  unit_object &u = S.At(5, 5);
  auto o = std::make_unique<order_move>(u.X, u.Y);
  ASSERT_TRUE(OrdersOf(u).SetOrder(std::move(o)));
  for (int tick = 1; tick <= 6; ++tick) {
    OrdersOf(u).Update(u);
    ASSERT_NE(OrdersOf(u).Current(), nullptr) << tick;
    EXPECT_TRUE(u.Mover->Flags & MOVER_NoPath);
    EXPECT_EQ(S.World.Paths().QueuedRequests(), 0);
  }
  OrdersOf(u).Update(u);
  EXPECT_EQ(OrdersOf(u).Current(), nullptr);
  EXPECT_EQ(u.Action.Pending.Code, UA_Stand);
}

TEST_F(Moves, ALyingSoldierCrawlsAndEndsLying) {
  unit_object &u = S.At(10, 10);
  u.Lying = 1;
  S.MoveTo(u, 14, 10);
  bool crawled = false;
  for (int i = 0; i < 20000 && OrdersOf(u).Current(); ++i) {
    S.World.Step();
    crawled = crawled || u.Action.Current.Code == UA_Crawl;
    EXPECT_NE(u.Action.Current.Code, UA_Walk);
  }
  EXPECT_TRUE(crawled);
  EXPECT_EQ(u.X, S.World.CellPoint(14, 10).x);
  S.World.Steps(2);
  EXPECT_EQ(u.Action.Current.Code, UA_Lie);
}

TEST_F(Moves, AStepIntoAHeldCellWaitsForAWalkerAndAsksAgainBehindAWaitingOne) {
  auto [u, move, other] = HeldUpByAWalker();
  for (int i = 0; i < 200 && move.State != MOVE_Blocked; ++i)
    S.World.Step();
  ASSERT_EQ(move.State, MOVE_Blocked);
  EXPECT_TRUE(u.Mover->Flags & MOVER_NoPath);
  // It tries again once its action is nine tenths through its cycle.
  u.Action.Progress = ANIM_Cycle * 9 / 10 + 1;
  OrdersOf(u).Update(u);
  EXPECT_EQ(move.State, MOVE_Follow);
  // A waiting mover there: the path is dropped and asked for again.
  other->Flags |= MOVER_NoPath;
  OrdersOf(u).Update(u);
  EXPECT_EQ(move.State, MOVE_Request);
  EXPECT_EQ(u.Mover->Path, nullptr);
}

TEST_F(Moves, AChaseKeepsItsPathUntilItEndsThenFollowsTheObject) {
  unit_object &u = S.At(10, 10);
  unit_object &prey = S.At(20, 10);
  auto chase = std::make_unique<order_move_to_object>(
      point2d(prey.X + (prey.SizeX >> 1), prey.Y + (prey.SizeY >> 1)), prey.ID);
  order_move_to_object &order = *chase;
  ASSERT_TRUE(OrdersOf(u).SetOrder(std::move(chase)));
  S.World.Steps(2);
  const int goal = u.Mover->TargetX;
  // The prey moves 40 px: the target follows, the path held stays.
  S.World.Grid().Move(prey, prey.X + fixed(40), prey.Y, prey.Z);
  S.World.Step();
  EXPECT_EQ(order.Target.x, prey.X + (prey.SizeX >> 1));
  EXPECT_EQ(u.Mover->TargetX, goal);
  // Gone: the chase is over.
  S.World.RemoveObject(prey);
  S.World.Step();
  EXPECT_EQ(OrdersOf(u).Current(), nullptr);
}

TEST_F(LongMoves, AMoveAcrossRoomsReachesAGoalThatOneSearchDoesNot) {
  const int sx = 16, sy = 16;
  std::vector<char> reach = Reachable(S.World.Paths(), sx, sy);
  // The farthest room centre that can be reached.
  int gx = -1, gy = -1;
  for (int ry = 7; ry >= 0 && gx < 0; --ry)
    for (int rx = 7; rx >= 0 && gx < 0; --rx)
      if (reach[size_t((ry * 32 + 16) * 256 + rx * 32 + 16)]) {
        gx = rx * 32 + 16;
        gy = ry * 32 + 16;
      }
  ASSERT_GE(gx + gy, 6 * 32);
  // One search stops short of it: the open list runs over.
  std::unique_ptr<path_step[]> steps;
  path_finder &paths = S.World.Paths();
  const int n = paths.FindPath(paths.GetCell(sx, sy), paths.GetCell(gx, gy), &steps, 1, 1, -1);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(steps[n - 1].X == gx && steps[n - 1].Y == gy);
  paths.FreePath(std::move(steps), n);

  unit_object &u = S.At(sx, sy);
  order_move &move = S.MoveTo(u, gx, gy);
  int legs = 0;
  for (int i = 0; i < 200000 && OrdersOf(u).Current(); ++i) {
    S.World.Step();
    if (OrdersOf(u).Current()) legs = move.Legs;
  }
  EXPECT_EQ(OrdersOf(u).Current(), nullptr);
  point2d goal = S.World.CellPoint(gx, gy);
  EXPECT_LT(std::abs(u.X.Raw - goal.x.Raw), u.Speed / 10);
  EXPECT_LT(std::abs(u.Y.Raw - goal.y.Raw), u.Speed / 10);
  EXPECT_GT(legs, 0);
  EXPECT_LE(legs, ROUTE_MaxLegs);
}

// Maps and pairs as move orders run them: a goal that can be reached is
// reached, also where the first search stalls (behind the walls of rooms,
// at the bottom of a U-shaped wall); a goal that cannot be reached ends the
// move on the nearest cell there is. The map's generated pairs run from
// near one corner to the reachable open cell farthest toward the other.
TEST(MoveMaps, ReachableGoalsAreReachedAndOthersEndTheMoveNearest) {
  auto uWall = [](int) {
    testing_support::grid_map m = testing_support::BlankMap(64, '.');
    testing_support::FillRect(m, 16, 44, 33, 1, '@'); // the bottom, facing the start
    testing_support::FillRect(m, 16, 12, 1, 33, '@');
    testing_support::FillRect(m, 48, 12, 1, 33, '@');
    return m;
  };
  auto closedRoom = [](int) {
    testing_support::grid_map m = testing_support::BlankMap(64, '.');
    testing_support::FillRect(m, 30, 30, 21, 1, '@');
    testing_support::FillRect(m, 30, 50, 21, 1, '@');
    testing_support::FillRect(m, 30, 30, 1, 21, '@');
    testing_support::FillRect(m, 50, 30, 1, 21, '@');
    return m;
  };
  const struct {
    const char *Name;
    std::function<testing_support::grid_map(int)> Map;
    int Size;
    int FromX, FromY, ToX, ToY; // -1: the generated pair
    int Left;                   // cells from the goal where the move ends: 0 arrived
  } cases[] = {
      {"rooms", testing_support::RoomsMap, 128, -1, -1, -1, -1, 0},
      {"maze", testing_support::MazeMap, 96, -1, -1, -1, -1, 0},
      {"open", testing_support::OpenFieldMap, 512, -1, -1, -1, -1, 0},
      {"U-shaped wall", uWall, 64, 32, 58, 32, 30, 0},
      {"goal in a closed room", closedRoom, 64, 10, 40, 40, 40, 11},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    walk_scene scene(c.Size);
    path_finder &paths = scene.World.Paths();
    const testing_support::grid_map map = c.Map(c.Size);
    testing_support::ApplyGridMap(map, paths);
    int fx = c.FromX, fy = c.FromY, tx = c.ToX, ty = c.ToY;
    if (fx < 0) {
      map.Find('.', fx, fy);
      const std::vector<char> reach = Reachable(paths, fx, fy);
      for (int i = 0; i < c.Size * c.Size; ++i)
        if (reach[size_t(i)] && i % c.Size + i / c.Size > tx + ty) {
          tx = i % c.Size;
          ty = i / c.Size;
        }
      ASSERT_GT(tx + ty, c.Size);
    }
    scene.Soldier->Speed = 10240;
    unit_object &u = scene.At(fx, fy);
    scene.MoveTo(u, tx, ty);
    EXPECT_LT(scene.Until(u, 40000), 40000);
    EXPECT_EQ(std::abs(u.Mover->X - tx) + std::abs(u.Mover->Y - ty), c.Left)
        << u.Mover->X << "," << u.Mover->Y << " for " << tx << "," << ty;
    if (c.Left == 0) {
      const point2d goal = scene.World.CellPoint(tx, ty);
      EXPECT_LT(std::abs(u.X.Raw - goal.x.Raw), u.Speed / 10);
      EXPECT_LT(std::abs(u.Y.Raw - goal.y.Raw), u.Speed / 10);
    }
  }
}

// Soldiers that stop to wait step into the walker's way again and again: each
// time it asks for a new path, and because it moved on in between, eight
// such stops (more than its six requests) do not end the move.
TEST_F(Moves, AMoveReadHeldUpTheLargestNumberOfTimesAsksForANewPath) {
  auto [u, move, other] = HeldUpByAWalker();
  // The order's count of hold-ups as a record may give it.
  move.Blocked = INT32_MAX;
  for (int i = 0; i < 200 && move.State == MOVE_Follow; ++i)
    S.World.Step();
  EXPECT_EQ(move.State, MOVE_Request);
  EXPECT_EQ(move.Blocked, 0);
  EXPECT_EQ(u.Mover->Path, nullptr);
}

TEST_F(Moves, AWalkerStoppedAgainAndAgainByWaitingSoldiersStillArrives) {
  unit_object &u = S.At(5, 10);
  S.MoveTo(u, 40, 10);
  unit_object *blocker = nullptr;
  int stops = 0;
  for (int i = 0; i < 20000 && OrdersOf(u).Current(); ++i) {
    S.World.Step();
    path_mover &m = *u.Mover;
    if (blocker && !m.Path) {
      S.World.RemoveObject(*blocker); // asked again: the way is clear
      blocker = nullptr;
    } else if (!blocker && stops < 8 && m.Path && m.StepIndex > 0 && m.StepIndex + 1 < m.StepCount) {
      const path_step &next = m.Path[m.StepIndex + 1];
      const point2d at = S.World.CellPoint(next.X, next.Y);
      blocker = &S.World.Spawn(*S.Soldier, at.x.ToInt(), at.y.ToInt()); // waiting for a path
      ++stops;
    }
  }
  EXPECT_EQ(stops, 8);
  EXPECT_EQ(OrdersOf(u).Current(), nullptr);
  EXPECT_EQ(u.Mover->X, 40);
  EXPECT_EQ(u.Mover->Y, 10);
}

TEST_F(Moves, UnitsOrderedTogetherWaitTheirTurnForAPathAndAllArrive) {
  // Far more requests than the path finder serves in a step (and than its
  // queue holds): each order waits for its own.
  std::vector<unit_object *> units;
  for (int i = 0; i < 150; ++i) {
    units.push_back(&S.At(2 + (i % 15) * 4, 2 + (i / 15) * 2));
    S.MoveTo(*units.back(), 3 + (i % 15) * 4, 40 + (i / 15) * 2);
  }
  for (int step = 0; step < 20000; ++step) {
    bool busy = false;
    for (unit_object *u : units)
      busy = busy || OrdersOf(*u).Current();
    if (!busy) break;
    S.World.Step();
  }
  int arrived = 0;
  for (int i = 0; i < 150; ++i) {
    point2d goal = S.World.CellPoint(3 + (i % 15) * 4, 40 + (i / 15) * 2);
    const unit_object &u = *units[size_t(i)];
    if (std::abs(u.X.Raw - goal.x.Raw) < u.Speed / 10 && std::abs(u.Y.Raw - goal.y.Raw) < u.Speed / 10)
      ++arrived;
  }
  EXPECT_EQ(arrived, 150);
}

TEST_F(Moves, AGoalWalledInEndsTheMoveNearItWithoutGoingOnForEver) {
  // A room of its own: walls all round a goal.
  S.World.Wall(30, 30, 50, 30);
  S.World.Wall(30, 50, 50, 50);
  S.World.Wall(30, 30, 30, 50);
  S.World.Wall(50, 30, 50, 50);
  unit_object &u = S.At(10, 40);
  S.MoveTo(u, 40, 40);
  const int steps = S.Until(u, 100000);
  EXPECT_LT(steps, 100000);
  EXPECT_EQ(OrdersOf(u).Current(), nullptr);
  // It stands outside the wall as near the goal as it gets.
  auto [x, y] = S.CellOf(u);
  EXPECT_EQ(std::abs(x - 40) + std::abs(y - 40), 11) << x << "," << y;
}

TEST_F(LongMoves, TheSameOrdersGiveTheSameWorldTwice) {
  auto run = [](int changed) {
    walk_scene scene(256, true);
    headless_world::SetRandomPosition(17);
    std::vector<unit_object *> units;
    for (int i = 0; i < 12; ++i)
      units.push_back(&scene.At(16 + 32 * (i % 4), 16 + 32 * (i / 4)));
    for (int i = 0; i < 12; ++i) {
      int g = (i == changed) ? 5 : 0;
      scene.MoveTo(*units[size_t(i)], 200 - 32 * (i % 4) + g, 208 - 32 * (i / 4));
    }
    scene.World.Steps(1500);
    return scene.World.StateHash();
  };
  const uint64_t first = run(-1);
  EXPECT_EQ(run(-1), first);
  EXPECT_NE(run(3), first);
}
