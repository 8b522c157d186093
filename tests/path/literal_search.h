#pragma once
// A second, deliberately plain implementation of the path searches for
// comparison: whole 13-field cell records, a heap of cell pointers with a
// sentinel and item swaps, every rule written out as it is documented. The
// finder's own searches must give the same steps and traffic on any grid.
#include <cstdlib>
#include <vector>

#include "path/path_finder.h"

namespace literal {

struct cell {
  int X, Y, Cost, Occupant, Traffic, Depth, G, H, F, ParentX, ParentY, Stamp, HeapIndex;
};

struct step {
  int Flags, X, Y;
  bool operator==(const step &o) const { return Flags == o.Flags && X == o.X && Y == o.Y; }
};

struct grid {
  int Width = 0, Height = 0;
  std::vector<cell> Cells;
  std::vector<int> MoverFlags; // by mover index
  int Stamp = 0;
  int Capacity = 128;

  // The cells' costs, occupants and traffic and the movers' flags of a finder.
  explicit grid(path_finder &f, int capacity) : Width(f.Width), Height(f.Height), Capacity(capacity) {
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const path_cell *c = f.GetCell(x, y);
        Cells.push_back({x, y, c->Cost, c->Occupant, c->Traffic, 0, 0, 0, 0, 0, 0, 0, 0});
      }
    for (int i = 0; i < f.MoverCount; ++i)
      MoverFlags.push_back(f.Movers[i].Flags);
  }

  cell *Get(int x, int y) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
    return &Cells[static_cast<size_t>(y * Width + x)];
  }

  // The open list.
  std::vector<cell *> Items;
  cell Sentinel{};
  int Count = 0;
  void HeapReset() {
    Items.assign(static_cast<size_t>(Capacity) + 1, nullptr);
    Sentinel.F = -1;
    Items[0] = &Sentinel;
    Count = 0;
  }
  void Swap(int a, int b) {
    std::swap(Items[a], Items[b]);
    Items[a]->HeapIndex = a;
    Items[b]->HeapIndex = b;
  }
  void SiftUp(int i) {
    while (i > 0) {
      int p = i / 2;
      if (Items[i]->F >= Items[p]->F) return;
      Swap(i, p);
      i = p;
    }
  }
  void SiftDown(int i) {
    while (2 * i <= Count) {
      int c = 2 * i;
      if (c + 1 <= Count && Items[c + 1]->F < Items[c]->F) c = c + 1;
      if (Items[c]->F >= Items[i]->F) return;
      Swap(i, c);
      i = c;
    }
  }
  int Push(cell *c) {
    if (Count == Capacity) return OPEN_Full;
    Count++;
    Items[Count] = c;
    c->HeapIndex = Count;
    SiftUp(Count);
    return OPEN_Stored;
  }
  void Remove(cell *c) {
    int i = c->HeapIndex;
    Items[i] = Items[Count];
    Items[i]->HeapIndex = i;
    Count--;
    SiftDown(i);
    c->HeapIndex = 0;
  }

  int Heuristic(cell *c, cell *goal) { return (std::abs(c->X - goal->X) + std::abs(c->Y - goal->Y)) * 24; }

  bool AreaFree(int x, int y, int w, int h, int mover) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        cell *c = Get(x + i, y + j);
        if (!c || c->Cost >= 10000) return false;
        if (c->Occupant != -1 && c->Occupant != mover) return false;
      }
    return true;
  }

  // type 0, 1 or 2.
  std::vector<step> Search(int type, int sx, int sy, int gx, int gy, int w, int h, int mover) {
    static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    cell *start = Get(sx, sy), *goal = Get(gx, gy);
    if (start == goal) return {};
    Stamp++;
    HeapReset();
    start->Stamp = Stamp;
    start->G = 0;
    start->F = 0;
    start->Depth = 0;
    start->H = Heuristic(start, goal);
    Push(start);
    cell *best = start;
    cell *end = nullptr;
    bool overflow = false;
    while (Count > 0 && !end) {
      cell *cur = Items[1];
      Remove(cur);
      if (cur->H < best->H || (cur->H == best->H && cur->G > best->G)) best = cur;
      for (int k = 0; k < 8; ++k) {
        cell *n = Get(cur->X + dx[k], cur->Y + dy[k]);
        if (!n) continue;
        if (type == 0 && !AreaFree(n->X, n->Y, w, h, mover)) continue;
        if (type != 0 && n->Cost >= 10000) continue;
        if (type == 2 && n->Occupant != -1) continue;
        int stepCost = (k % 2) ? 28 : 20;
        int g1 = type == 0 ? cur->G + cur->Cost + stepCost : cur->G + stepCost;
        int penalty = cur->Traffic;
        if (type == 0 && n->Occupant != -1)
          penalty += (MoverFlags[static_cast<size_t>(n->Occupant)] & 4) ? 100 : 60;
        if (type == 1 && n->Occupant != -1) penalty += 60;
        if (n->Stamp == Stamp) {
          if (n->HeapIndex == 0 || g1 + penalty >= n->G) continue;
          n->H = Heuristic(n, goal);
          n->Depth = cur->Depth + 1;
          n->F = g1 + n->H + penalty;
          n->G = g1 + penalty;
          n->ParentX = cur->X;
          n->ParentY = cur->Y;
          SiftUp(n->HeapIndex);
        } else {
          n->Stamp = Stamp;
          n->H = Heuristic(n, goal);
          n->Depth = cur->Depth + 1;
          n->F = g1 + n->H + penalty;
          n->G = g1 + penalty;
          n->ParentX = cur->X;
          n->ParentY = cur->Y;
          if (Push(n) == OPEN_Full) {
            end = best;
            overflow = true;
            break;
          }
        }
      }
      if (!end && cur == goal) end = goal;
    }
    if (!end) {
      if (type != 0) return {};
      end = best;
    }
    (void)overflow;
    if (end == start) return {};
    std::vector<step> steps(static_cast<size_t>(end->Depth) + 1);
    cell *c = end;
    for (int i = end->Depth; i >= 0; --i) {
      steps[static_cast<size_t>(i)] = {2, c->X, c->Y};
      c->Traffic += 2;
      c = Get(c->ParentX, c->ParentY);
    }
    steps.back().Flags = 3;
    return steps;
  }

  std::vector<step> Line(int sx, int sy, int gx, int gy) {
    cell *start = Get(sx, sy);
    if ((sx == gx && sy == gy) || start->Cost >= 10000) return {};
    int dx = std::abs(gx - sx), dy = std::abs(gy - sy);
    int stx = sx <= gx ? 1 : -1, sty = sy <= gy ? 1 : -1;
    std::vector<step> steps;
    int x = sx, y = sy;
    if (dx >= dy) {
      int e = 2 * dy - dx;
      for (int i = 0; i <= dx; ++i) {
        if (Get(x, y)->Cost >= 10000) break;
        steps.push_back({0, x, y});
        if (e > 0) {
          x += stx;
          y += sty;
          e += 2 * dy - 2 * dx;
        } else {
          x += stx;
          e += 2 * dy;
        }
      }
    } else {
      int e = 2 * dx - dy;
      for (int i = 0; i <= dy; ++i) {
        if (Get(x, y)->Cost >= 10000) break;
        steps.push_back({0, x, y});
        if (e > 0) {
          x += stx;
          y += sty;
          e += 2 * dx - 2 * dy;
        } else {
          y += sty;
          e += 2 * dx;
        }
      }
    }
    steps.back().Flags = 1;
    return steps;
  }
};

inline std::vector<step> Steps(const path_step *p, int n) {
  std::vector<step> v;
  for (int i = 0; i < n; ++i)
    v.push_back({p[i].Flags, p[i].X, p[i].Y});
  return v;
}

} // namespace literal
