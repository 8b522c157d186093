// The searches that turn a request into a path: A* on the 8-connected grid
// in three variants, and a Bresenham straight line.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "path/path_finder.h"

namespace {
// Neighbours in the order they are visited (y grows to the south); the odd
// ones are diagonal.
constexpr int PATH_NeighbourDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int PATH_NeighbourDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Costs add in 32 bits and wrap rather than overflow, whatever the grid holds.
inline int Add(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
inline int Mul(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}
} // namespace

int path_finder::Heuristic(path_finder *finder, const path_cell *cell, const path_cell *goal) {
  const int dx = std::abs(finder->CellX(cell) - finder->CellX(goal));
  const int dy = std::abs(finder->CellY(cell) - finder->CellY(goal));
  return Mul(dx + dy, finder->HeuristicFactor);
}

int path_finder::TotalCost(path_finder *, int g, int h, int penalty) {
  return Add(Add(g, h), penalty);
}

// A stamp that no cell carries: when the counter wraps, every cell forgets.
unsigned path_finder::NextStamp() {
  if (++Stamp == 0) {
    const long cells = static_cast<long>(Width) * Height;
    for (long i = 0; i < cells; ++i)
      Nodes[i].Stamp = 0;
    Stamp = 1;
  }
  return Stamp;
}

int path_finder::BuildPath(const path_node *nodes, int startCell, int endCell,
                           std::unique_ptr<path_step[]> *path) {
  if (endCell == startCell) return 0;
  const int depth = nodes[endCell].Depth;
  std::unique_ptr<path_step[]> steps = AllocPath(depth + 1);
  if (!steps) return 0;
  int c = endCell;
  for (int i = depth; i >= 0; --i) {
    if (c < 0) { // a broken parent chain: no path rather than a wrong one
      for (int j = i + 1; j <= depth; ++j)
        Cells[static_cast<long>(steps[j].Y) * Width + steps[j].X].Traffic -= TrafficStep;
      return 0;
    }
    steps[i].Flags = STEP_Reserved;
    steps[i].X = c % Width;
    steps[i].Y = c / Width;
    Cells[c].Traffic += TrafficStep;
    c = nodes[c].Parent;
  }
  steps[depth].Flags |= STEP_Last;
  *path = std::move(steps);
  return depth + 1;
}

// What stays fixed through one search.
struct path_finder::search_frame {
  path_node *Nodes; // the store searched in, with its open list
  path_heap *Open;
  unsigned Stamp;
  int Width, Height;
  int GoalCell, GoalX, GoalY;
  int Factor, Blocked;
  int StepCost[2]; // straight, diagonal
  int W, H, MoverIndex;
  bool WideMask;    // footprints up to 30 x 62 are tested through bit rows
  uint32_t RowMask; // a footprint row's bits
  int Offset[8];    // of each neighbour's cell number
};

#define PATH_INLINE __attribute__((always_inline)) inline

template <path_finder::search_kind Kind, bool DefaultCosts>
PATH_INLINE int path_finder::SearchHeuristic(const search_frame &s, int cell, int x, int y) {
  if constexpr (DefaultCosts)
    return Mul(std::abs(x - s.GoalX) + std::abs(y - s.GoalY), s.Factor);
  else
    return HeuristicFn(this, Cells.get() + cell, Cells.get() + s.GoalCell);
}

// A wide footprint: which cells around the current area (whose top-left
// cell is at cx, cy) are unusable, one bit per cell, so that each
// neighbour's area is a window of bits.
PATH_INLINE void path_finder::MarkBlockedRows(const search_frame &s, int cx, int cy, uint32_t *bad) const {
  for (int j = 0; j < s.H + 2; ++j) {
    const int y = cy - 1 + j;
    uint32_t bits = 0;
    for (int i = 0; i < s.W + 2; ++i) {
      const int x = cx - 1 + i;
      if (static_cast<unsigned>(x) >= static_cast<unsigned>(s.Width) ||
          static_cast<unsigned>(y) >= static_cast<unsigned>(s.Height)) {
        bits |= 1u << i;
        continue;
      }
      const path_cell &c = Cells[static_cast<long>(y) * s.Width + x];
      if (c.Cost >= s.Blocked || (c.Occupant != -1 && c.Occupant != s.MoverIndex)) bits |= 1u << i;
    }
    bad[j] = bits;
  }
}

// Whether the search may enter neighbour k (cell nc at nx, ny); *penalty
// grows by what standing movers cost there.
template <path_finder::search_kind Kind>
PATH_INLINE bool path_finder::MayEnter(const search_frame &s, const uint32_t *bad, int k, int nx, int ny,
                                       const path_cell &nc, int *penalty) {
  if constexpr (Kind == KIND_Footprint) {
    if (s.W == 1 && s.H == 1) {
      if (nc.Cost >= s.Blocked || (nc.Occupant != -1 && nc.Occupant != s.MoverIndex)) return false;
    } else if (s.WideMask) {
      const int shift = PATH_NeighbourDX[k] + 1;
      const int row = PATH_NeighbourDY[k] + 1;
      uint32_t any = 0;
      for (int j = 0; j < s.H; ++j)
        any |= (bad[row + j] >> shift) & s.RowMask;
      if (any) return false;
    } else if (!IsAreaFree(nx, ny, s.W, s.H, s.MoverIndex)) {
      return false;
    }
    if (nc.Occupant != -1)
      *penalty = Add(*penalty, (Movers[nc.Occupant].Flags & MOVER_NoPath) ? WaitingPenalty : OccupiedPenalty);
  } else if constexpr (Kind == KIND_Penalised) {
    if (nc.Cost >= s.Blocked) return false;
    if (nc.Occupant != -1) *penalty = Add(*penalty, OccupiedPenalty);
  } else {
    if (nc.Cost >= s.Blocked || nc.Occupant != -1) return false;
  }
  return true;
}

// Takes the open list's root and opens or improves its neighbours; answers
// the cell taken, or -1 when the open list is full (the search ends there).
template <path_finder::search_kind Kind, bool DefaultCosts>
PATH_INLINE int path_finder::Expand(const search_frame &s, int &best) {
  path_heap &open = *s.Open;
  path_node *const nodes = s.Nodes;
  const int cur = open.Root();
  open.Remove(cur);
  ++Expansions;
  const path_node &cn = nodes[cur];
  const path_node &bn = nodes[best];
  if (cn.H < bn.H || (cn.H == bn.H && cn.G > bn.G)) best = cur;
  const int cx = cur % s.Width;
  const int cy = cur / s.Width;
  const path_cell &cc = Cells[cur];
  const int baseG = Kind == KIND_Footprint ? Add(cn.G, cc.Cost) : cn.G;
  const int traffic = cc.Traffic;
  const int depth = cn.Depth + 1;
  uint32_t bad[64];
  if constexpr (Kind == KIND_Footprint)
    if (s.WideMask) MarkBlockedRows(s, cx, cy, bad);
  for (int k = 0; k < 8; ++k) {
    const int nx = cx + PATH_NeighbourDX[k];
    const int ny = cy + PATH_NeighbourDY[k];
    if (static_cast<unsigned>(nx) >= static_cast<unsigned>(s.Width) ||
        static_cast<unsigned>(ny) >= static_cast<unsigned>(s.Height))
      continue;
    const int n = cur + s.Offset[k];
    const path_cell &nc = Cells[n];
    int penalty = traffic;
    if (!MayEnter<Kind>(s, bad, k, nx, ny, nc, &penalty)) continue;
    const int g1 = Add(baseG, s.StepCost[k & 1]);
    const int g = Add(g1, penalty);
    path_node &nn = nodes[n];
    const bool seen = nn.Stamp == s.Stamp;
    if (seen && (nn.HeapIndex == 0 || g >= nn.G)) continue;
    nn.Stamp = s.Stamp;
    nn.H = SearchHeuristic<Kind, DefaultCosts>(s, n, nx, ny);
    nn.Depth = depth;
    if constexpr (DefaultCosts)
      nn.F = Add(Add(g1, nn.H), penalty);
    else
      nn.F = TotalCostFn(this, g1, nn.H, penalty);
    nn.G = g;
    nn.Parent = cur;
    if (seen) {
      open.SetKey(nn.HeapIndex, nn.F);
      open.SiftUp(nn.HeapIndex);
    } else if (open.Push(n) == OPEN_Full) {
      return -1;
    }
  }
  return cur;
}

void path_finder::SetUpFrame(search_frame &s, path_node *nodes, path_heap *open, unsigned stamp, int goalCell,
                             int w, int h, int moverIndex, bool footprint) const {
  s.Nodes = nodes;
  s.Open = open;
  s.Stamp = stamp;
  s.Width = Width;
  s.Height = Height;
  s.GoalCell = goalCell;
  s.GoalX = goalCell % s.Width;
  s.GoalY = goalCell / s.Width;
  s.Factor = HeuristicFactor;
  s.Blocked = BlockedCost;
  s.StepCost[0] = StraightCost;
  s.StepCost[1] = DiagonalCost;
  s.W = w;
  s.H = h;
  s.MoverIndex = moverIndex;
  s.WideMask = footprint && !(w == 1 && h == 1) && w >= 1 && h >= 1 && w <= 30 && h <= 62;
  s.RowMask = s.WideMask ? (1u << w) - 1 : 0;
  for (int k = 0; k < 8; ++k)
    s.Offset[k] = PATH_NeighbourDY[k] * s.Width + PATH_NeighbourDX[k];
}

template <path_finder::search_kind Kind, bool DefaultCosts>
void path_finder::BeginSearch(const search_frame &s, int startCell) {
  s.Open->Clear();
  path_node &first = s.Nodes[startCell];
  first.Stamp = s.Stamp;
  first.G = 0;
  first.F = 0;
  first.Depth = 0;
  first.H = SearchHeuristic<Kind, DefaultCosts>(s, startCell, startCell % s.Width, startCell / s.Width);
  s.Open->Push(startCell);
}

template <path_finder::search_kind Kind, bool DefaultCosts>
int path_finder::RunSearch(const search_frame &s, int &best, long limit, int *end, long *taken) {
  long done = 0;
  struct count_out {
    long &Done;
    long *Out;
    ~count_out() {
      if (Out) *Out = Done;
    }
  } out{done, taken};
  for (; s.Open->Count > 0; ++done) {
    if (limit >= 0 && done >= limit) return RUN_Limit;
    const int cur = Expand<Kind, DefaultCosts>(s, best);
    if (cur < 0) {
      *end = best;
      return RUN_Overflow;
    }
    if (cur == s.GoalCell) {
      *end = s.GoalCell;
      return RUN_Goal;
    }
  }
  *end = best;
  return RUN_Empty;
}

template <path_finder::search_kind Kind, bool DefaultCosts>
int path_finder::Search(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path, int w, int h,
                        int moverIndex, long limit, int *status) {
  if (status) *status = RUN_Goal;
  if (start == goal) return 0;
  search_frame s;
  SetUpFrame(s, Nodes.get(), OpenList.get(), NextStamp(), CellIndex(goal), w, h, moverIndex,
             Kind == KIND_Footprint);
  const int startCell = CellIndex(start);
  BeginSearch<Kind, DefaultCosts>(s, startCell);
  int best = startCell, end = -1;
  const int run = RunSearch<Kind, DefaultCosts>(s, best, limit, &end, nullptr);
  if (status) *status = run;
  if (run == RUN_Limit) return 0;
  // The open list ran empty: the footprint search settles for the best
  // cell, the one-cell searches have no path.
  if (run == RUN_Empty && Kind != KIND_Footprint) return 0;
  return BuildPath(Nodes.get(), startCell, end, path);
}

int path_finder::FirstTry(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path, int w, int h,
                          int moverIndex, int *status) {
  *status = RUN_Goal;
  path->reset();
  if (!start || !goal || !OpenList) return 0;
  const long limit = FirstTryLimit > 0 ? FirstTryLimit : -1;
  if (HeuristicFn == &path_finder::Heuristic && TotalCostFn == &path_finder::TotalCost)
    return Search<KIND_Footprint, true>(start, goal, path, w, h, moverIndex, limit, status);
  return Search<KIND_Footprint, false>(start, goal, path, w, h, moverIndex, limit, status);
}

int path_finder::FindPath(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path, int w, int h,
                          int moverIndex) {
  if (path) path->reset();
  if (!start || !goal || !path || !OpenList) return 0;
  if (HeuristicFn == &path_finder::Heuristic && TotalCostFn == &path_finder::TotalCost)
    return Search<KIND_Footprint, true>(start, goal, path, w, h, moverIndex, -1, nullptr);
  return Search<KIND_Footprint, false>(start, goal, path, w, h, moverIndex, -1, nullptr);
}

int path_finder::FindPathPenalised(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path) {
  if (path) path->reset();
  if (!start || !goal || !path || !OpenList) return 0;
  if (HeuristicFn == &path_finder::Heuristic && TotalCostFn == &path_finder::TotalCost)
    return Search<KIND_Penalised, true>(start, goal, path, 1, 1, -1, -1, nullptr);
  return Search<KIND_Penalised, false>(start, goal, path, 1, 1, -1, -1, nullptr);
}

int path_finder::FindPathFree(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path) {
  if (path) path->reset();
  if (!start || !goal || !path || !OpenList) return 0;
  if (HeuristicFn == &path_finder::Heuristic && TotalCostFn == &path_finder::TotalCost)
    return Search<KIND_Free, true>(start, goal, path, 1, 1, -1, -1, nullptr);
  return Search<KIND_Free, false>(start, goal, path, 1, 1, -1, -1, nullptr);
}

int path_finder::FindLine(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path) {
  if (path) path->reset();
  if (!start || !goal || !path) return 0;
  if (start == goal || start->Cost >= BlockedCost) return 0;
  int x = CellX(start), y = CellY(start);
  const int gx = CellX(goal), gy = CellY(goal);
  const int dx = std::abs(gx - x), dy = std::abs(gy - y);
  const int sx = x <= gx ? 1 : -1;
  const int sy = y <= gy ? 1 : -1;
  const int major = dx >= dy ? dx : dy;
  std::unique_ptr<path_step[]> steps = AllocPath(major + 1);
  if (!steps) return 0;
  int count = 0;
  // The longer axis advances every step, the other one when the error is
  // above 0.
  const int minor = dx >= dy ? dy : dx;
  int error = 2 * minor - major;
  for (int i = 0; i <= major; ++i) {
    const path_cell *c = GetCell(x, y);
    if (!c || c->Cost >= BlockedCost) break;
    steps[count].Flags = 0;
    steps[count].X = x;
    steps[count].Y = y;
    ++count;
    if (error > 0) {
      x += sx;
      y += sy;
      error += 2 * minor - 2 * major;
    } else {
      if (dx >= dy)
        x += sx;
      else
        y += sy;
      error += 2 * minor;
    }
  }
  steps[count - 1].Flags |= STEP_Last;
  *path = std::move(steps);
  return count;
}

// ---- the wide search ------------------------------------------------------

unsigned path_finder::NextWideStamp() {
  if (++Wide.Stamp == 0) {
    const long cells = static_cast<long>(Width) * Height;
    for (long i = 0; i < cells; ++i)
      Wide.Nodes[i].Stamp = 0;
    Wide.Stamp = 1;
  }
  return Wide.Stamp;
}

bool path_finder::WideStore() {
  const long cells = static_cast<long>(Width) * Height;
  if (Wide.Nodes && Wide.Open && Wide.Cells == cells) return true;
  Wide.Nodes.reset(new (std::nothrow) path_node[static_cast<std::size_t>(cells)]);
  Wide.Open.reset(new (std::nothrow) path_heap(static_cast<int>(cells)));
  Wide.Stamp = 0;
  if (!Wide.Nodes || !Wide.Open || Wide.Open->Error) {
    Wide.Nodes.reset();
    Wide.Open.reset();
    Wide.Cells = 0;
    return false;
  }
  Wide.Cells = cells;
  Wide.Open->Bind(Wide.Nodes.get());
  return true;
}

void path_finder::WideFrame(search_frame &s) {
  const path_mover &m = Movers[Wide.Current.Mover];
  SetUpFrame(s, Wide.Nodes.get(), Wide.Open.get(), Wide.Stamp,
             static_cast<int>(static_cast<long>(Wide.Current.Y) * Width + Wide.Current.X), m.Width, m.Height,
             Wide.Current.Mover, true);
}

bool path_finder::StartWide(const path_request &request) {
  path_mover *mover = MoverAt(request.Mover);
  if (!mover || !(mover->Flags & MOVER_InUse)) return false;
  path_cell *start = GetCell(mover->X, mover->Y);
  path_cell *goal = GetCell(request.X, request.Y);
  if (!start || !goal || start == goal || !WideStore()) return false;
  Wide.Current = request;
  Wide.StartCell = CellIndex(start);
  Wide.Best = Wide.StartCell;
  NextWideStamp();
  search_frame s;
  WideFrame(s);
  if (HeuristicFn == &path_finder::Heuristic && TotalCostFn == &path_finder::TotalCost)
    BeginSearch<KIND_Footprint, true>(s, Wide.StartCell);
  else
    BeginSearch<KIND_Footprint, false>(s, Wide.StartCell);
  Wide.Running = true;
  return true;
}

long path_finder::RunWide(long budget) {
  search_frame s;
  WideFrame(s);
  int end = -1;
  long taken = 0;
  const int run = HeuristicFn == &path_finder::Heuristic && TotalCostFn == &path_finder::TotalCost
                      ? RunSearch<KIND_Footprint, true>(s, Wide.Best, budget, &end, &taken)
                      : RunSearch<KIND_Footprint, false>(s, Wide.Best, budget, &end, &taken);
  if (run == RUN_Limit) return taken;
  Wide.Running = false;
  path_mover *mover = MoverAt(Wide.Current.Mover);
  if (mover->Path) DropPath(mover);
  std::unique_ptr<path_step[]> steps;
  int count = 0;
  if (run == RUN_Goal || Wide.Nodes[end].H < Wide.Nodes[Wide.StartCell].H) {
    count = BuildPath(Wide.Nodes.get(), Wide.StartCell, end, &steps);
  } else {
    // Out of reach, and no cell nearer than the start: the first try's
    // answer stands after all.
    int status = 0;
    count = FirstTry(Cells.get() + Wide.StartCell, GetCell(Wide.Current.X, Wide.Current.Y), &steps,
                     mover->Width, mover->Height, Wide.Current.Mover, &status);
  }
  TakePath(mover, std::move(steps), count, Wide.Current.X, Wide.Current.Y);
  return taken;
}
