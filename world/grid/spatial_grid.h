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
// A cell keeps a copy of each filed object's box and its type with the
// object, so that queries and the visible list decide from the cells alone
// and read no object. An object is taken at the first of its cells that a
// scan meets (the last, for the lower layer of the visible list), so no
// visit mark on the objects is needed and queries may nest.
//
// Standing rules (tests/world/grid/grid_invariants.h checks them): every
// cell holds, once each, the filed objects whose box covers it and nothing
// else, with their type and their box as they are now. Every position or
// size change of a filed object goes through Move (or Remove, the change,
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

class object_type;
class world_object;
struct file_stream;

// What a cell holds of a filed object: the object, its type and its box
// (raw fixed), as Insert and Move left them.
struct grid_entry {
  world_object *Object = nullptr;
  const object_type *Type = nullptr;
  int32_t X = 0, Y = 0, Z = 0;
  int32_t SizeX = 0, SizeY = 0, SizeZ = 0;
};

using grid_cell_list = array<grid_entry, 4>;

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
constexpr int64_t GRID_MaxCells = 1 << 18;

class spatial_grid {
public:
  spatial_grid() = default;
  spatial_grid(fixed x0, fixed y0, fixed z0, int32_t countX, int32_t countY, int32_t countZ);
  spatial_grid(const spatial_grid &) = delete;
  spatial_grid &operator=(const spatial_grid &) = delete;

  // Empty cells over the box from the lower corner with the given cell counts
  // (the upper corner follows from them). RES_Ok; RES_Fail for a negative count
  // or more cells than a grid may have, which leaves the grid without cells.
  int Init(fixed x0, fixed y0, fixed z0, int32_t countX, int32_t countY, int32_t countZ);

  // Files the object under every cell its box overlaps (in x and y an
  // object reaching past the grid is filed under the border cells; layers
  // beyond the grid in z are left out). Each cell keeps its objects in the
  // order of their slots in the object table (active slots first; equal ids
  // in filing order), so a cell's order follows from the objects alone and
  // a world read back (which files its objects slot by slot) has the same.
  void Insert(world_object &obj);
  // Takes it out of the cells its box overlaps; cells without it are left
  // alone.
  void Remove(world_object &obj);
  // Sets the object's position: within the cells it is filed under, the
  // cells' copies of its box follow; else it is filed anew. A removed
  // object (OF_Removed) only takes the position: it is in no cell and must
  // stay out of them.
  void Move(world_object &obj, fixed x, fixed y, fixed z);

  // Fills result with the filed objects whose box overlaps box (strictly)
  // and whose type flags masked with mask equal value, each once, in the
  // order the scan of the cells under the box first meets them (layers,
  // then rows, then columns, each cell in slot order). The box is clamped to the grid's in place.
  void Query(box3d &box, object_array<world_object> &result, uint32_t mask, uint32_t value);

  grid_cell CellOf(fixed x, fixed y, fixed z) const;

  // The box a view of the given size centred on the camera searches for
  // visible objects, over the z range given (the world's).
  static box3d ViewBox(fixed cameraX, fixed cameraY, int viewWidth, int viewHeight, fixed z0, fixed z1);
  // The objects under the view box in drawing order. Layer 0 (what lies
  // below the ground) comes first, row by row and column by column, an
  // object spanning several cells taking the place of the last of them;
  // then the objects of layer 1 not listed yet, each placed after the
  // ones it stands behind (see the .cpp).
  void BuildVisibleList(box3d view, object_array<world_object> &visible);

  // Empties every cell, keeping their storage.
  void Clear();
  // Frees the cells: the grid keeps its box and has no cells until Init
  // or Read.
  void Free();

  // RES_Ok, or RES_Fail when a write fails.
  int Write(file_stream &f) const;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record or
  // counts out of range (negative, or more cells than a grid may have). A
  // refused record leaves the grid as it was; a read one leaves it empty.
  int Read(file_stream &f);

  const box3d &GetBox() const { return Box; }
  int32_t GetCountX() const { return CountX; }
  int32_t GetCountY() const { return CountY; }
  int32_t GetCountZ() const { return CountZ; }
  // What a cell holds, in slot order; an empty list outside the grid.
  const grid_cell_list &CellEntries(int32_t cx, int32_t cy, int32_t cz) const;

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
  grid_cell_list &Cell(int32_t cx, int32_t cy, int32_t cz) {
    return Cells[static_cast<std::size_t>((cy + static_cast<int64_t>(CountY) * cz) * CountX + cx)];
  }

  box3d Box;
  int32_t CountX = 0, CountY = 0, CountZ = 0;
  std::unique_ptr<grid_cell_list[]> Cells;

  // The upper layer's part of the visible list while it is built: runs
  // of the listed objects in list order, each with the far sides and the
  // height of its objects and their largest values, so that the search
  // for an object's place passes over a run none of whose objects it can
  // stand before. Kept between builds for their storage.
  struct upper_key {
    int64_t X1, Y1; // X + SizeX, Y + SizeY
    int32_t Z;
    world_object *Object;
  };
  static constexpr int32_t GRID_RunLength = 32;
  struct upper_run {
    int64_t MaxX1, MaxY1;
    int32_t MaxZ;
    int32_t Count;
    upper_key Keys[GRID_RunLength];
  };
  void PlaceUpper(const upper_key &key, int64_t x, int64_t y);
  void InsertIntoRun(std::size_t at, int32_t k, const upper_key &key);
  array<upper_run, 8> Runs;    // in any order
  array<int32_t, 32> RunOrder; // the runs in list order
};
