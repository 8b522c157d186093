#pragma once
// One side's fog of war: a byte per 16 x 16 px cell of the map, with a
// border of FOG_Border cells on every side so that revealing and decaying run
// over whole rows without edge tests.
//
// Fog byte: FOG_Permanent never fades; FOG_Explored once the side has seen
// the cell; the low six bits count down how long the side still sees it.
//
// Invariants: either every size is 0 and there are no cells, or Width and
// Height are positive, Stride = Width + 2 FOG_Border, Rows = Height + 2 FOG_Border
// and Cells holds Stride x Rows bytes. Readers take a stored map only when
// its sizes keep them.
#include <cstdint>
#include <memory>

struct file_stream;

enum : uint8_t {
  FOG_Permanent = 0x80,
  FOG_Explored = 0x40,
  FOG_Counter = 0x3F,
  // What the inner part of a revealed disc receives: explored, fully visible.
  FOG_Visible = FOG_Explored | FOG_Counter,
};

class fog_map {
public:
  static constexpr int FOG_Border = 7;
  // A decay takes this much off every counter.
  static constexpr int FOG_DecayStep = 15;
  // Largest width or height a map may have, in cells (a world of 2^20 px).
  static constexpr int FOG_MaxSize = 1 << 16;
  static constexpr int FOG_BlockSize = 64;

  fog_map() = default;
  // A map of width x height cells, all 0; all sizes 0 when either is not
  // positive or the cells cannot be had.
  fog_map(int width, int height);
  fog_map(const fog_map &o) { CopyFrom(o); }
  fog_map &operator=(const fog_map &o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }
  fog_map(fog_map &&) noexcept = default;
  fog_map &operator=(fog_map &&) noexcept = default;

  // Side, block, sizes and cells.
  void CopyFrom(const fog_map &o);
  void Free();

  int Width() const { return W; }
  int Height() const { return H; }
  int Stride() const { return StrideBytes; }
  int Rows() const { return RowCount; }
  // Stride x Rows bytes, border included; null without cells.
  uint8_t *Cells() { return Bytes.get(); }
  const uint8_t *Cells() const { return Bytes.get(); }

  // The byte of cell (cx, cy); null outside 0..Width-1, 0..Height-1.
  uint8_t *GetCell(int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= W || cy >= H) return nullptr;
    return Bytes.get() + static_cast<long>(cy + FOG_Border) * StrideBytes + cx + FOG_Border;
  }
  const uint8_t *GetCell(int cx, int cy) const { return const_cast<fog_map *>(this)->GetCell(cx, cy); }

  // Reveals a disc of r + 5 cells around the point (x, y), in whole world
  // pixels from the world's origin (the map is centred on it): the inner
  // part becomes explored and visible, the outer two cells all around only
  // explored. Nothing happens when the centre's cell lies outside the map
  // or the disc's radius is not positive.
  void Reveal(int x, int y, int r);
  // Takes FOG_DecayStep off every counter (down to 0) of every byte without
  // FOG_Permanent, the border included.
  void Decay();

  // The record: version, side, block, sizes, cells. Read answers RES_Ok,
  // RES_Version for a version other than 1 and 3, RES_Fail for a short read or
  // sizes that do not fit together; the map is unchanged unless it answers
  // RES_Ok.
  int Write(file_stream *f) const;
  int Read(file_stream *f);

  int SideId = 0;
  // Carried through copies and files unchanged.
  uint8_t Block[FOG_BlockSize] = {};

private:
  bool Allocate(int width, int height);

  int W = 0, H = 0;
  int StrideBytes = 0, RowCount = 0;
  std::unique_ptr<uint8_t[]> Bytes;
};
