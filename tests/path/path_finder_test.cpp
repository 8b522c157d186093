#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "path/path_finder.h"
#include "platform/message_box.h"
#include "tests/path/path_invariants.h"
#include "tests/testing/grid_map.h"

using path_testing::CheckInvariants;

namespace {

// An open field with a border of walls, as big as asked.
path_finder *OpenField(path_finder &f, int w, int h, int movers = 64) {
  f.Init(w, h, 128, 128, 8, movers);
  return &f;
}

path_mover *Unit(path_finder &f, int x, int y, int size = 1) {
  path_mover *m = f.AllocMover();
  EXPECT_NE(m, nullptr);
  m->Width = m->Height = static_cast<int8_t>(size);
  EXPECT_TRUE(f.PlaceMover(m, x, y));
  return m;
}

// Gives the mover a served path to (x, y).
void Walk(path_finder &f, path_mover *m, int x, int y) {
  ASSERT_TRUE(f.QueueRequest(m, x, y, SEARCH_Path));
  f.Update();
  ASSERT_NE(m->Path, nullptr);
}

} // namespace

TEST(PathFinder, InitSetsTheWorldsSizesAndFreshCells) {
  path_finder f;
  f.Init(5, 4, 128, 128, 8, 0x10000);
  EXPECT_EQ(f.RingSize, 129);
  EXPECT_EQ(f.PerTick, 9);
  EXPECT_EQ(f.MoverCount, 0x10000);
  EXPECT_EQ(f.OpenList->Capacity, 128);
  path_cell *c = f.GetCell(4, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(f.CellX(c), 4);
  EXPECT_EQ(f.CellY(c), 3);
  EXPECT_EQ(c->Occupant, -1);
  EXPECT_EQ(f.GetCell(5, 0), nullptr);
  EXPECT_EQ(f.GetCell(0, -1), nullptr);
  f.Free();
  EXPECT_EQ(f.GetCell(0, 0), nullptr);
}

TEST(PathFinder, MoverTableHandsOutTheFirstFreeEntryAndLinksInUse) {
  path_finder f;
  OpenField(f, 4, 4, 3);
  path_mover *a = f.AllocMover(), *b = f.AllocMover(), *c = f.AllocMover();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->Flags, 5);
  EXPECT_EQ(f.AllocMover(), nullptr);
  EXPECT_TRUE(f.FreeMover(b));
  EXPECT_FALSE(f.FreeMover(b)); // already free
  EXPECT_FALSE(f.FreeMover(nullptr));
  EXPECT_EQ(f.FirstMover, a);
  EXPECT_EQ(a->Next, c);
  EXPECT_EQ(c->Prev, a);
  EXPECT_EQ(f.AllocMover(), b);
  EXPECT_EQ(f.LastMover, b);
  EXPECT_TRUE(f.FreeMover(a));
  EXPECT_TRUE(f.FreeMover(c));
  EXPECT_EQ(f.FirstMover, b);
  EXPECT_TRUE(CheckInvariants(f));
}

TEST(PathFinder, RingHoldsOneLessThanItsSlots) {
  path_finder f;
  OpenField(f, 8, 8, 200);
  std::vector<path_mover *> m;
  for (int i = 0; i < 129; ++i)
    m.push_back(f.AllocMover());
  for (int i = 0; i < 128; ++i)
    ASSERT_TRUE(f.QueueRequest(m[static_cast<size_t>(i)], 1, 1, SEARCH_Path)) << i;
  EXPECT_FALSE(f.QueueRequest(m[128], 1, 1, SEARCH_Path));
  EXPECT_EQ(f.QueuedRequests(), 128);
  // A mover's new request replaces its old one even in a full ring.
  EXPECT_TRUE(f.QueueRequest(m[5], 2, 2, SEARCH_Line));
  EXPECT_EQ(f.QueuedRequests(), 128);
  EXPECT_EQ(f.Slot(f.Tail == 0 ? 128 : f.Tail - 1).Mover, f.MoverIndex(m[5]));
  EXPECT_TRUE(CheckInvariants(f));
}

TEST(PathFinder, RemovingARequestShiftsTheLaterOnesAcrossTheWrap) {
  path_finder f;
  f.Init(8, 8, 4, 128, 0, 16); // 5 slots, 1 served per step
  std::vector<path_mover *> m;
  for (int i = 0; i < 6; ++i)
    m.push_back(f.AllocMover());
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(f.QueueRequest(m[static_cast<size_t>(i)], i, 0, SEARCH_Line));
  f.Update();
  f.Update(); // Head now at slot 2
  for (int i = 3; i < 6; ++i)
    ASSERT_TRUE(f.QueueRequest(m[static_cast<size_t>(i)], i, 0, SEARCH_Line));
  EXPECT_EQ(f.Head, 2);
  EXPECT_EQ(f.Tail, 1); // wrapped
  f.CancelRequests(m[3]);
  std::vector<int> order;
  for (int s = f.Head; s != f.Tail; s = (s + 1) % f.RingSize)
    order.push_back(f.Slot(s).Mover);
  EXPECT_EQ(order, (std::vector<int>{2, 4, 5}));
  f.RemoveRequest(f.Tail); // not a queued slot: nothing happens
  EXPECT_EQ(f.QueuedRequests(), 3);
  EXPECT_TRUE(CheckInvariants(f));
}

TEST(PathFinder, FifteenRequestsAreServedNineThenSixWithStraightLinesBetween) {
  path_finder f;
  OpenField(f, 40, 40);
  std::vector<path_mover *> m;
  for (int i = 0; i < 15; ++i) {
    m.push_back(Unit(f, 2, 2 + 2 * i));
    ASSERT_TRUE(f.QueueRequest(m.back(), 30, 2 + 2 * i, SEARCH_Path));
  }
  f.Update();
  EXPECT_EQ(f.QueuedRequests(), 6);
  for (int i = 0; i < 15; ++i) {
    const path_mover *u = m[static_cast<size_t>(i)];
    ASSERT_NE(u->Path, nullptr) << i;
    EXPECT_FALSE(u->Flags & MOVER_NoPath);
    EXPECT_EQ(u->TargetX, 30);
    // The waiting six walk lines, which hold no reservations.
    EXPECT_EQ((u->Path[0].Flags & STEP_Reserved) != 0, i < 9) << i;
  }
  EXPECT_TRUE(CheckInvariants(f));
  f.Update();
  EXPECT_EQ(f.QueuedRequests(), 0);
  for (int i = 9; i < 15; ++i)
    EXPECT_TRUE(m[static_cast<size_t>(i)]->Path[0].Flags & STEP_Reserved) << i;
  EXPECT_TRUE(CheckInvariants(f));
}

TEST(PathFinder, VehicleFootprintCoversTwentyFiveCells) {
  path_finder f;
  OpenField(f, 12, 12);
  path_mover *v = Unit(f, 3, 3, 5);
  int marked = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      marked += f.GetCell(x, y)->Occupant == f.MoverIndex(v);
  EXPECT_EQ(marked, 25);
  EXPECT_TRUE(f.IsCellOccupied(7, 7));
  EXPECT_FALSE(f.IsCellOccupied(8, 7));
  EXPECT_TRUE(f.IsAreaFree(0, 0, 3, 3, -1));
  EXPECT_FALSE(f.IsAreaFree(1, 1, 3, 3, -1));
  EXPECT_TRUE(f.IsAreaFree(1, 1, 3, 3, f.MoverIndex(v)));
  EXPECT_FALSE(f.IsAreaFree(10, 10, 3, 3, -1)); // leaves the grid
  EXPECT_TRUE(f.FreeMover(v));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(f.GetCell(x, y)->Occupant, -1);
}

TEST(PathFinder, PlacingNeverTakesAnotherMoversCellsAndClearsTheOldFootprint) {
  path_finder f;
  OpenField(f, 12, 12);
  path_mover *s = Unit(f, 5, 5);
  path_mover *v = f.AllocMover();
  v->Width = v->Height = 5;
  EXPECT_FALSE(f.PlaceMover(v, 5, 5));  // its top-left cell is held
  EXPECT_FALSE(f.PlaceMover(v, 12, 0)); // outside
  EXPECT_TRUE(f.PlaceMover(v, 3, 3));   // overlaps the soldier
  EXPECT_EQ(f.GetCell(5, 5)->Occupant, f.MoverIndex(s));
  EXPECT_TRUE(CheckInvariants(f));
  EXPECT_TRUE(f.PlaceMover(s, 0, 0));
  // The soldier's old cell is the vehicle's now.
  EXPECT_EQ(f.GetCell(5, 5)->Occupant, f.MoverIndex(v));
  EXPECT_TRUE(f.PlaceMover(v, 6, 6));
  EXPECT_EQ(f.GetCell(3, 3)->Occupant, -1);
  EXPECT_TRUE(CheckInvariants(f));
  EXPECT_TRUE(f.UnplaceMover(v));
  EXPECT_EQ(f.GetCell(6, 6)->Occupant, -1);
  EXPECT_EQ(v->X, 6);
  EXPECT_TRUE(CheckInvariants(f));
}

TEST(PathFinder, StepMoverStopsForMoversAndWalksIntoCostlyEmptyCells) {
  path_finder f;
  OpenField(f, 10, 3);
  path_mover *m = Unit(f, 1, 1);
  Walk(f, m, 8, 1); // straight east along y 1
  ASSERT_EQ(m->StepCount, 8);
  path_mover *other = Unit(f, 3, 1); // placed after the search, on the path
  struct row {
    int Flags;
    mover_step Result;
  };
  const row rows[] = {{MOVER_InUse | MOVER_NoPath, mover_step::BlockedByWaiting},
                      {MOVER_InUse, mover_step::BlockedByMover}};
  EXPECT_EQ(f.StepMover(m), mover_step::Stepped); // to (2,1)
  for (const row &r : rows) {
    other->Flags = r.Flags;
    EXPECT_EQ(f.StepMover(m), r.Result);
    EXPECT_EQ(m->X, 2);
    EXPECT_EQ(m->StepIndex, 1);
  }
  ASSERT_TRUE(f.FreeMover(other));
  f.GetCell(3, 1)->Cost = 10000; // impassable by cost alone: walked all the same
  EXPECT_EQ(f.StepMover(m), mover_step::Stepped);
  EXPECT_EQ(m->X, 3);
  EXPECT_EQ(f.GetCell(3, 1)->Occupant, f.MoverIndex(m));
  EXPECT_EQ(f.GetCell(2, 1)->Occupant, -1);
  EXPECT_TRUE(CheckInvariants(f));
}

// A vehicle's next footprint holding a soldier anywhere (not only on its
// top-left cell) stops it as the soldier's state says; laying the two
// footprints on each other locked both for good.
TEST(PathFinder, AWideFootprintStopsForAMoverOnAnyOfItsNextCells) {
  const struct {
    int SoldierX, SoldierY, Flags;
    mover_step Result;
  } cases[] = {
      {7, 2, MOVER_InUse, mover_step::BlockedByMover},                  // the new column's middle
      {7, 4, MOVER_InUse | MOVER_NoPath, mover_step::BlockedByWaiting}, // its bottom cell
      {1, 1, MOVER_InUse, mover_step::Stepped},                         // only behind the vehicle
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.SoldierY);
    path_finder f;
    OpenField(f, 16, 5);
    path_mover *v = Unit(f, 2, 0, 5);
    Walk(f, v, 9, 0); // straight east: the footprint covers every row
    path_mover *s = Unit(f, c.SoldierX, c.SoldierY);
    s->Flags = c.Flags;
    EXPECT_EQ(f.StepMover(v), c.Result);
    EXPECT_EQ(v->X, c.Result == mover_step::Stepped ? 3 : 2);
    EXPECT_EQ(f.GetCell(c.SoldierX, c.SoldierY)->Occupant, f.MoverIndex(s));
    EXPECT_TRUE(CheckInvariants(f));
  }
}

TEST(PathFinder, StepMoverEndsWithoutAPathOrPastItsLastStep) {
  path_finder f;
  OpenField(f, 10, 3);
  path_mover *m = Unit(f, 1, 1);
  EXPECT_EQ(f.StepMover(m), mover_step::PathEnd); // no path at all
  Walk(f, m, 4, 1);
  m->StepIndex = m->StepCount - 1;
  EXPECT_EQ(f.StepMover(m), mover_step::PathEnd);
  m->StepIndex = m->StepCount + 3; // as a loaded state may say
  EXPECT_EQ(f.StepMover(m), mover_step::PathEnd);
  m->StepIndex = 0;
  m->Path[1].X = 10; // a step off the grid
  platform::message_box_capture boxes;
  EXPECT_EQ(f.StepMover(m), mover_step::PathEnd);
  EXPECT_EQ(m->X, 1);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, "Path finder!");
  EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
}

TEST(PathFinder, ReservationsAreReleasedSixStepsBehind) {
  path_finder f;
  OpenField(f, 20, 3);
  path_mover *m = Unit(f, 1, 1);
  Walk(f, m, 15, 1);
  for (int i = 1; i <= 5; ++i)
    ASSERT_EQ(f.StepMover(m), mover_step::Stepped);
  EXPECT_EQ(f.GetCell(1, 1)->Traffic, 2);
  ASSERT_EQ(f.StepMover(m), mover_step::Stepped); // sixth step
  EXPECT_EQ(f.GetCell(1, 1)->Traffic, 0);
  EXPECT_EQ(f.GetCell(2, 1)->Traffic, 2);
  EXPECT_FALSE(m->Path[0].Flags & STEP_Reserved);
  EXPECT_TRUE(CheckInvariants(f));
}

TEST(PathFinder, DropPathFreesAHeldPathWhateverTheFlags) {
  path_finder f;
  OpenField(f, 10, 3);
  path_mover *m = Unit(f, 1, 1);
  Walk(f, m, 6, 1);
  m->Flags |= MOVER_NoPath | MOVER_Bit3; // blocked in front of another mover
  EXPECT_TRUE(f.DropPath(m));
  EXPECT_EQ(m->Path, nullptr);
  EXPECT_EQ(m->StepCount, 0);
  EXPECT_EQ(m->Flags, MOVER_InUse | MOVER_NoPath);
  for (int x = 1; x <= 6; ++x)
    EXPECT_EQ(f.GetCell(x, 1)->Traffic, 0) << x;
  // Without a path: only bit 4 makes the drop happen.
  m->Flags = MOVER_InUse | MOVER_NoPath | MOVER_Bit3;
  f.DropPath(m);
  EXPECT_EQ(m->Flags, MOVER_InUse | MOVER_NoPath | MOVER_Bit3);
  m->Flags |= MOVER_Drop;
  f.DropPath(m);
  EXPECT_EQ(m->Flags, MOVER_InUse | MOVER_NoPath);
  EXPECT_TRUE(CheckInvariants(f));
}

TEST(PathFinder, ServingARequestReplacesABlockedMoversPath) {
  path_finder f;
  OpenField(f, 10, 3);
  path_mover *m = Unit(f, 1, 1);
  Walk(f, m, 6, 1);
  m->Flags |= MOVER_NoPath;
  ASSERT_TRUE(f.QueueRequest(m, 8, 1, SEARCH_Path));
  f.Update();
  EXPECT_EQ(m->TargetX, 8);
  EXPECT_TRUE(CheckInvariants(f)); // the old path's reservations are gone
  f.FreeMover(m);
  EXPECT_TRUE(CheckInvariants(f));
}

// Seeded random operations, soldiers and vehicles mixed, with every rule
// checked after each one.
TEST(PathFinder, InvariantsHoldThroughARandomSequence) {
  const char *rows[] = {
      "..............................", "....####......................", "....#..#.......+++............",
      "....#..#.......+++.....####...", "..........................#...", "......######..............#...",
      "...........#......#.......#...", "...........#......#...........", "..................#...........",
      ".....+............#######.....", ".....+........................", "..............................",
      "........####..................", "..............................", "..............................",
      "..............................", "...........##########.........", "..............................",
      "..............................", "..............................",
  };
  std::string text;
  for (const char *r : rows)
    text += std::string(r) + "\n";
  testing_support::grid_map map;
  ASSERT_TRUE(testing_support::ParseGridMap(text, map));
  for (unsigned seed = 1; seed <= 6; ++seed) {
    path_finder f;
    f.Init(map.Width, map.Height, 16, 32, 2, 24); // small ring and open list
    testing_support::ApplyGridMap(map, f);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<path_mover *> used;
    for (int op = 0; op < 1500; ++op) {
      const int kind = pick(100);
      path_mover *m = used.empty() ? nullptr : used[static_cast<size_t>(pick(static_cast<int>(used.size())))];
      if (kind < 8 || !m) {
        if (path_mover *n = f.AllocMover()) {
          n->Width = n->Height = static_cast<int8_t>(pick(4) == 0 ? 5 : 1);
          used.push_back(n);
        }
      } else if (kind < 18) {
        f.PlaceMover(m, pick(map.Width + 2) - 1, pick(map.Height + 2) - 1);
      } else if (kind < 32) {
        f.QueueRequest(m, pick(map.Width), pick(map.Height), pick(6) == 0 ? pick(4) : SEARCH_Path);
      } else if (kind < 42) {
        f.Update();
      } else if (kind < 80) {
        mover_step r = f.StepMover(m);
        if (r == mover_step::PathEnd) f.DropPath(m);
        if (r == mover_step::BlockedByMover) m->Flags |= MOVER_NoPath; // as a blocked walker does
        if (r == mover_step::BlockedByWaiting) f.DropPath(m);
      } else if (kind < 85) {
        m->Flags ^= MOVER_NoPath;
      } else if (kind < 89) {
        f.DropPath(m);
      } else if (kind < 92) {
        f.UnplaceMover(m);
      } else if (kind < 94) {
        f.CancelRequests(m);
      } else {
        f.FreeMover(m);
        used.erase(std::find(used.begin(), used.end(), m));
      }
      ASSERT_TRUE(CheckInvariants(f)) << "seed " << seed << " op " << op << " kind " << kind;
    }
  }
}

TEST(PathFinder, RequestsFromOrToOutsideTheGridFindNothing) {
  path_finder f;
  OpenField(f, 10, 10);
  path_mover *inside = Unit(f, 2, 2);
  path_mover *outside = f.AllocMover(); // recorded off the grid, never placed
  outside->Width = outside->Height = 1;
  outside->X = -3;
  struct row {
    path_mover *Mover;
    int X, Y, Type;
  };
  const row rows[] = {{inside, 10, 2, SEARCH_Path},
                      {inside, 2, -1, SEARCH_Line},
                      {outside, 5, 5, SEARCH_Path},
                      {outside, 5, 5, SEARCH_Free},
                      {inside, 5, 5, 9}};
  for (const row &r : rows) {
    r.Mover->Flags &= ~MOVER_NoPath;
    ASSERT_TRUE(f.QueueRequest(r.Mover, r.X, r.Y, r.Type));
    f.Update();
    EXPECT_EQ(r.Mover->Path, nullptr);
    EXPECT_TRUE(r.Mover->Flags & MOVER_NoPath);
    EXPECT_TRUE(CheckInvariants(f));
  }
}
