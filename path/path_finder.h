#pragma once
// The world's grid of 16-pixel cells on which units plan and walk routes:
// per cell the terrain cost, the mover standing there and the planned
// traffic; per unit a path_mover with its footprint and path; a ring of
// queued path requests of which PerTick are served each world step.
//
// Invariants kept by every operation: a cell's Occupant is -1 or the index
// of an in-use mover on the grid whose footprint covers the cell, and every
// footprint cell of a mover on the grid is marked (where two footprints
// overlap, by the mover that came first); a cell's Traffic is TrafficStep
// times the reserved path steps on it; a mover has at most one queued
// request. The replaceable heuristic and total-cost functions are the
// fields HeuristicFn and TotalCostFn; by default path_finder::Heuristic and
// path_finder::TotalCost.
#include "path/path_heap.h"
#include "path/path_types.h"

#include <memory>

struct file_stream;

// What path_finder::StepMover answers.
enum class mover_step : int {
  Stepped = 0,          // the mover moved one step
  PathEnd = 1,          // no step left (or none on the grid)
  BlockedByMover = 2,   // the next cell holds a mover that has a path
  BlockedByWaiting = 3, // the next cell holds a mover waiting for one
};

class path_finder {
public:
  using heuristic_fn = int (*)(path_finder *finder, const path_cell *cell, const path_cell *goal);
  using total_cost_fn = int (*)(path_finder *finder, int g, int h, int penalty);

  path_finder() = default;
  ~path_finder() { Free(); }
  path_finder(const path_finder &) = delete;
  path_finder &operator=(const path_finder &) = delete;

  // A ring of ringSize + 1 slots serving perTick + 1 requests a step, an open
  // list of openCapacity cells and a table of moverCount movers. On a failed
  // allocation everything is released again (Width and Height become 0).
  void Init(int width, int height, int ringSize, int openCapacity, int perTick, int moverCount);
  void Free();

  path_cell *GetCell(int x, int y) {
    if (!Cells || x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
    return Cells.get() + static_cast<long>(y) * Width + x;
  }
  int CellIndex(const path_cell *c) const { return static_cast<int>(c - Cells.get()); }
  int CellX(const path_cell *c) const { return CellIndex(c) % Width; }
  int CellY(const path_cell *c) const { return CellIndex(c) / Width; }
  // Search data of a cell (the fields of the last search that reached it).
  const path_node &Node(const path_cell *c) const { return Nodes[CellIndex(c)]; }

  path_mover *AllocMover();
  bool FreeMover(path_mover *mover);
  bool PlaceMover(path_mover *mover, int x, int y);
  bool UnplaceMover(path_mover *mover);
  bool IsCellOccupied(int x, int y);
  bool IsAreaFree(int x, int y, int w, int h, int moverIndex);
  // One of the MOVE_ answers.
  mover_step StepMover(path_mover *mover);
  bool DropPath(path_mover *mover);
  int MoverIndex(const path_mover *mover) const { return static_cast<int>(mover - Movers.get()); }
  path_mover *MoverAt(int index) { return index >= 0 && index < MoverCount ? Movers.get() + index : nullptr; }

  bool QueueRequest(path_mover *mover, int goalX, int goalY, int type);
  void CancelRequests(path_mover *mover);
  void RemoveRequest(int slot);
  int QueuedRequests() const { return Tail >= Head ? Tail - Head : Tail + RingSize - Head; }
  // Whether the mover waits for a path: a request in the ring, or one
  // handed to the wide search.
  bool HasRequest(const path_mover *mover) const;
  // Requests waiting for the wide search or searched by it now.
  int WideRequests() const { return static_cast<int>(Wide.Queue.size()) + (Wide.Running ? 1 : 0); }
  const path_request &Slot(int slot) const { return Ring[slot]; }
  void Update();

  int Save(file_stream *stream);
  int Load(file_stream *stream);

  // Searches from start to goal; the answer is the number of steps handed
  // back through path (0 and no steps for none).
  int FindPath(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path, int w, int h,
               int moverIndex);
  int FindPathPenalised(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path);
  int FindPathFree(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path);
  int FindLine(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path);

  static int Heuristic(path_finder *finder, const path_cell *cell, const path_cell *goal);
  static int TotalCost(path_finder *finder, int g, int h, int penalty);
  // n steps; null for none or without memory.
  static std::unique_ptr<path_step[]> AllocPath(int n);
  void ReleaseReservations(path_step *steps, int n);
  // Releases the reservations of the steps, then the steps.
  void FreePath(std::unique_ptr<path_step[]> steps, int n);

  int Reserved = 0;
  int Width = 0, Height = 0;
  std::unique_ptr<path_cell[]> Cells;
  std::unique_ptr<path_node[]> Nodes;
  int MoverCount = 0;
  std::unique_ptr<path_mover[]> Movers;
  path_mover *FirstMover = nullptr;
  path_mover *LastMover = nullptr;
  int RingSize = 0;
  int PerTick = 0;
  std::unique_ptr<path_request[]> Ring;
  int Head = 0; // oldest queued request
  int Tail = 0; // next free slot
  heuristic_fn HeuristicFn = &path_finder::Heuristic;
  total_cost_fn TotalCostFn = &path_finder::TotalCost;
  int OpenCapacity = 0;
  std::unique_ptr<path_heap> OpenList;
  unsigned Stamp = 0;

  int BlockedCost = 10000;
  int WaitingPenalty = 100;
  int OccupiedPenalty = 60;
  int TrafficStep = 2;
  int HeuristicFactor = 24;
  int StraightCost = 20;
  int DiagonalCost = 28;
  int ReleaseLag = 6;
  // Cells a first try may take from its open list before it counts as
  // failed; 0 no bound.
  int FirstTryLimit = 2048;
  // Cells the wide search takes from its open list in one step.
  int WideBudget = 16384;
  path_wide_state Wide;

  // Movers below this index are all in use (AllocMover starts looking here).
  int FreeHint = 0;
  // Cells taken from the open list by all searches so far (statistics).
  unsigned long long Expansions = 0;

private:
  enum search_kind { KIND_Footprint, KIND_Penalised, KIND_Free };
  // How a search run ended.
  enum run_status { RUN_Goal, RUN_Overflow, RUN_Empty, RUN_Limit };
  template <search_kind Kind, bool DefaultCosts>
  int Search(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path, int w, int h,
             int moverIndex, long limit, int *status);
  // FindPath bounded by FirstTryLimit; *status the run_status.
  int FirstTry(path_cell *start, path_cell *goal, std::unique_ptr<path_step[]> *path, int w, int h,
               int moverIndex, int *status);
  // The phases of a search (path_search.cpp).
  struct search_frame;
  void SetUpFrame(search_frame &s, path_node *nodes, path_heap *open, unsigned stamp, int goalCell, int w,
                  int h, int moverIndex, bool footprint) const;
  template <search_kind Kind, bool DefaultCosts> void BeginSearch(const search_frame &s, int startCell);
  // Expands up to limit cells (no bound when negative); a run_status, with
  // *end the cell the path ends on unless RUN_Limit.
  template <search_kind Kind, bool DefaultCosts>
  int RunSearch(const search_frame &s, int &best, long limit, int *end, long *taken);
  template <search_kind Kind, bool DefaultCosts> int Expand(const search_frame &s, int &best);
  template <search_kind Kind>
  bool MayEnter(const search_frame &s, const uint32_t *bad, int k, int nx, int ny, const path_cell &nc,
                int *penalty);
  void MarkBlockedRows(const search_frame &s, int cx, int cy, uint32_t *bad) const;
  template <search_kind Kind, bool DefaultCosts>
  int SearchHeuristic(const search_frame &s, int cell, int x, int y);
  int BuildPath(const path_node *nodes, int startCell, int endCell, std::unique_ptr<path_step[]> *path);
  // The wide search (path_search.cpp).
  bool WideStore();
  unsigned NextWideStamp();
  void WideFrame(search_frame &s);
  bool StartWide(const path_request &request);
  // Goes on with the running wide search for up to budget cells; the cells
  // taken. The mover gets its path when the search ends.
  long RunWide(long budget);
  void UpdateWide();
  void CancelWide(int moverIndex);
  // Whether a first try's answer would leave its mover where it is.
  bool FirstTryFailed(int status, int count, const path_step *steps, const path_cell *start,
                      const path_cell *goal) const;
  // The phases of Load (path_finder_io.cpp).
  int LoadState(file_stream *stream, bool wide);
  int LoadGrid(file_stream *stream, int version);
  void TakeSearch(std::unique_ptr<path_node[]> nodes, std::unique_ptr<path_heap> open);
  unsigned NextStamp();
  // The first mover other than self on the w x h area at (x, y), row by
  // row; -1 none.
  int OtherOccupant(int x, int y, int w, int h, int self) const;
  void ClearFootprint(path_mover *mover);
  void MarkFootprint(path_mover *mover);
  void ServeRequest(const path_request &request);
  void TakePath(path_mover *mover, std::unique_ptr<path_step[]> steps, int count, int goalX, int goalY);
  int NextSlot(int slot) const { return slot + 1 == RingSize ? 0 : slot + 1; }
  int PrevSlot(int slot) const { return slot == 0 ? RingSize - 1 : slot - 1; }
};
