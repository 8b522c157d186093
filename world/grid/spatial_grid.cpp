#include "world/grid/spatial_grid.h"

#include <algorithm>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"

namespace {

constexpr int64_t GRID_Pixel = 256;

// Coordinates and sums in 64 bits, so that no position or size read from
// a file can wrap the cell arithmetic.
int64_t Raw(fixed v) {
  return v.Raw;
}

int32_t CellIndex(int64_t v, fixed origin, int shift) {
  return static_cast<int32_t>((v - Raw(origin)) >> shift);
}

fixed UpperCorner(fixed lower, int32_t count, int shift) {
  const int64_t v = Raw(lower) + (static_cast<int64_t>(count) << shift);
  return fixed::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}

bool CountsFit(int64_t x, int64_t y, int64_t z) {
  if (x < 0 || y < 0 || z < 0 || x > GRID_MaxCount || y > GRID_MaxCount || z > GRID_MaxCount) return false;
  return x * y * z <= GRID_MaxCells;
}

const grid_cell_list GRID_NoEntries;

} // namespace

spatial_grid::spatial_grid(fixed x0, fixed y0, fixed z0, int32_t countX, int32_t countY, int32_t countZ) {
  Init(x0, y0, z0, countX, countY, countZ);
}

int spatial_grid::Init(fixed x0, fixed y0, fixed z0, int32_t countX, int32_t countY, int32_t countZ) {
  Cells.reset();
  CountX = CountY = CountZ = 0;
  Box = box3d(x0, y0, z0, x0, y0, z0);
  if (!CountsFit(countX, countY, countZ)) {
    LogPrint(LOG_Error, "spatial_grid::Init : %d x %d x %d cells are out of range", countX, countY, countZ);
    return RES_Fail;
  }
  const std::size_t cells = static_cast<std::size_t>(countX) * countY * countZ;
  if (cells) {
    Cells.reset(new (std::nothrow) grid_cell_list[cells]);
    if (!Cells) {
      LogPrint(LOG_Error, "spatial_grid::Init : no memory for %zu cells", cells);
      return RES_NoMemory;
    }
  }
  CountX = countX;
  CountY = countY;
  CountZ = countZ;
  Box = box3d(x0, y0, z0, UpperCorner(x0, countX, GRID_CellShiftXY),
              UpperCorner(y0, countY, GRID_CellShiftXY), UpperCorner(z0, countZ, GRID_CellShiftZ));
  return RES_Ok;
}

grid_cell spatial_grid::CellOf(fixed x, fixed y, fixed z) const {
  return {CellIndex(Raw(x), Box.x0, GRID_CellShiftXY), CellIndex(Raw(y), Box.y0, GRID_CellShiftXY),
          CellIndex(Raw(z), Box.z0, GRID_CellShiftZ)};
}

spatial_grid::cell_range spatial_grid::Intersect(grid_cell lo, grid_cell hi) const {
  return {std::max(lo.X, 0),          std::max(lo.Y, 0),          std::max(lo.Z, 0),
          std::min(hi.X, CountX - 1), std::min(hi.Y, CountY - 1), std::min(hi.Z, CountZ - 1)};
}

// The cells from the object's lower corner to its upper corner less 1 px.
// Clamping the corners to the grid's in x and y, as the filing rule has it,
// gives the same cells as cutting the range at the grid's border.
spatial_grid::cell_range spatial_grid::ObjectCells(const world_object &obj) const {
  const grid_cell lo = CellOf(obj.X, obj.Y, obj.Z);
  const grid_cell hi{CellIndex(Raw(obj.X) + Raw(obj.SizeX) - GRID_Pixel, Box.x0, GRID_CellShiftXY),
                     CellIndex(Raw(obj.Y) + Raw(obj.SizeY) - GRID_Pixel, Box.y0, GRID_CellShiftXY),
                     CellIndex(Raw(obj.Z) + Raw(obj.SizeZ) - GRID_Pixel, Box.z0, GRID_CellShiftZ)};
  return Intersect(lo, hi);
}

spatial_grid::cell_range spatial_grid::BoxCells(const box3d &box) const {
  const grid_cell lo = CellOf(box.x0, box.y0, box.z0);
  const grid_cell hi{CellIndex(Raw(box.x1) - GRID_Pixel, Box.x0, GRID_CellShiftXY),
                     CellIndex(Raw(box.y1) - GRID_Pixel, Box.y0, GRID_CellShiftXY),
                     CellIndex(Raw(box.z1) - GRID_Pixel, Box.z0, GRID_CellShiftZ)};
  return Intersect(lo, hi);
}

namespace {

grid_entry EntryOf(world_object &obj) {
  return {&obj, obj.Type, obj.X.Raw, obj.Y.Raw, obj.Z.Raw, obj.SizeX.Raw, obj.SizeY.Raw, obj.SizeZ.Raw};
}

grid_entry *Find(grid_cell_list &cell, const world_object &obj) {
  for (grid_entry &e : cell)
    if (e.Object == &obj) return &e;
  return nullptr;
}

} // namespace

namespace {

// A cell's entries stand in the order of their objects' slots (active
// slots first, as the purge walks them), whatever order they came in: what
// a query finds first then follows from where the objects are, and a world
// read back (which files its objects in slot order) finds the same.
uint32_t SlotOrder(const world_object *obj) {
  return (uint32_t(obj->ID) - 1) ^ 0x80000000u;
}

} // namespace

void spatial_grid::Insert(world_object &obj) {
  const cell_range r = ObjectCells(obj);
  if (r.Empty()) return;
  const grid_entry entry = EntryOf(obj);
  const uint32_t order = SlotOrder(&obj);
  for (int32_t z = r.Z0; z <= r.Z1; ++z)
    for (int32_t y = r.Y0; y <= r.Y1; ++y)
      for (int32_t x = r.X0; x <= r.X1; ++x) {
        grid_cell_list &cell = Cell(x, y, z);
        grid_entry *at = cell.end();
        while (at != cell.begin() && SlotOrder((at - 1)->Object) > order)
          --at;
        cell.Insert(at, entry);
      }
}

void spatial_grid::Remove(world_object &obj) {
  const cell_range r = ObjectCells(obj);
  if (r.Empty()) return;
  for (int32_t z = r.Z0; z <= r.Z1; ++z)
    for (int32_t y = r.Y0; y <= r.Y1; ++y)
      for (int32_t x = r.X0; x <= r.X1; ++x) {
        grid_cell_list &cell = Cell(x, y, z);
        if (grid_entry *e = Find(cell, obj)) cell.Erase(e);
      }
}

void spatial_grid::Move(world_object &obj, fixed x, fixed y, fixed z) {
  if (obj.Flags & OF_Removed) {
    obj.X = x;
    obj.Y = y;
    obj.Z = z;
    return;
  }
  // The cells of both corners, unclamped: equal corners, equal cells.
  auto corners = [&](fixed px, fixed py, fixed pz) {
    const grid_cell lo = CellOf(px, py, pz);
    const grid_cell hi{CellIndex(Raw(px) + Raw(obj.SizeX) - GRID_Pixel, Box.x0, GRID_CellShiftXY),
                       CellIndex(Raw(py) + Raw(obj.SizeY) - GRID_Pixel, Box.y0, GRID_CellShiftXY),
                       CellIndex(Raw(pz) + Raw(obj.SizeZ) - GRID_Pixel, Box.z0, GRID_CellShiftZ)};
    return std::pair{lo, hi};
  };
  if (corners(obj.X, obj.Y, obj.Z) == corners(x, y, z)) {
    obj.X = x;
    obj.Y = y;
    obj.Z = z;
    const cell_range r = ObjectCells(obj);
    if (r.Empty()) return;
    for (int32_t cz = r.Z0; cz <= r.Z1; ++cz)
      for (int32_t cy = r.Y0; cy <= r.Y1; ++cy)
        for (int32_t cx = r.X0; cx <= r.X1; ++cx)
          if (grid_entry *e = Find(Cell(cx, cy, cz), obj)) {
            e->X = x.Raw;
            e->Y = y.Raw;
            e->Z = z.Raw;
          }
    return;
  }
  Remove(obj);
  obj.X = x;
  obj.Y = y;
  obj.Z = z;
  Insert(obj);
}

namespace {

// What a query has taken and not yet appended to its result.
struct taken_list {
  static constexpr std::size_t GRID_Room = 256;
  world_object *Objects[GRID_Room];
  std::size_t Count = 0;
  void Flush(object_array<world_object> &result) {
    for (std::size_t i = 0; i < Count; ++i)
      result.PushBack(Objects[i]);
    Count = 0;
  }
};

// The entries of one cell that a query takes: type flags matching, box
// overlapping, and the object's lower corner in this cell on each axis
// whose range does not start here (elsewhere the object comes from an
// earlier cell of the scan). An object filed under a cell that the box
// covers whole overlaps the box: its box reaches into the cell. Without
// branches, which would go either way at random.
template <bool Masked, bool Covered>
void TakeFromCell(const grid_cell_list &cell, const int64_t (&from)[3], const int64_t (&lo)[3],
                  const int64_t (&hi)[3], uint32_t mask, uint32_t value, taken_list &taken,
                  object_array<world_object> &result) {
  for (const grid_entry &e : cell) {
    const int64_t x = e.X, y = e.Y, z = e.Z;
    bool take = (x >= from[0]) & (y >= from[1]) & (z >= from[2]);
    if constexpr (!Covered)
      take &= (x < hi[0]) & (lo[0] < x + e.SizeX) & (y < hi[1]) & (lo[1] < y + e.SizeY) & (z < hi[2]) &
              (lo[2] < z + e.SizeZ);
    if constexpr (Masked) take &= (e.Type->Flags & mask) == value;
    if (taken.Count == taken_list::GRID_Room) taken.Flush(result);
    taken.Objects[taken.Count] = e.Object;
    taken.Count += take;
  }
}

} // namespace

// An object is taken in the first of its cells that the scan meets: the
// cell at the larger of the range's and the object's lower cell on each
// axis. The scan meets objects in the same order as when it marks each
// one it has taken.
void spatial_grid::Query(box3d &box, object_array<world_object> &result, uint32_t mask, uint32_t value) {
  result.Clear();
  box = ClampedBox(box, Box);
  const cell_range r = BoxCells(box);
  if (r.Empty()) return;
  const int64_t lo[3] = {Raw(box.x0), Raw(box.y0), Raw(box.z0)};
  const int64_t hi[3] = {Raw(box.x1), Raw(box.y1), Raw(box.z1)};
  const int shift[3] = {GRID_CellShiftXY, GRID_CellShiftXY, GRID_CellShiftZ};
  const int64_t origin[3] = {Raw(Box.x0), Raw(Box.y0), Raw(Box.z0)};
  const int32_t first[3] = {r.X0, r.Y0, r.Z0};
  // Where a cell starts on an axis (the first cell of the range takes
  // whatever reaches into it), and whether the box covers it whole.
  int64_t from[3];
  bool covered[3];
  auto enter = [&](int axis, int32_t c) {
    const int64_t start = origin[axis] + (int64_t(c) << shift[axis]);
    from[axis] = c == first[axis] ? INT64_MIN : start;
    covered[axis] = lo[axis] <= start && start + (int64_t(1) << shift[axis]) <= hi[axis];
  };
  const bool masked = mask != 0 || value != 0;
  taken_list taken;
  for (int32_t z = r.Z0; z <= r.Z1; ++z) {
    enter(2, z);
    for (int32_t y = r.Y0; y <= r.Y1; ++y) {
      enter(1, y);
      const grid_cell_list *row = &Cell(r.X0, y, z);
      for (int32_t x = r.X0; x <= r.X1; ++x, ++row) {
        if (row->Empty()) continue;
        enter(0, x);
        const bool whole = covered[0] & covered[1] & covered[2];
        if (masked)
          whole ? TakeFromCell<true, true>(*row, from, lo, hi, mask, value, taken, result)
                : TakeFromCell<true, false>(*row, from, lo, hi, mask, value, taken, result);
        else
          whole ? TakeFromCell<false, true>(*row, from, lo, hi, mask, value, taken, result)
                : TakeFromCell<false, false>(*row, from, lo, hi, mask, value, taken, result);
      }
    }
  }
  taken.Flush(result);
}

box3d spatial_grid::ViewBox(fixed cameraX, fixed cameraY, int viewWidth, int viewHeight, fixed z0, fixed z1) {
  const fixed e = ViewExtent(viewWidth, viewHeight);
  return box3d(cameraX - e, cameraY - e, z0, cameraX + e, cameraY + e, z1);
}

// Layer 0 lists each object at the place of the last cell of the scan that
// holds it (a re-met object moves to the end): scanning backwards, taking
// each object at that last cell and turning the list round gives that
// order in one pass.
//
// Layer 1 then places each object not listed yet, in the order the scan
// first meets it, before the first entry after the lower layer's that it
// stands before: an entry r of greater height, or one of the same height
// whose far sides reach beyond the object's near sides (o.X < r.X + r.SizeX
// and o.Y < r.Y + r.SizeY) while the object reaches less far than r in x
// or in y; at the end when there is none. That part of the list is kept
// in runs whose largest values let the search pass over most of it
// (PlaceUpper).
void spatial_grid::BuildVisibleList(box3d view, object_array<world_object> &visible) {
  visible.Clear();
  const cell_range r = BoxCells(ClampedBox(view, Box));
  if (r.X1 < r.X0 || r.Y1 < r.Y0 || CountZ < 1) return;
  for (int32_t y = r.Y1; y >= r.Y0; --y)
    for (int32_t x = r.X1; x >= r.X0; --x) {
      const grid_cell_list &cell = Cell(x, y, 0);
      for (std::size_t i = cell.Size(); i-- > 0;) {
        const grid_entry &e = cell[i];
        if (x != std::min(r.X1, CellIndex(int64_t(e.X) + e.SizeX - GRID_Pixel, Box.x0, GRID_CellShiftXY)) ||
            y != std::min(r.Y1, CellIndex(int64_t(e.Y) + e.SizeY - GRID_Pixel, Box.y0, GRID_CellShiftXY)))
          continue;
        visible.PushBack(e.Object);
      }
    }
  std::reverse(visible.begin(), visible.end());
  if (CountZ < 2) return;
  Runs.Clear();
  RunOrder.Clear();
  for (int32_t y = r.Y0; y <= r.Y1; ++y)
    for (int32_t x = r.X0; x <= r.X1; ++x)
      for (const grid_entry &e : Cell(x, y, 1)) {
        // Objects reaching down into layer 0 are listed already.
        if (CellIndex(e.Z, Box.z0, GRID_CellShiftZ) <= 0) continue;
        if (x != std::max(r.X0, CellIndex(e.X, Box.x0, GRID_CellShiftXY)) ||
            y != std::max(r.Y0, CellIndex(e.Y, Box.y0, GRID_CellShiftXY)))
          continue;
        PlaceUpper({int64_t(e.X) + e.SizeX, int64_t(e.Y) + e.SizeY, e.Z, e.Object}, e.X, e.Y);
      }
  for (int32_t run : RunOrder)
    for (int32_t k = 0; k < Runs[std::size_t(run)].Count; ++k)
      visible.PushBack(Runs[std::size_t(run)].Keys[k].Object);
}

// A run can hold the object's place only when one of its entries stands
// higher, or stands as high with far sides beyond the object's near sides
// on both axes; its largest values tell when none does.
void spatial_grid::PlaceUpper(const upper_key &o, int64_t x, int64_t y) {
  for (std::size_t at = 0; at < RunOrder.Size(); ++at) {
    const upper_run &run = Runs[std::size_t(RunOrder[at])];
    if (run.MaxZ < o.Z || (run.MaxZ == o.Z && (run.MaxX1 <= x || run.MaxY1 <= y))) continue;
    for (int32_t k = 0; k < run.Count; ++k) {
      const upper_key &e = run.Keys[k];
      if (e.Z > o.Z || (e.Z == o.Z && x < e.X1 && y < e.Y1 && (o.X1 < e.X1 || o.Y1 < e.Y1))) {
        InsertIntoRun(at, k, o);
        return;
      }
    }
  }
  const std::size_t last = RunOrder.Size();
  if (last && Runs[std::size_t(RunOrder[last - 1])].Count < GRID_RunLength)
    InsertIntoRun(last - 1, Runs[std::size_t(RunOrder[last - 1])].Count, o);
  else
    InsertIntoRun(last, 0, o);
}

// Puts the key at place k of the run at position at of the order (a new
// run when at is the end), splitting a full run in two.
void spatial_grid::InsertIntoRun(std::size_t at, int32_t k, const upper_key &key) {
  auto fresh = [&](std::size_t pos) {
    Runs.PushBack(upper_run{INT64_MIN, INT64_MIN, INT32_MIN, 0, {}});
    RunOrder.Insert(RunOrder.begin() + pos, int32_t(Runs.Size() - 1));
  };
  auto recount = [](upper_run &run) {
    run.MaxX1 = run.MaxY1 = INT64_MIN;
    run.MaxZ = INT32_MIN;
    for (int32_t i = 0; i < run.Count; ++i) {
      run.MaxX1 = std::max(run.MaxX1, run.Keys[i].X1);
      run.MaxY1 = std::max(run.MaxY1, run.Keys[i].Y1);
      run.MaxZ = std::max(run.MaxZ, run.Keys[i].Z);
    }
  };
  if (at == RunOrder.Size()) fresh(at);
  if (Runs[std::size_t(RunOrder[at])].Count == GRID_RunLength) {
    fresh(at + 1);
    upper_run &full = Runs[std::size_t(RunOrder[at])], &half = Runs[std::size_t(RunOrder[at + 1])];
    half.Count = GRID_RunLength / 2;
    std::copy(full.Keys + GRID_RunLength / 2, full.Keys + GRID_RunLength, half.Keys);
    full.Count = GRID_RunLength / 2;
    recount(full);
    recount(half);
    if (k > GRID_RunLength / 2) {
      ++at;
      k -= GRID_RunLength / 2;
    }
  }
  upper_run &run = Runs[std::size_t(RunOrder[at])];
  std::copy_backward(run.Keys + k, run.Keys + run.Count, run.Keys + run.Count + 1);
  run.Keys[k] = key;
  ++run.Count;
  run.MaxX1 = std::max(run.MaxX1, key.X1);
  run.MaxY1 = std::max(run.MaxY1, key.Y1);
  run.MaxZ = std::max(run.MaxZ, key.Z);
}

void spatial_grid::Clear() {
  const std::size_t cells = static_cast<std::size_t>(CountX) * CountY * CountZ;
  for (std::size_t i = 0; i < cells; ++i)
    Cells[i].Clear();
}

void spatial_grid::Free() {
  Cells.reset();
  CountX = CountY = CountZ = 0;
}

const grid_cell_list &spatial_grid::CellEntries(int32_t cx, int32_t cy, int32_t cz) const {
  if (cx < 0 || cy < 0 || cz < 0 || cx >= CountX || cy >= CountY || cz >= CountZ) return GRID_NoEntries;
  return const_cast<spatial_grid *>(this)->Cell(cx, cy, cz);
}

int spatial_grid::Write(file_stream &f) const {
  const int32_t fields[] = {3,          Box.x0.Raw, Box.y0.Raw, Box.z0.Raw, Box.x1.Raw,
                            Box.y1.Raw, Box.z1.Raw, CountX,     CountY,     CountZ};
  uint8_t bytes[sizeof fields];
  for (std::size_t i = 0; i < std::size(fields); ++i)
    PutU32(bytes + 4 * i, static_cast<uint32_t>(fields[i]));
  if (!FileWrite(&f, bytes, sizeof bytes)) {
    LogPrint(LOG_Error, "spatial_grid::Write : write failed");
    return RES_Fail;
  }
  return RES_Ok;
}

int spatial_grid::Read(file_stream &f) {
  uint32_t version = 0;
  if (!ReadU32(&f, version)) {
    LogPrint(LOG_Error, "spatial_grid::Read : short record");
    return RES_Fail;
  }
  if (version < 1 || version > 3) {
    LogPrint(LOG_Error, "spatial_grid::Read : unsupported version %u", version);
    return RES_Version;
  }
  const unsigned size = version < 3 ? 48 : 36;
  uint8_t bytes[48];
  if (!FileRead(&f, bytes, size)) {
    LogPrint(LOG_Error, "spatial_grid::Read : short record");
    return RES_Fail;
  }
  const uint8_t *p = bytes + (version < 3 ? 12 : 0);
  int32_t v[9];
  for (int i = 0; i < 9; ++i)
    v[i] = static_cast<int32_t>(GetU32(p + 4 * i));
  const box3d box(fixed::FromRaw(v[0]), fixed::FromRaw(v[1]), fixed::FromRaw(v[2]), fixed::FromRaw(v[3]),
                  fixed::FromRaw(v[4]), fixed::FromRaw(v[5]));
  int64_t countX = v[6], countY = v[7];
  const int64_t countZ = v[8];
  if (version == 1) {
    countX = (Raw(box.x1) - Raw(box.x0)) / GRID_Pixel / 128;
    countY = (Raw(box.y1) - Raw(box.y0)) / GRID_Pixel / 128;
  }
  if (!CountsFit(countX, countY, countZ)) {
    LogPrint(LOG_Error, "spatial_grid::Read : %lld x %lld x %lld cells are out of range",
             static_cast<long long>(countX), static_cast<long long>(countY), static_cast<long long>(countZ));
    return RES_Fail;
  }
  const std::size_t cells = static_cast<std::size_t>(countX * countY * countZ);
  if (countX == CountX && countY == CountY && countZ == CountZ) {
    Clear(); // the cells keep their storage
  } else {
    std::unique_ptr<grid_cell_list[]> fresh;
    if (cells) {
      fresh.reset(new (std::nothrow) grid_cell_list[cells]);
      if (!fresh) {
        LogPrint(LOG_Error, "spatial_grid::Read : no memory for %zu cells", cells);
        return RES_NoMemory;
      }
    }
    Cells = std::move(fresh);
    CountX = static_cast<int32_t>(countX);
    CountY = static_cast<int32_t>(countY);
    CountZ = static_cast<int32_t>(countZ);
  }
  Box = box;
  return RES_Ok;
}
