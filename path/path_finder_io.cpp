// The path finder's state record: the grid, the whole mover table with the
// paths, the request ring and the search stamp. Reading builds the new state
// apart and takes it only when every count, index, link, step and cell has
// been checked, so a refused record leaves the finder as it was.
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/little_endian.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "path/path_finder.h"

namespace {

constexpr int PATH_CellRecord = 52;  // 13 ints
constexpr int PATH_MoverRecord = 38; // without its steps
constexpr int PATH_StepRecord = 9;
constexpr int PATH_SlotRecord = 13;
constexpr int PATH_CostRecord = 27; // version 3 cells: the cost at byte 4
constexpr int PATH_WideVersion = 5; // the whole state with the wide search
constexpr std::int64_t PATH_MaxCells = 1 << 24;
constexpr std::int64_t PATH_MaxMovers = 1 << 20;
constexpr std::int64_t PATH_MaxSlots = 1 << 20;

// Collects the record in blocks so that a disk file sees few writes.
class record_writer {
public:
  explicit record_writer(file_stream *s) : Stream(s) {}
  void I32(std::int32_t v) {
    Room(4);
    PutI32(Buffer + Used, v);
    Used += 4;
  }
  void U8(std::uint8_t v) {
    Room(1);
    Buffer[Used++] = v;
  }
  bool Finish() {
    Flush();
    return Ok;
  }

private:
  void Room(unsigned n) {
    if (Used + n > sizeof(Buffer)) Flush();
  }
  void Flush() {
    if (Used && Ok) Ok = FileWrite(Stream, Buffer, Used);
    Used = 0;
  }
  file_stream *Stream;
  unsigned char Buffer[1 << 16];
  unsigned Used = 0;
  bool Ok = true;
};

// A heap block for one piece of the record.
struct block {
  std::unique_ptr<unsigned char[]> Data;
  explicit block(std::int64_t n)
      : Data(new (std::nothrow) unsigned char[static_cast<std::size_t>(n > 0 ? n : 1)]) {}
};

bool ReadInts(file_stream *s, std::int32_t *out, int n) {
  unsigned char b[64];
  if (n > 16 || !FileRead(s, b, static_cast<unsigned>(4 * n))) return false;
  for (int i = 0; i < n; ++i)
    out[i] = GetI32(b + 4 * i);
  return true;
}

int Refuse(const char *why) {
  LogPrint(LOG_Error, "path_finder::Load : %s", why);
  return RES_Fail;
}

int Unsupported(const char *what, int version) {
  LogPrint(LOG_Error, "path_finder::Load : unsupported %s version %d", what, version);
  return RES_Version;
}

bool Covers(const path_mover &m, int x, int y) {
  return x >= m.X && y >= m.Y && static_cast<std::int64_t>(x) < static_cast<std::int64_t>(m.X) + m.Width &&
         static_cast<std::int64_t>(y) < static_cast<std::int64_t>(m.Y) + m.Height;
}

// What a record read brings before it is taken over; released with it when
// the record is refused.
struct path_finder_loader {
  int Width = 0, Height = 0;
  std::unique_ptr<path_cell[]> Cells;
  int MoverCount = 0;
  std::unique_ptr<path_mover[]> Movers;
  int RingSize = 0, PerTick = 0, Head = 0, Tail = 0;
  std::unique_ptr<path_request[]> Ring;
  std::unique_ptr<path_node[]> Nodes; // the search data and open list of the grid
  std::unique_ptr<path_heap> Open;
  path_wide_state Wide;

  path_cell *Cell(int x, int y) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
    return Cells.get() + static_cast<long>(y) * Width + x;
  }

  // Width, Height and room for the cells, each record being recordSize bytes.
  int GridSize(file_stream *s, std::int32_t w, std::int32_t h, int recordSize) {
    const std::int64_t cells = static_cast<std::int64_t>(w) * h;
    if (w < 0 || h < 0 || cells > PATH_MaxCells ||
        cells * recordSize > static_cast<std::int64_t>(FileSize(s)))
      return Refuse("grid size out of range");
    // A grid without cells is 0 x 0, however many rows or columns it names:
    // reading it and walking it then take no time.
    Width = cells > 0 ? w : 0;
    Height = cells > 0 ? h : 0;
    Cells.reset(new (std::nothrow) path_cell[static_cast<std::size_t>(cells)]);
    if (!Cells) return Refuse("no memory for the grid");
    return RES_Ok;
  }

  // The search data for the grid and an open list of 128 cells.
  int AllocateSearch() {
    Nodes.reset(new (std::nothrow)
                    path_node[static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height)]);
    Open.reset(new (std::nothrow) path_heap(128));
    if (!Nodes || !Open || Open->Error) return Refuse("no memory for the search");
    return RES_Ok;
  }

  // The grid's cell records row by row, recordSize bytes each, handed to
  // take(record, cell, x, y), which answers RES_Ok or a refusal.
  template <typename Take> int ReadCellRecords(file_stream *s, int recordSize, Take take) {
    block row(static_cast<std::int64_t>(Width) * recordSize);
    if (!row.Data) return Refuse("no memory for a grid row");
    for (int y = 0; y < Height; ++y) {
      if (!FileRead(s, row.Data.get(), static_cast<unsigned>(Width * recordSize)))
        return Refuse("short grid");
      for (int x = 0; x < Width; ++x) {
        const int res = take(row.Data.get() + x * recordSize, Cells[static_cast<long>(y) * Width + x], x, y);
        if (res != RES_Ok) return res;
      }
    }
    return RES_Ok;
  }

  // 52-byte cells: own coordinates, cost, occupant and traffic are checked.
  // With nodes, the search fields of the last search are taken as well (a
  // state read back then writes the same record); a parent off the grid
  // becomes none. Searches never trust them: each begins with a new stamp.
  int ReadCells(file_stream *s, path_node *nodes) {
    const int width = Width, height = Height;
    return ReadCellRecords(
        s, PATH_CellRecord, [=](const unsigned char *r, path_cell &c, int x, int y) -> int {
          if (GetI32(r) != x || GetI32(r + 4) != y) return Refuse("cell coordinates do not match its place");
          c.Cost = GetI32(r + 8);
          c.Occupant = GetI32(r + 12);
          c.Traffic = GetI32(r + 16);
          if (c.Cost < 0) return Refuse("negative cell cost");
          if (c.Occupant < -1 || c.Traffic < 0) return Refuse("bad cell occupant or traffic");
          if (!nodes) return RES_Ok;
          path_node &n = nodes[static_cast<long>(y) * width + x];
          const std::int32_t px = GetI32(r + 36), py = GetI32(r + 40);
          n.Depth = GetI32(r + 20);
          n.G = GetI32(r + 24);
          n.H = GetI32(r + 28);
          n.F = GetI32(r + 32);
          n.Parent = px >= 0 && py >= 0 && px < width && py < height ? py * width + px : -1;
          n.Stamp = static_cast<unsigned>(GetI32(r + 44));
          n.HeapIndex = GetI32(r + 48);
          return RES_Ok;
        });
  }

  // Search stamps beyond the saved counter are forgotten, so that no
  // later search can take a cell for one it reached itself.
  void ForgetLaterStamps(unsigned stamp) {
    const long cells = static_cast<long>(Width) * Height;
    for (long i = 0; i < cells; ++i)
      if (Nodes[i].Stamp > stamp) Nodes[i].Stamp = 0;
  }

  // 27-byte cells of version 3: only the cost (at byte 4) is taken.
  int ReadCosts(file_stream *s) {
    return ReadCellRecords(s, PATH_CostRecord, [](const unsigned char *r, path_cell &c, int, int) -> int {
      c.Cost = GetI32(r + 4);
      if (c.Cost < 0) return Refuse("negative cell cost");
      return RES_Ok;
    });
  }

  int ReadMovers(file_stream *s) {
    std::int32_t head[2];
    if (!ReadInts(s, head, 2)) return Refuse("short mover table");
    if (head[0] != 1) return Unsupported("mover table", head[0]);
    const std::int32_t count = head[1];
    if (count < 0 || count > PATH_MaxMovers ||
        static_cast<std::int64_t>(count) * PATH_MoverRecord > static_cast<std::int64_t>(FileSize(s)))
      return Refuse("mover count out of range");
    MoverCount = count;
    Movers.reset(new (std::nothrow) path_mover[static_cast<std::size_t>(count)]);
    block links(static_cast<std::int64_t>(count) * 8);
    if (!Movers || !links.Data) return Refuse("no memory for the mover table");
    const std::int64_t maxSteps = static_cast<std::int64_t>(Width) * Height + 1;
    unsigned char r[PATH_MoverRecord];
    for (int i = 0; i < count; ++i) {
      if (!FileRead(s, r, PATH_MoverRecord)) return Refuse("short mover record");
      path_mover &m = Movers[i];
      m.Flags = GetI32(r);
      m.X = GetI32(r + 4);
      m.Y = GetI32(r + 8);
      m.Width = static_cast<std::int8_t>(r[12]);
      m.Height = static_cast<std::int8_t>(r[13]);
      m.TargetX = GetI32(r + 14);
      m.TargetY = GetI32(r + 18);
      m.StepIndex = GetI32(r + 22);
      const std::int32_t steps = GetI32(r + 26);
      std::memcpy(links.Data.get() + 8 * i, r + 30, 8);
      if (steps < 0 || steps > maxSteps ||
          (static_cast<std::int64_t>(steps) + 1) * PATH_StepRecord > static_cast<std::int64_t>(FileSize(s)))
        return Refuse("step count out of range");
      if (steps == 0 ? m.StepIndex != 0 : (m.StepIndex < 0 || m.StepIndex >= steps))
        return Refuse("step index outside the path");
      if (!(m.Flags & MOVER_InUse) && steps != 0) return Refuse("a free mover holds a path");
      if (steps == 0) continue;
      block raw((static_cast<std::int64_t>(steps) + 1) * PATH_StepRecord);
      m.Path = path_finder::AllocPath(steps);
      if (!raw.Data || !m.Path) return Refuse("no memory for a path");
      m.StepCount = steps;
      if (!FileRead(s, raw.Data.get(), static_cast<unsigned>((steps + 1) * PATH_StepRecord)))
        return Refuse("short path");
      for (int k = 0; k < steps; ++k) { // the record after them is filler
        const unsigned char *p = raw.Data.get() + k * PATH_StepRecord;
        path_step &st = m.Path[k];
        st.Flags = p[0];
        st.X = GetI32(p + 1);
        st.Y = GetI32(p + 5);
        if (st.Flags & ~(STEP_Last | STEP_Reserved)) return Refuse("unknown path step flags");
        if (!Cell(st.X, st.Y)) return Refuse("path step outside the grid");
      }
    }
    return Link(links.Data.get());
  }

  // The in-use list from the stored indices: one chain from the mover
  // without Prev to the one without Next, through every mover in use and
  // nothing else.
  int Link(const unsigned char *links) {
    int inUse = 0, first = -1;
    for (int i = 0; i < MoverCount; ++i) {
      if (!(Movers[i].Flags & MOVER_InUse)) continue;
      ++inUse;
      const std::int32_t next = GetI32(links + 8 * i), prev = GetI32(links + 8 * i + 4);
      if (next >= MoverCount || prev >= MoverCount) return Refuse("mover link beyond the table");
      if (prev < 0) {
        if (first >= 0) return Refuse("two movers start the in-use list");
        first = i;
      }
    }
    if (inUse && first < 0) return Refuse("the in-use list has no start");
    int visited = 0, prev = -1;
    for (int cur = first; cur >= 0;) {
      path_mover &m = Movers[cur];
      if (!(m.Flags & MOVER_InUse)) return Refuse("the in-use list links a free mover");
      const std::int32_t storedPrev = GetI32(links + 8 * cur + 4);
      if ((storedPrev < 0 ? -1 : storedPrev) != prev) return Refuse("mover links disagree");
      if (++visited > inUse) return Refuse("the in-use list has a cycle");
      m.Prev = prev < 0 ? nullptr : Movers.get() + prev;
      if (m.Prev) m.Prev->Next = &m;
      prev = cur;
      const std::int32_t next = GetI32(links + 8 * cur);
      cur = next < 0 ? -1 : next;
    }
    if (visited != inUse) return Refuse("movers in use missing from the in-use list");
    return RES_Ok;
  }

  // Every mark names a mover on the grid whose footprint covers the cell,
  // every footprint cell of a mover on the grid is marked, and each cell's
  // traffic is what the reserved steps on it make.
  int CheckGrid(int trafficStep) {
    for (int i = 0; i < MoverCount; ++i) {
      path_mover &m = Movers[i];
      const path_cell *c = Cell(m.X, m.Y);
      m.Placed = (m.Flags & MOVER_InUse) && c && c->Occupant == i;
    }
    const std::int64_t cells = static_cast<std::int64_t>(Width) * Height;
    block traffic(cells * static_cast<std::int64_t>(sizeof(std::int64_t)));
    if (!traffic.Data) return Refuse("no memory to check traffic");
    std::int64_t *expected = reinterpret_cast<std::int64_t *>(traffic.Data.get());
    for (std::int64_t i = 0; i < cells; ++i)
      expected[i] = 0;
    for (int i = 0; i < MoverCount; ++i) {
      const path_mover &m = Movers[i];
      for (int k = 0; k < m.StepCount; ++k)
        if (m.Path[k].Flags & STEP_Reserved)
          expected[static_cast<long>(m.Path[k].Y) * Width + m.Path[k].X] += trafficStep;
      if (!m.Placed) continue;
      for (std::int64_t y = m.Y; y < static_cast<std::int64_t>(m.Y) + m.Height && y < Height; ++y)
        for (std::int64_t x = m.X; x < static_cast<std::int64_t>(m.X) + m.Width && x < Width; ++x)
          if (Cells[y * Width + x].Occupant == -1) return Refuse("a mover's footprint is not marked");
    }
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const path_cell &c = Cells[static_cast<long>(y) * Width + x];
        if (c.Traffic != expected[static_cast<long>(y) * Width + x])
          return Refuse("cell traffic does not match the reservations");
        if (c.Occupant == -1) continue;
        if (c.Occupant >= MoverCount) return Refuse("cell occupant is not a mover");
        const path_mover &o = Movers[c.Occupant];
        if (!o.Placed || !Covers(o, x, y)) return Refuse("cell occupant does not stand there");
      }
    return RES_Ok;
  }

  int ReadRing(file_stream *s) {
    std::int32_t head[5];
    if (!ReadInts(s, head, 1)) return Refuse("short request ring");
    if (head[0] != 1) return Unsupported("request ring", head[0]);
    if (!ReadInts(s, head + 1, 4)) return Refuse("short request ring");
    RingSize = head[1];
    PerTick = head[2];
    Head = head[3];
    Tail = head[4];
    if (RingSize < 0 || RingSize > PATH_MaxSlots || PerTick < 0 || PerTick > PATH_MaxSlots ||
        static_cast<std::int64_t>(RingSize) * PATH_SlotRecord > static_cast<std::int64_t>(FileSize(s)))
      return Refuse("ring size out of range");
    if (RingSize == 0 ? (Head != 0 || Tail != 0)
                      : (Head < 0 || Tail < 0 || Head >= RingSize || Tail >= RingSize))
      return Refuse("ring ends outside the ring");
    if (RingSize == 0) return RES_Ok;
    Ring.reset(new (std::nothrow) path_request[static_cast<std::size_t>(RingSize)]);
    block raw(static_cast<std::int64_t>(RingSize) * PATH_SlotRecord);
    if (!Ring || !raw.Data) return Refuse("no memory for the ring");
    if (!FileRead(s, raw.Data.get(), static_cast<unsigned>(RingSize * PATH_SlotRecord)))
      return Refuse("short request ring");
    for (int i = 0; i < RingSize; ++i) {
      const unsigned char *p = raw.Data.get() + i * PATH_SlotRecord;
      Ring[i] = {GetI32(p), GetI32(p + 4), GetI32(p + 8), p[12]};
    }
    // The queued requests: movers in use, one each, goals on the grid.
    block seen(MoverCount);
    if (!seen.Data) return Refuse("no memory to check the ring");
    std::memset(seen.Data.get(), 0, static_cast<std::size_t>(MoverCount > 0 ? MoverCount : 1));
    for (int slot = Head; slot != Tail; slot = slot + 1 == RingSize ? 0 : slot + 1) {
      const path_request &r = Ring[slot];
      if (r.Mover < 0 || r.Mover >= MoverCount || !(Movers[r.Mover].Flags & MOVER_InUse))
        return Refuse("request of a mover not in use");
      if (seen.Data[r.Mover]++) return Refuse("two requests of one mover");
      if (!Cell(r.X, r.Y)) return Refuse("request goal outside the grid");
      if (r.Type > SEARCH_Line) return Refuse("unknown request type");
    }
    return RES_Ok;
  }

  // One request of the wide search: a mover in use, a goal on the grid,
  // the footprint search.
  int ReadWideRequest(file_stream *s, path_request *r) {
    unsigned char b[PATH_SlotRecord];
    if (!FileRead(s, b, PATH_SlotRecord)) return Refuse("short wide search");
    *r = {GetI32(b), GetI32(b + 4), GetI32(b + 8), b[12]};
    if (r->Mover < 0 || r->Mover >= MoverCount || !(Movers[r->Mover].Flags & MOVER_InUse))
      return Refuse("wide request of a mover not in use");
    if (!Cell(r->X, r->Y)) return Refuse("wide request goal outside the grid");
    if (r->Type != SEARCH_Path) return Refuse("wide request of another search");
    return RES_Ok;
  }

  // The wide search: its queue, and the search under way with the cells it
  // reached; every request's mover has no other request.
  int ReadWide(file_stream *s) {
    std::int32_t head[2];
    if (!ReadInts(s, head, 1)) return Refuse("short wide search");
    if (head[0] != 1) return Unsupported("wide search", head[0]);
    if (!ReadInts(s, head + 1, 1)) return Refuse("short wide search");
    const std::int32_t queued = head[1];
    if (queued < 0 || queued > MoverCount) return Refuse("wide queue out of range");
    block seen(MoverCount);
    if (!seen.Data) return Refuse("no memory to check the wide search");
    std::memset(seen.Data.get(), 0, static_cast<std::size_t>(MoverCount > 0 ? MoverCount : 1));
    for (int slot = Head; slot != Tail; slot = slot + 1 == RingSize ? 0 : slot + 1)
      seen.Data[Ring[slot].Mover] = 1;
    Wide.Queue.resize(static_cast<std::size_t>(queued));
    for (path_request &r : Wide.Queue) {
      if (int res = ReadWideRequest(s, &r)) return res;
      if (seen.Data[r.Mover]++) return Refuse("two requests of one mover");
    }
    std::int32_t running;
    if (!ReadInts(s, &running, 1)) return Refuse("short wide search");
    if (running == 0) return RES_Ok;
    if (running != 1) return Refuse("bad wide search state");
    if (int res = ReadWideRequest(s, &Wide.Current)) return res;
    if (seen.Data[Wide.Current.Mover]++) return Refuse("two requests of one mover");
    const std::int64_t cells = static_cast<std::int64_t>(Width) * Height;
    std::int32_t v[5];
    if (!ReadInts(s, v, 5)) return Refuse("short wide search");
    const std::int32_t stamp = v[2], open = v[3], reached = v[4];
    if (v[0] < 0 || v[0] >= cells || v[1] < 0 || v[1] >= cells)
      return Refuse("wide search cell outside the grid");
    if (stamp == 0 || open < 0 || reached < 0 || open > reached || reached > cells ||
        static_cast<std::int64_t>(reached) * 28 > static_cast<std::int64_t>(FileSize(s)))
      return Refuse("wide search counts out of range");
    Wide.StartCell = v[0];
    Wide.Best = v[1];
    Wide.Stamp = static_cast<unsigned>(stamp);
    Wide.Nodes.reset(new (std::nothrow) path_node[static_cast<std::size_t>(cells)]);
    Wide.Open.reset(new (std::nothrow) path_heap(static_cast<int>(cells)));
    if (!Wide.Nodes || !Wide.Open || Wide.Open->Error) return Refuse("no memory for the wide search");
    Wide.Cells = cells;
    Wide.Open->Bind(Wide.Nodes.get());
    block filled(static_cast<std::int64_t>(open) + 1);
    if (!filled.Data) return Refuse("no memory for the wide search");
    std::memset(filled.Data.get(), 0, static_cast<std::size_t>(open) + 1);
    for (std::int32_t i = 0; i < reached; ++i) {
      std::int32_t n[7];
      if (!ReadInts(s, n, 7)) return Refuse("short wide search");
      if (n[0] < 0 || n[0] >= cells || n[5] < -1 || n[5] >= cells || n[4] < 0 || n[4] > cells || n[6] < 0 ||
          n[6] > open)
        return Refuse("wide search node out of range");
      path_node &node = Wide.Nodes[n[0]];
      if (node.Stamp == Wide.Stamp) return Refuse("wide search node twice");
      node = {Wide.Stamp, n[6], n[1], n[2], n[3], n[4], n[5]};
      if (n[6] > 0) {
        if (filled.Data[n[6]]++) return Refuse("open list item twice");
        Wide.Open->PutAt(n[6], n[0]);
      }
    }
    if (Wide.Nodes[Wide.StartCell].Stamp != Wide.Stamp || Wide.Nodes[Wide.Best].Stamp != Wide.Stamp)
      return Refuse("wide search start or best not reached");
    Wide.Open->Count = open;
    for (int i = 1; i <= open; ++i) {
      if (!filled.Data[i]) return Refuse("open list with a gap");
      if (i > 1 && Wide.Open->KeyAt(i / 2) > Wide.Open->KeyAt(i)) return Refuse("open list out of order");
    }
    Wide.Running = true;
    return RES_Ok;
  }
};

} // namespace

namespace {

void PutRequest(record_writer &w, const path_request &r) {
  w.I32(r.Mover);
  w.I32(r.X);
  w.I32(r.Y);
  w.U8(r.Type);
}

// The wide search: version, the queue, whether a search is under way and
// then its request, start and best cells, stamp, open-list size and the
// cells it reached (cell, G, F, H, depth, parent cell or -1, open-list
// index or 0).
void SaveWide(record_writer &w, const path_wide_state &wide) {
  w.I32(1);
  w.I32(static_cast<std::int32_t>(wide.Queue.size()));
  for (const path_request &r : wide.Queue)
    PutRequest(w, r);
  w.I32(wide.Running ? 1 : 0);
  if (!wide.Running) return;
  PutRequest(w, wide.Current);
  std::int32_t reached = 0;
  for (long i = 0; i < wide.Cells; ++i)
    reached += wide.Nodes[i].Stamp == wide.Stamp;
  for (std::int32_t v :
       {wide.StartCell, wide.Best, static_cast<std::int32_t>(wide.Stamp), wide.Open->Count, reached})
    w.I32(v);
  for (long i = 0; i < wide.Cells; ++i) {
    const path_node &n = wide.Nodes[i];
    if (n.Stamp != wide.Stamp) continue;
    for (std::int32_t v : {static_cast<std::int32_t>(i), n.G, n.F, n.H, n.Depth, n.Parent, n.HeapIndex})
      w.I32(v);
  }
}

} // namespace

int path_finder::Save(file_stream *stream) {
  if (!stream) return RES_Fail;
  record_writer w(stream);
  // Version 1 unless the wide search has work: then version 5, the same
  // record with the wide search's after it (4 was never written).
  const bool wide = !Wide.Queue.empty() || Wide.Running;
  w.I32(wide ? PATH_WideVersion : 1);
  w.I32(Reserved);
  w.I32(1);
  w.I32(Width);
  w.I32(Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const long i = static_cast<long>(y) * Width + x;
      const path_cell &c = Cells[i];
      // The search fields are a finished search's leftovers, which no
      // reader takes: written as zeros, so that the same state always gives
      // the same bytes (and a world loaded again the same state hash).
      const std::int32_t record[13] = {x, y, c.Cost, c.Occupant, c.Traffic, 0, 0, 0, 0, 0, 0, 0, 0};
      for (std::int32_t v : record)
        w.I32(v);
    }
  w.I32(1);
  w.I32(MoverCount);
  for (int i = 0; i < MoverCount; ++i) {
    const path_mover &m = Movers[i];
    const int steps = m.Path ? m.StepCount : 0;
    w.I32(m.Flags);
    w.I32(m.X);
    w.I32(m.Y);
    w.U8(static_cast<std::uint8_t>(m.Width));
    w.U8(static_cast<std::uint8_t>(m.Height));
    w.I32(m.TargetX);
    w.I32(m.TargetY);
    w.I32(steps ? m.StepIndex : 0);
    w.I32(steps);
    w.I32(m.Next ? MoverIndex(m.Next) : -1);
    w.I32(m.Prev ? MoverIndex(m.Prev) : -1);
    if (!steps) continue;
    for (int k = 0; k <= steps; ++k) {
      const path_step filler{};
      const path_step &st = k < steps ? m.Path[k] : filler;
      w.U8(st.Flags);
      w.I32(st.X);
      w.I32(st.Y);
    }
  }
  w.I32(1);
  w.I32(RingSize);
  w.I32(PerTick);
  w.I32(Head);
  w.I32(Tail);
  for (int i = 0; i < RingSize; ++i) {
    w.I32(Ring[i].Mover);
    w.I32(Ring[i].X);
    w.I32(Ring[i].Y);
    w.U8(Ring[i].Type);
  }
  w.I32(static_cast<std::int32_t>(Stamp));
  if (wide) SaveWide(w, Wide);
  if (!w.Finish()) {
    LogPrint(LOG_Error, "path_finder::Save : write failed");
    return RES_Fail;
  }
  return RES_Ok;
}

int path_finder::Load(file_stream *stream) {
  if (!stream) return RES_Fail;
  std::int32_t version = 0;
  if (!ReadInts(stream, &version, 1)) return Refuse("short state");
  if (version < 1 || (version > 3 && version != PATH_WideVersion)) return Unsupported("state", version);
  if (version == 1 || version == PATH_WideVersion) return LoadState(stream, version == PATH_WideVersion);
  return LoadGrid(stream, version);
}

// Version 1: the whole state, grid, movers with their paths and the request
// ring, taken only when all of it checked out.
int path_finder::LoadState(file_stream *stream, bool wide) {
  path_finder_loader in;
  std::int32_t v[4];
  if (!ReadInts(stream, v, 2)) return Refuse("short state");
  if (v[1] != 1) return Unsupported("grid", v[1]);
  if (!ReadInts(stream, v + 2, 2)) return Refuse("short grid");
  int res = in.GridSize(stream, v[2], v[3], PATH_CellRecord);
  if (res == RES_Ok) res = in.AllocateSearch();
  if (res == RES_Ok) res = in.ReadCells(stream, in.Nodes.get());
  if (res == RES_Ok) res = in.ReadMovers(stream);
  if (res == RES_Ok) res = in.ReadRing(stream);
  std::int32_t stamp = 0;
  if (res == RES_Ok && !ReadInts(stream, &stamp, 1)) res = Refuse("short state");
  if (res == RES_Ok && wide) res = in.ReadWide(stream);
  if (res == RES_Ok) res = in.CheckGrid(TrafficStep);
  if (res != RES_Ok) return res;
  in.ForgetLaterStamps(static_cast<unsigned>(stamp));
  Free();
  Reserved = v[0];
  Width = in.Width;
  Height = in.Height;
  Cells = std::move(in.Cells);
  MoverCount = in.MoverCount;
  Movers = std::move(in.Movers);
  FirstMover = LastMover = nullptr;
  for (int i = 0; i < MoverCount; ++i) {
    if (!(Movers[i].Flags & MOVER_InUse)) continue;
    if (!Movers[i].Prev) FirstMover = Movers.get() + i;
    if (!Movers[i].Next) LastMover = Movers.get() + i;
  }
  RingSize = in.RingSize;
  PerTick = in.PerTick;
  Head = in.Head;
  Tail = in.Tail;
  Ring = std::move(in.Ring);
  Stamp = static_cast<unsigned>(stamp);
  TakeSearch(std::move(in.Nodes), std::move(in.Open));
  Wide = std::move(in.Wide);
  return RES_Ok;
}

// Versions 2 and 3 bring the grid and tuning only; movers and requests
// keep their state, so their marks and reservations carry over to the new
// cells (a stored occupant names a mover of another table).
int path_finder::LoadGrid(file_stream *stream, int version) {
  path_finder_loader in;
  std::int32_t v[7];
  if (!ReadInts(stream, v, 7)) return Refuse("short grid");
  std::int32_t stamp = 0;
  if (version == 2) {
    if (!ReadInts(stream, &stamp, 1)) return Refuse("short grid");
  } else {
    unsigned char b[2];
    if (!FileRead(stream, b, 2)) return Refuse("short grid");
    stamp = GetU16(b);
  }
  for (int i = 3; i < 7; ++i)
    if (v[i] < 0) return Refuse("negative tuning value");
  int res = in.GridSize(stream, v[1], v[2], version == 2 ? PATH_CellRecord : PATH_CostRecord);
  if (res == RES_Ok) res = version == 2 ? in.ReadCells(stream, nullptr) : in.ReadCosts(stream);
  if (res == RES_Ok) res = in.AllocateSearch();
  if (res != RES_Ok) return res;
  for (int y = 0; y < in.Height; ++y)
    for (int x = 0; x < in.Width; ++x) {
      path_cell &c = in.Cells[static_cast<long>(y) * in.Width + x];
      const path_cell *old = GetCell(x, y);
      c.Occupant = old ? old->Occupant : -1;
      c.Traffic = 0;
    }
  Cells = std::move(in.Cells);
  TakeSearch(std::move(in.Nodes), std::move(in.Open));
  Width = in.Width;
  Height = in.Height;
  // A wide search under way starts again on the new grid; its queue stays
  // (the goals are checked when each search starts).
  if (Wide.Running) Wide.Queue.insert(Wide.Queue.begin(), Wide.Current);
  Wide.Running = false;
  Wide.Nodes.reset();
  Wide.Open.reset();
  Wide.Cells = 0;
  for (path_mover *m = FirstMover; m; m = m->Next) {
    if (m->Placed) MarkFootprint(m);
    for (int k = 0; k < m->StepCount; ++k) {
      path_step &st = m->Path[k];
      if (!(st.Flags & STEP_Reserved)) continue;
      if (path_cell *c = GetCell(st.X, st.Y))
        c->Traffic += TrafficStep;
      else
        st.Flags &= static_cast<std::uint8_t>(~STEP_Reserved);
    }
  }
  Reserved = v[0];
  BlockedCost = v[3];
  HeuristicFactor = v[4];
  StraightCost = v[5];
  DiagonalCost = v[6];
  Stamp = static_cast<unsigned>(stamp) & 0xFFFF;
  return RES_Ok;
}

void path_finder::TakeSearch(std::unique_ptr<path_node[]> nodes, std::unique_ptr<path_heap> open) {
  Nodes = std::move(nodes);
  OpenCapacity = 128;
  OpenList = std::move(open);
  OpenList->Bind(Nodes.get());
}
