#include "path/path_finder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "path/path_alert.h"

void path_finder::Init(int width, int height, int ringSize, int openCapacity, int perTick, int moverCount) {
  Free();
  Reserved = 0;
  BlockedCost = 10000;
  WaitingPenalty = 100;
  OccupiedPenalty = 60;
  TrafficStep = 2;
  HeuristicFactor = 24;
  StraightCost = 20;
  DiagonalCost = 28;
  ReleaseLag = 6;
  HeuristicFn = &path_finder::Heuristic;
  TotalCostFn = &path_finder::TotalCost;
  Stamp = 0;
  if (width < 0 || height < 0 || ringSize < 0 || perTick < 0 || moverCount < 0) return;
  const std::int64_t cells = static_cast<std::int64_t>(width) * height;
  if (cells > (1 << 26)) return;

  Cells.reset(new (std::nothrow) path_cell[static_cast<std::size_t>(cells)]);
  Nodes.reset(new (std::nothrow) path_node[static_cast<std::size_t>(cells)]);
  Movers.reset(new (std::nothrow) path_mover[static_cast<std::size_t>(moverCount)]);
  Ring.reset(new (std::nothrow) path_request[static_cast<std::size_t>(ringSize) + 1]);
  OpenList.reset(new (std::nothrow) path_heap(openCapacity));
  if (!Cells || !Nodes || !Movers || !Ring || !OpenList || OpenList->Error) {
    Free();
    return;
  }
  Width = width;
  Height = height;
  MoverCount = moverCount;
  RingSize = ringSize + 1;
  PerTick = perTick + 1;
  OpenCapacity = openCapacity;
  OpenList->Bind(Nodes.get());
}

void path_finder::Free() {
  Ring.reset();
  RingSize = 0;
  Head = Tail = 0;
  Movers.reset();
  MoverCount = 0;
  FirstMover = LastMover = nullptr;
  FreeHint = 0;
  Cells.reset();
  Nodes.reset();
  Width = Height = 0;
  OpenList.reset();
  Wide.Queue.clear();
  Wide.Running = false;
  Wide.Nodes.reset();
  Wide.Open.reset();
  Wide.Cells = 0;
  Wide.Stamp = 0;
}

path_mover *path_finder::AllocMover() {
  for (int i = FreeHint; i < MoverCount; ++i) {
    path_mover *m = Movers.get() + i;
    if (m->Flags & MOVER_InUse) continue;
    FreeHint = i + 1;
    m->Flags = MOVER_InUse | MOVER_NoPath;
    m->X = m->Y = 0;
    m->Placed = false;
    m->Claimed = false;
    m->Path = nullptr;
    m->StepIndex = 0;
    m->StepCount = 0;
    m->Next = nullptr;
    m->Prev = LastMover;
    if (LastMover)
      LastMover->Next = m;
    else
      FirstMover = m;
    LastMover = m;
    return m;
  }
  FreeHint = MoverCount;
  return nullptr;
}

bool path_finder::FreeMover(path_mover *mover) {
  if (!mover || !(mover->Flags & MOVER_InUse)) return false;
  CancelRequests(mover);
  DropPath(mover);
  ClearFootprint(mover);
  mover->Flags = 0;
  mover->Claimed = false;
  if (mover->Prev)
    mover->Prev->Next = mover->Next;
  else
    FirstMover = mover->Next;
  if (mover->Next)
    mover->Next->Prev = mover->Prev;
  else
    LastMover = mover->Prev;
  mover->Next = mover->Prev = nullptr;
  FreeHint = std::min(FreeHint, MoverIndex(mover));
  return true;
}

// The footprint's cells inside the grid, as a clipped range.
namespace {
struct cell_range {
  int x0, y0, x1, y1;
};
cell_range Clip(int x, int y, int w, int h, int width, int height) {
  std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(x) + std::max(w, 0), width);
  std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + std::max(h, 0), height);
  return {std::max(x, 0), std::max(y, 0), static_cast<int>(x1), static_cast<int>(y1)};
}
} // namespace

// Only the marks that carry the mover's own index are its own to clear. A
// cleared cell that lies in the footprint of another mover on the grid (a
// footprint that overlapped when it was taken all the same) becomes that
// mover's.
void path_finder::ClearFootprint(path_mover *mover) {
  const int self = MoverIndex(mover);
  mover->Placed = false;
  cell_range r = Clip(mover->X, mover->Y, mover->Width, mover->Height, Width, Height);
  bool cleared = false;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      path_cell &c = Cells[static_cast<long>(y) * Width + x];
      if (c.Occupant == self) {
        c.Occupant = -1;
        cleared = true;
      }
    }
  if (!cleared) return;
  for (path_mover *other = FirstMover; other; other = other->Next) {
    if (other == mover || !other->Placed) continue;
    cell_range o = Clip(other->X, other->Y, other->Width, other->Height, Width, Height);
    if (o.x0 < r.x1 && r.x0 < o.x1 && o.y0 < r.y1 && r.y0 < o.y1) MarkFootprint(other);
  }
}

// A cell held by another mover keeps that mover's mark.
void path_finder::MarkFootprint(path_mover *mover) {
  const int self = MoverIndex(mover);
  mover->Placed = true;
  cell_range r = Clip(mover->X, mover->Y, mover->Width, mover->Height, Width, Height);
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      path_cell &c = Cells[static_cast<long>(y) * Width + x];
      if (c.Occupant == -1) c.Occupant = self;
    }
}

bool path_finder::PlaceMover(path_mover *mover, int x, int y) {
  if (!mover) return false;
  path_cell *cell = GetCell(x, y);
  if (!cell) return false;
  DropPath(mover);
  const int self = MoverIndex(mover);
  if (cell->Occupant != -1 && cell->Occupant != self) return false;
  ClearFootprint(mover);
  mover->X = x;
  mover->Y = y;
  MarkFootprint(mover);
  return true;
}

bool path_finder::UnplaceMover(path_mover *mover) {
  if (!mover) return false;
  ClearFootprint(mover);
  return true;
}

bool path_finder::IsCellOccupied(int x, int y) {
  path_cell *c = GetCell(x, y);
  return c && c->Occupant != -1;
}

bool path_finder::IsAreaFree(int x, int y, int w, int h, int moverIndex) {
  if (w <= 0 || h <= 0) return true;
  if (x < 0 || y < 0 || x > Width - w || y > Height - h || !Cells) return false;
  const path_cell *row = Cells.get() + static_cast<long>(y) * Width + x;
  for (int j = 0; j < h; ++j, row += Width)
    for (int i = 0; i < w; ++i) {
      const path_cell &c = row[i];
      if (c.Cost >= BlockedCost) return false;
      if (c.Occupant != -1 && c.Occupant != moverIndex) return false;
    }
  return true;
}

int path_finder::OtherOccupant(int x, int y, int w, int h, int self) const {
  cell_range r = Clip(x, y, w, h, Width, Height);
  for (int cy = r.y0; cy < r.y1; ++cy)
    for (int cx = r.x0; cx < r.x1; ++cx) {
      const int occupant = Cells[static_cast<long>(cy) * Width + cx].Occupant;
      if (occupant != -1 && occupant != self) return occupant;
    }
  return -1;
}

mover_step path_finder::StepMover(path_mover *mover) {
  if (!mover || !mover->Path || mover->StepIndex < 0 || mover->StepIndex + 1 >= mover->StepCount)
    return mover_step::PathEnd;
  const int next = mover->StepIndex + 1;
  const path_step &step = mover->Path[next];
  path_cell *cell = GetCell(step.X, step.Y);
  if (!cell) {
    PathFinderAlert("Path finder!", "Error");
    return mover_step::PathEnd;
  }
  const int self = MoverIndex(mover);
  if (!IsAreaFree(step.X, step.Y, mover->Width, mover->Height, self)) {
    int occupant = cell->Occupant;
    // A wide footprint stops for a mover on any of its new cells: stepping
    // over it would lay the two footprints on each other, and neither
    // could search a way out again.
    if ((occupant == -1 || occupant == self) && (mover->Width > 1 || mover->Height > 1))
      occupant = OtherOccupant(step.X, step.Y, mover->Width, mover->Height, self);
    if (occupant != -1 && occupant != self)
      return (Movers[occupant].Flags & MOVER_NoPath) ? mover_step::BlockedByWaiting
                                                     : mover_step::BlockedByMover;
    // Only expensive: the step is taken.
  }
  ClearFootprint(mover);
  mover->X = step.X;
  mover->Y = step.Y;
  MarkFootprint(mover);
  mover->StepIndex = next;
  const int behind = next - ReleaseLag;
  if (behind >= 0 && behind < mover->StepCount) {
    path_step &old = mover->Path[behind];
    if (old.Flags & STEP_Reserved) {
      if (path_cell *c = GetCell(old.X, old.Y)) c->Traffic -= TrafficStep;
      old.Flags &= static_cast<uint8_t>(~STEP_Reserved);
    }
  }
  return mover_step::Stepped;
}

void path_finder::ReleaseReservations(path_step *steps, int n) {
  if (!steps) return;
  for (int i = 0; i < n; ++i) {
    if (!(steps[i].Flags & STEP_Reserved)) continue;
    if (path_cell *c = GetCell(steps[i].X, steps[i].Y)) c->Traffic -= TrafficStep;
    steps[i].Flags &= static_cast<uint8_t>(~STEP_Reserved);
  }
}

void path_finder::FreePath(std::unique_ptr<path_step[]> steps, int n) {
  ReleaseReservations(steps.get(), n);
}

std::unique_ptr<path_step[]> path_finder::AllocPath(int n) {
  if (n <= 0) return nullptr;
  return std::unique_ptr<path_step[]>(new (std::nothrow) path_step[static_cast<std::size_t>(n)]);
}

// A held path is always freed with its reservations, whatever the flags say
// (a mover blocked in front of another keeps its path with bit 2 set).
bool path_finder::DropPath(path_mover *mover) {
  if (!mover) return true;
  if ((mover->Flags & MOVER_NoPath) && !(mover->Flags & MOVER_Drop) && !mover->Path) return true;
  FreePath(std::move(mover->Path), mover->StepCount);
  mover->StepIndex = 0;
  mover->StepCount = 0;
  mover->Flags &= ~(MOVER_Bit3 | MOVER_Drop);
  mover->Flags |= MOVER_NoPath;
  return true;
}

bool path_finder::QueueRequest(path_mover *mover, int goalX, int goalY, int type) {
  if (!mover || !Ring) return false;
  CancelRequests(mover);
  if (NextSlot(Tail) == Head) return false;
  Ring[Tail] = {MoverIndex(mover), goalX, goalY, static_cast<uint8_t>(type)};
  Tail = NextSlot(Tail);
  return true;
}

void path_finder::CancelWide(int moverIndex) {
  bool dropped = false;
  for (std::size_t i = 0; i < Wide.Queue.size();) {
    if (Wide.Queue[i].Mover == moverIndex) {
      Wide.Queue.erase(Wide.Queue.begin() + static_cast<long>(i));
      dropped = true;
    } else {
      ++i;
    }
  }
  if (Wide.Running && Wide.Current.Mover == moverIndex) {
    Wide.Running = false;
    dropped = true;
  }
  if (dropped) DropPath(Movers.get() + moverIndex);
}

bool path_finder::HasRequest(const path_mover *mover) const {
  if (!mover || !Ring) return false;
  const int self = MoverIndex(mover);
  for (int s = Head; s != Tail; s = NextSlot(s))
    if (Ring[s].Mover == self) return true;
  if (Wide.Running && Wide.Current.Mover == self) return true;
  for (const path_request &r : Wide.Queue)
    if (r.Mover == self) return true;
  return false;
}

void path_finder::CancelRequests(path_mover *mover) {
  if (!mover || !Ring) return;
  const int self = MoverIndex(mover);
  if (!Wide.Queue.empty() || Wide.Running) CancelWide(self);
  for (int s = Head; s != Tail;) {
    if (Ring[s].Mover == self) {
      RemoveRequest(s);
      DropPath(mover);
      s = Head;
      continue;
    }
    s = NextSlot(s);
  }
}

void path_finder::RemoveRequest(int slot) {
  if (!Ring || slot < 0 || slot >= RingSize) return;
  // Only a queued slot can be removed.
  const int offset = slot >= Head ? slot - Head : slot + RingSize - Head;
  if (offset >= QueuedRequests()) return;
  for (int s = slot; NextSlot(s) != Tail; s = NextSlot(s))
    Ring[s] = Ring[NextSlot(s)];
  Tail = PrevSlot(Tail);
}

void path_finder::TakePath(path_mover *mover, std::unique_ptr<path_step[]> steps, int count, int goalX,
                           int goalY) {
  if (count > 0) {
    mover->Path = std::move(steps);
    mover->StepCount = count;
    mover->StepIndex = 0;
    mover->TargetX = goalX;
    mover->TargetY = goalY;
    mover->Flags &= ~MOVER_NoPath;
  } else {
    mover->Flags |= MOVER_NoPath;
  }
}

void path_finder::ServeRequest(const path_request &request) {
  path_mover *mover = MoverAt(request.Mover);
  if (!mover || !(mover->Flags & MOVER_InUse)) return;
  path_cell *start = GetCell(mover->X, mover->Y);
  path_cell *goal = GetCell(request.X, request.Y);
  if (!(mover->Flags & MOVER_NoPath) || mover->Path) DropPath(mover);
  std::unique_ptr<path_step[]> steps;
  int count = 0;
  switch (request.Type) {
  case SEARCH_Path: {
    int status = 0;
    count = FirstTry(start, goal, &steps, mover->Width, mover->Height, request.Mover, &status);
    if (FirstTryFailed(status, count, steps.get(), start, goal)) {
      // The wide search goes on from here; the mover waits without a path.
      FreePath(std::move(steps), count);
      count = 0;
      Wide.Queue.push_back(request);
    }
    break;
  }
  case SEARCH_Penalised:
    count = FindPathPenalised(start, goal, &steps);
    break;
  case SEARCH_Free:
    count = FindPathFree(start, goal, &steps);
    break;
  case SEARCH_Line:
    count = FindLine(start, goal, &steps);
    break;
  default:
    break;
  }
  TakePath(mover, std::move(steps), count, request.X, request.Y);
}

bool path_finder::FirstTryFailed(int status, int count, const path_step *steps, const path_cell *start,
                                 const path_cell *goal) const {
  if (!start || !goal || start == goal) return false;
  if (status == RUN_Limit || count == 0) return true;
  const path_step &end = steps[count - 1];
  const int gx = CellX(goal), gy = CellY(goal);
  const long left = std::labs(long(end.X) - gx) + std::labs(long(end.Y) - gy);
  const long before = std::labs(long(CellX(start)) - gx) + std::labs(long(CellY(start)) - gy);
  return left != 0 && left >= before;
}

void path_finder::UpdateWide() {
  long budget = WideBudget;
  while (budget > 0) {
    if (!Wide.Running) {
      if (Wide.Queue.empty()) return;
      const path_request next = Wide.Queue.front();
      Wide.Queue.erase(Wide.Queue.begin());
      if (!StartWide(next)) continue;
    }
    budget -= std::max(1L, RunWide(budget));
  }
}

void path_finder::Update() {
  if (!Ring) return;
  for (int served = 0; served < PerTick && Head != Tail; ++served) {
    const path_request request = Ring[Head];
    Head = NextSlot(Head);
    ServeRequest(request);
  }
  if (!Wide.Queue.empty() || Wide.Running) UpdateWide();
  // Movers still waiting walk a straight line until their turn comes.
  for (int s = Head; s != Tail; s = NextSlot(s)) {
    path_mover *mover = MoverAt(Ring[s].Mover);
    if (!mover || !(mover->Flags & MOVER_NoPath)) continue;
    if (mover->Path) DropPath(mover);
    std::unique_ptr<path_step[]> steps;
    int count = FindLine(GetCell(mover->X, mover->Y), GetCell(Ring[s].X, Ring[s].Y), &steps);
    TakePath(mover, std::move(steps), count, Ring[s].X, Ring[s].Y);
  }
}
