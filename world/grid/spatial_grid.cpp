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

constexpr int64_t KPixel = 256;

// Coordinates and sums in 64 bits, so that no position or size read from
// a file can wrap the cell arithmetic.
int64_t Raw(fixed v) {
  return v.Raw;
}

int32_t CellIndex(int64_t v, fixed origin, int shift) {
  return static_cast<int32_t>((v - Raw(origin)) >> shift);
}

fixed Upper(fixed lower, int32_t count, int shift) {
  const int64_t v = Raw(lower) + (static_cast<int64_t>(count) << shift);
  return fixed::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}

bool CountsFit(int64_t x, int64_t y, int64_t z) {
  if (x < 0 || y < 0 || z < 0 || x > GRID_MaxCount || y > GRID_MaxCount || z > GRID_MaxCount) return false;
  return x * y * z <= GRID_MaxCells;
}

// Whether o stands before r in the upper layer's drawing order: lower, or
// at the same height reaching less far in x or y while overlapping r's
// far sides.
bool DrawnBefore(const world_object &o, const world_object &r) {
  if (o.Z != r.Z) return o.Z < r.Z;
  const int64_t rx1 = Raw(r.X) + Raw(r.SizeX), ry1 = Raw(r.Y) + Raw(r.SizeY);
  return Raw(o.X) < rx1 && Raw(o.Y) < ry1 && (Raw(o.X) + Raw(o.SizeX) < rx1 || Raw(o.Y) + Raw(o.SizeY) < ry1);
}

const object_array<world_object> KNoObjects;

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
    Cells.reset(new (std::nothrow) object_array<world_object>[cells]);
    if (!Cells) {
      LogPrint(LOG_Error, "spatial_grid::Init : no memory for %zu cells", cells);
      return RES_NoMemory;
    }
  }
  CountX = countX;
  CountY = countY;
  CountZ = countZ;
  Box = box3d(x0, y0, z0, Upper(x0, countX, GRID_CellShiftXY), Upper(y0, countY, GRID_CellShiftXY),
              Upper(z0, countZ, GRID_CellShiftZ));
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
  const grid_cell hi{CellIndex(Raw(obj.X) + Raw(obj.SizeX) - KPixel, Box.x0, GRID_CellShiftXY),
                     CellIndex(Raw(obj.Y) + Raw(obj.SizeY) - KPixel, Box.y0, GRID_CellShiftXY),
                     CellIndex(Raw(obj.Z) + Raw(obj.SizeZ) - KPixel, Box.z0, GRID_CellShiftZ)};
  return Intersect(lo, hi);
}

spatial_grid::cell_range spatial_grid::BoxCells(const box3d &box) const {
  const grid_cell lo = CellOf(box.x0, box.y0, box.z0);
  const grid_cell hi{CellIndex(Raw(box.x1) - KPixel, Box.x0, GRID_CellShiftXY),
                     CellIndex(Raw(box.y1) - KPixel, Box.y0, GRID_CellShiftXY),
                     CellIndex(Raw(box.z1) - KPixel, Box.z0, GRID_CellShiftZ)};
  return Intersect(lo, hi);
}

box3d spatial_grid::ClampToGrid(box3d b) const {
  b.x0 = std::max(b.x0, Box.x0);
  b.y0 = std::max(b.y0, Box.y0);
  b.z0 = std::max(b.z0, Box.z0);
  b.x1 = std::min(b.x1, Box.x1);
  b.y1 = std::min(b.y1, Box.y1);
  b.z1 = std::min(b.z1, Box.z1);
  return b;
}

void spatial_grid::Insert(world_object &obj) {
  const cell_range r = ObjectCells(obj);
  if (r.Empty()) return;
  for (int32_t z = r.Z0; z <= r.Z1; ++z)
    for (int32_t y = r.Y0; y <= r.Y1; ++y)
      for (int32_t x = r.X0; x <= r.X1; ++x)
        Cell(x, y, z).PushBack(&obj);
}

void spatial_grid::Remove(world_object &obj) {
  const cell_range r = ObjectCells(obj);
  if (r.Empty()) return;
  for (int32_t z = r.Z0; z <= r.Z1; ++z)
    for (int32_t y = r.Y0; y <= r.Y1; ++y)
      for (int32_t x = r.X0; x <= r.X1; ++x) {
        object_array<world_object> &cell = Cell(x, y, z);
        world_object **at = std::find(cell.begin(), cell.end(), &obj);
        if (at != cell.end()) cell.Erase(at);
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
    const grid_cell hi{CellIndex(Raw(px) + Raw(obj.SizeX) - KPixel, Box.x0, GRID_CellShiftXY),
                       CellIndex(Raw(py) + Raw(obj.SizeY) - KPixel, Box.y0, GRID_CellShiftXY),
                       CellIndex(Raw(pz) + Raw(obj.SizeZ) - KPixel, Box.z0, GRID_CellShiftZ)};
    return std::pair{lo, hi};
  };
  if (corners(obj.X, obj.Y, obj.Z) == corners(x, y, z)) {
    obj.X = x;
    obj.Y = y;
    obj.Z = z;
    return;
  }
  Remove(obj);
  obj.X = x;
  obj.Y = y;
  obj.Z = z;
  Insert(obj);
}

void spatial_grid::Query(box3d &box, object_array<world_object> &result, uint32_t mask, uint32_t value) {
  result.Clear();
  box = ClampToGrid(box);
  const cell_range r = BoxCells(box);
  if (r.Empty()) return;
  const int64_t bx0 = Raw(box.x0), by0 = Raw(box.y0), bz0 = Raw(box.z0);
  const int64_t bx1 = Raw(box.x1), by1 = Raw(box.y1), bz1 = Raw(box.z1);
  for (int32_t z = r.Z0; z <= r.Z1; ++z)
    for (int32_t y = r.Y0; y <= r.Y1; ++y)
      for (int32_t x = r.X0; x <= r.X1; ++x)
        for (world_object *o : Cell(x, y, z)) {
          if (o->Flags & OF_Queried) continue;
          if ((o->Type->Flags & mask) != value) continue;
          const int64_t ox = Raw(o->X), oy = Raw(o->Y), oz = Raw(o->Z);
          if (!(ox < bx1 && bx0 < ox + Raw(o->SizeX) && oy < by1 && by0 < oy + Raw(o->SizeY) && oz < bz1 &&
                bz0 < oz + Raw(o->SizeZ)))
            continue;
          o->Flags |= OF_Queried;
          result.PushBack(o);
        }
  for (world_object *o : result)
    o->Flags &= ~OF_Queried;
}

box3d spatial_grid::ViewBox(fixed cameraX, fixed cameraY, int viewWidth, int viewHeight, fixed z0, fixed z1) {
  const fixed e = ViewExtent(viewWidth, viewHeight);
  return box3d(cameraX - e, cameraY - e, z0, cameraX + e, cameraY + e, z1);
}

// Layer 0 lists each object at the place of the last cell of the scan that
// holds it (a re-found object moves to the end): scanning backwards and
// keeping each object where it is first met, then turning the list round,
// gives that order in one pass.
//
// Layer 1 places each object not listed yet at the first entry after the
// lower layer's that it stands before (DrawnBefore), else at the end. An
// entry of greater height always qualifies and one of smaller height never
// does, so that part of the list stays sorted by height: the search starts
// at the first entry of the object's height and ends at the first one
// above it.
void spatial_grid::BuildVisibleList(box3d view, object_array<world_object> &visible) {
  visible.Clear();
  const cell_range r = BoxCells(ClampToGrid(view));
  if (r.X1 < r.X0 || r.Y1 < r.Y0) return;
  if (CountZ > 0) {
    for (int32_t y = r.Y1; y >= r.Y0; --y)
      for (int32_t x = r.X1; x >= r.X0; --x) {
        const object_array<world_object> &cell = Cell(x, y, 0);
        for (std::size_t i = cell.Size(); i-- > 0;) {
          world_object *o = cell[i];
          if (o->Flags & OF_Queried) continue;
          o->Flags |= OF_Queried;
          visible.PushBack(o);
        }
      }
    std::reverse(visible.begin(), visible.end());
  }
  if (CountZ < 2) return;
  const std::size_t lower = visible.Size();
  for (int32_t y = r.Y0; y <= r.Y1; ++y)
    for (int32_t x = r.X0; x <= r.X1; ++x)
      for (world_object *o : Cell(x, y, 1)) {
        if (o->Flags & OF_Queried) continue;
        world_object **first = visible.begin() + lower;
        world_object **p =
            std::partition_point(first, visible.end(), [&](world_object *e) { return e->Z < o->Z; });
        while (p != visible.end() && (*p)->Z == o->Z && !DrawnBefore(*o, **p))
          ++p;
        o->Flags |= OF_Queried;
        visible.Insert(p, o);
      }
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

const object_array<world_object> &spatial_grid::CellObjects(int32_t cx, int32_t cy, int32_t cz) const {
  if (cx < 0 || cy < 0 || cz < 0 || cx >= CountX || cy >= CountY || cz >= CountZ) return KNoObjects;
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
    countX = (Raw(box.x1) - Raw(box.x0)) / KPixel / 128;
    countY = (Raw(box.y1) - Raw(box.y0)) / KPixel / 128;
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
    std::unique_ptr<object_array<world_object>[]> fresh;
    if (cells) {
      fresh.reset(new (std::nothrow) object_array<world_object>[cells]);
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
