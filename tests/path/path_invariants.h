#pragma once
// Checks of the path finder's standing rules, for use after any operation:
// the in-use list links exactly the movers in use; every mark on the grid
// names an in-use mover on the grid whose footprint covers the cell, and
// every footprint cell of such a mover inside the grid is marked (by it, or
// by another mover whose footprint overlaps there); a cell's traffic is
// TrafficStep per reserved step on it; steps off the grid hold no
// reservation; a mover
// has at most one queued request, and only movers in use have one.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "path/path_finder.h"

namespace path_testing {

inline bool Covers(const path_mover &m, int x, int y) {
  return x >= m.X && y >= m.Y && x < m.X + m.Width && y < m.Y + m.Height;
}

inline ::testing::AssertionResult CheckInvariants(path_finder &f) {
  std::set<const path_mover *> listed;
  const path_mover *prev = nullptr;
  for (const path_mover *m = f.FirstMover; m; m = m->Next) {
    if (!listed.insert(m).second) return ::testing::AssertionFailure() << "in-use list has a cycle";
    if (m->Prev != prev) return ::testing::AssertionFailure() << "broken Prev link at " << f.MoverIndex(m);
    if (!(m->Flags & MOVER_InUse))
      return ::testing::AssertionFailure() << "free mover listed " << f.MoverIndex(m);
    prev = m;
  }
  if (prev != f.LastMover) return ::testing::AssertionFailure() << "LastMover is not the list's end";
  std::vector<int> traffic(static_cast<size_t>(f.Width) * static_cast<size_t>(f.Height), 0);
  for (int i = 0; i < f.MoverCount; ++i) {
    const path_mover &m = f.Movers[i];
    if (!(m.Flags & MOVER_InUse)) {
      if (listed.count(&m)) return ::testing::AssertionFailure() << "free mover in list";
      if (m.Path || m.StepCount)
        return ::testing::AssertionFailure() << "free mover " << i << " holds a path";
      continue;
    }
    if (!listed.count(&m)) return ::testing::AssertionFailure() << "mover " << i << " in use but not listed";
    if ((m.Path == nullptr) != (m.StepCount == 0))
      return ::testing::AssertionFailure() << "mover " << i << " path and count disagree";
    for (int s = 0; s < m.StepCount; ++s) {
      const path_step &st = m.Path[s];
      if (!f.GetCell(st.X, st.Y)) {
        // Only a grid read smaller leaves steps off it, without reservations.
        if (st.Flags & STEP_Reserved)
          return ::testing::AssertionFailure() << "reserved step outside the grid";
        continue;
      }
      if (st.Flags & STEP_Reserved) traffic[static_cast<size_t>(st.Y * f.Width + st.X)] += f.TrafficStep;
    }
    if (m.Placed)
      for (int y = m.Y; y < m.Y + m.Height; ++y)
        for (int x = m.X; x < m.X + m.Width; ++x) {
          const path_cell *c = f.GetCell(x, y);
          if (!c) continue;
          if (c->Occupant == -1)
            return ::testing::AssertionFailure()
                   << "mover " << i << " cell (" << x << "," << y << ") unmarked";
        }
  }
  for (int y = 0; y < f.Height; ++y)
    for (int x = 0; x < f.Width; ++x) {
      const path_cell *c = f.GetCell(x, y);
      if (c->Traffic != traffic[static_cast<size_t>(y * f.Width + x)])
        return ::testing::AssertionFailure()
               << "traffic " << c->Traffic << " at (" << x << "," << y << "), reserved "
               << traffic[static_cast<size_t>(y * f.Width + x)];
      if (c->Occupant == -1) continue;
      const path_mover *o = f.MoverAt(c->Occupant);
      if (!o || !(o->Flags & MOVER_InUse) || !o->Placed || !Covers(*o, x, y))
        return ::testing::AssertionFailure()
               << "stray mark " << c->Occupant << " at (" << x << "," << y << ")";
    }
  std::set<int> queued;
  for (int s = f.Head; s != f.Tail; s = (s + 1) % f.RingSize) {
    const path_request &r = f.Slot(s);
    const path_mover *m = f.MoverAt(r.Mover);
    if (!m || !(m->Flags & MOVER_InUse)) return ::testing::AssertionFailure() << "request of a free mover";
    if (!queued.insert(r.Mover).second)
      return ::testing::AssertionFailure() << "two requests of mover " << r.Mover;
  }
  return ::testing::AssertionSuccess();
}

} // namespace path_testing
