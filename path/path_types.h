#pragma once
// The records of the path finder's grid: cells, movers, path steps and
// queued requests.
#include <cstdint>
#include <memory>
#include <vector>

// What the world and the movers keep on one 16-pixel cell. The cell's own
// coordinates follow from its place in the grid (path_finder::CellX/CellY);
// the search's per-cell data lives apart in path_node.
struct path_cell {
  int Cost = 0;      // terrain cost of entering from this cell; BlockedCost or more is impassable
  int Occupant = -1; // index of the mover standing here, -1 none
  int Traffic = 0;   // TrafficStep for every reserved path step on the cell
};

// Search data of one cell, written by every A* search that reaches it.
struct path_node {
  unsigned Stamp = 0; // the search that reached the cell last
  int HeapIndex = 0;  // position in the open list, 0 when not held
  int G = 0;          // cost from the start, penalties included
  int F = 0;          // the open list's key
  int H = 0;          // heuristic estimate to the goal
  int Depth = 0;      // steps from the start
  int Parent = -1;    // cell number this one was reached from, -1 never
};

enum : uint8_t {
  STEP_Last = 0x1,     // the path's last step
  STEP_Reserved = 0x2, // the step's cell carries TrafficStep for it
};

struct path_step {
  uint8_t Flags = 0;
  int X = 0;
  int Y = 0;
};

enum : int {
  MOVER_InUse = 0x1,
  MOVER_NoPath = 0x4, // waiting for a path
  MOVER_Bit3 = 0x8,   // cleared whenever the path is dropped
  MOVER_Drop = 0x10,  // cleared whenever the path is dropped; forces a drop without a path
};

struct path_mover {
  int Flags = 0;
  int X = 0, Y = 0; // top-left cell of the footprint
  int8_t Width = 0, Height = 0;
  int TargetX = 0, TargetY = 0;
  std::unique_ptr<path_step[]> Path;
  int StepIndex = 0; // the step the mover stands on
  int StepCount = 0;
  path_mover *Next = nullptr;
  path_mover *Prev = nullptr;
  // On the grid: its footprint is marked (not saved; a loaded mover is on
  // the grid when its top-left cell carries its index).
  bool Placed = false;
  // Held by a unit (not saved): a unit read from a file takes a saved mover
  // only while no other unit holds it, so no two units share one.
  bool Claimed = false;
};

enum : uint8_t {
  SEARCH_Path = 0,      // FindPath with the mover's footprint
  SEARCH_Penalised = 1, // FindPathPenalised
  SEARCH_Free = 2,      // FindPathFree
  SEARCH_Line = 3,      // FindLine
};

struct path_request {
  int Mover = 0;
  int X = 0, Y = 0;
  uint8_t Type = 0;
};

class path_heap;

// The second try for the requests whose first search failed (it ran out of
// work, found no step, or ended no nearer the goal): one search at a time
// without the open list's bound, in a store of its own, given a share of
// work every step and going on where it stopped on the next.
struct path_wide_state {
  std::vector<path_request> Queue; // waiting, oldest first; one per mover
  bool Running = false;
  path_request Current; // the request searched now
  int StartCell = 0;    // where its mover stood when the search began
  int Best = 0;         // the most promising cell so far
  unsigned Stamp = 0;   // of the wide searches, apart from the first tries'
  long Cells = 0;       // the store's size
  std::unique_ptr<path_node[]> Nodes;
  std::unique_ptr<path_heap> Open;
};
