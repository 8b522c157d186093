#pragma once
// The world's area index: a uniform grid of cells over the world box, each
// cell listing the objects whose box overlaps it. A cell is 128 x 128 px in
// x and y and 256 px in z; the cell of a point is its offset from the lower
// corner shifted right by 15 (x, y) and 16 (z) on raw fixed values. An
// object's box runs from (X, Y, Z) to the position plus its size less 1 px,
// so an object of 128 px placed on a cell boundary fills one cell, and an
// object of size 0 on an axis fills no cell when it stands on a boundary
// there.
//
// Standing rules (tests/world/grid/grid_invariants.h checks them): every
// cell holds each object filed in the grid whose box covers it, once, and
// nothing else; no object keeps OF_Queried after a Query (BuildVisibleList
// leaves it on the listed objects for the drawing to clear). Every position
// or size change of a filed object goes through Move (or Remove, the change,
// Insert), or the object stays filed where it was.
//
// Record (little-endian): u32 version 3 (1 to 3 read); versions 1 and 2
// then hold three i32 that are ignored; i32 x0, y0, z0, x1, y1, z1 (the
// box), i32 CountX, CountY, CountZ (a version 1 record's x and y counts are
// taken from the box instead). The cells' contents are not stored: a read
// grid is empty and the loader files the live objects again.
#include <cstdint>
#include <memory>

#include "engine/containers/array.h"
#include "engine/fixed.h"

class world_object;
struct file_stream;

// Cell coordinates, not clamped to the grid.
struct grid_cell {
  int32_t X = 0, Y = 0, Z = 0;
  friend bool operator==(const grid_cell &, const grid_cell &) = default;
};

constexpr int GRID_CellShiftXY = 15; // 128 px
constexpr int GRID_CellShiftZ = 16;  // 256 px
// Sane limits for a grid read from a file: 8192 px worlds have 64 x 64 x 2
// cells.
constexpr int32_t GRID_MaxCount = 1 << 14;
constexpr int64_t GRID_MaxCells = 1 << 20;

class spatial_grid {
public:
  spatial_grid() = default;
  spatial_grid(fixed x0, fixed y0, fixed z0, int32_t countX, int32_t countY, int32_t countZ);
  spatial_grid(const spatial_grid &) = delete;
  spatial_grid &operator=(const spatial_grid &) = delete;

  // Empty cells over the box from the lower corner with the given cell
  // counts (the upper corner follows from them). 0; 255 for a negative
  // count or more cells than a grid may have, which leaves the grid
  // without cells.
  int Init(fixed x0, fixed y0, fixed z0, int32_t countX, int32_t countY, int32_t countZ);

  // Files the object under every cell its box overlaps (in x and y an
  // object reaching past the grid is filed under the border cells; layers
  // beyond the grid in z are left out).
  void Insert(world_object &obj);
  // Takes it out of the cells its box overlaps; cells without it are left
  // alone.
  void Remove(world_object &obj);
  // Sets the object's position and files it anew when it reaches other
  // cells. A removed object (OF_Removed) only takes the position: it is in
  // no cell and must stay out of them.
  void Move(world_object &obj, fixed x, fixed y, fixed z);

  // Fills result with the filed objects whose box overlaps box (strictly)
  // and whose type flags masked with mask equal value, each once, in the
  // order the scan of the cells under the box first meets them (layers,
  // then rows, then columns). The box is clamped to the grid's in place.
  void Query(box3d &box, object_array<world_object> &result, uint32_t mask, uint32_t value);

  grid_cell CellOf(fixed x, fixed y, fixed z) const;

  // The box a view of the given size centred on the camera searches for
  // visible objects, over the z range given (the world's).
  static box3d ViewBox(fixed cameraX, fixed cameraY, int viewWidth, int viewHeight, fixed z0, fixed z1);
  // The objects under the view box in drawing order. Layer 0 (what lies
  // below the ground) comes first, row by row and column by column, an
  // object spanning several cells taking the place of the last of them;
  // then the objects of layer 1 not listed yet, each placed after the
  // ones it stands behind (see the .cpp). Listed objects keep OF_Queried
  // until the drawing clears it.
  void BuildVisibleList(box3d view, object_array<world_object> &visible);

  // Empties every cell, keeping their storage.
  void Clear();
  // Frees the cells: the grid keeps its box and has no cells until Init
  // or Read.
  void Free();

  // 0, or 255 when a write fails.
  int Write(file_stream &f) const;
  // 0; 6 for another version; 255 for a short record or counts out of
  // range (negative, or more cells than a grid may have). A refused record
  // leaves the grid as it was; a read one leaves it empty.
  int Read(file_stream &f);

  const box3d &GetBox() const { return Box; }
  int32_t GetCountX() const { return CountX; }
  int32_t GetCountY() const { return CountY; }
  int32_t GetCountZ() const { return CountZ; }
  // The objects filed under a cell; an empty list outside the grid.
  const object_array<world_object> &CellObjects(int32_t cx, int32_t cy, int32_t cz) const;

private:
  // Cells from (X0, Y0, Z0) to (X1, Y1, Z1), inclusive, inside the grid;
  // empty when an upper end lies below its lower end.
  struct cell_range {
    int32_t X0, Y0, Z0, X1, Y1, Z1;
    bool Empty() const { return X1 < X0 || Y1 < Y0 || Z1 < Z0; }
  };
  cell_range Intersect(grid_cell lo, grid_cell hi) const;
  cell_range ObjectCells(const world_object &obj) const;
  // The cells under a box already clamped to the grid's.
  cell_range BoxCells(const box3d &box) const;
  object_array<world_object> &Cell(int32_t cx, int32_t cy, int32_t cz) {
    return Cells[static_cast<std::size_t>((cy + static_cast<int64_t>(CountY) * cz) * CountX + cx)];
  }
  box3d ClampToGrid(box3d box) const;

  box3d Box;
  int32_t CountX = 0, CountY = 0, CountZ = 0;
  std::unique_ptr<object_array<world_object>[]> Cells;
};
