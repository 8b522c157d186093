/*
 * Keeps a grid of fog cells, one byte each, with a border on all four sides. Reveal sets bits in a
 * disc around a world position, and Decay lowers the counter in each cell until just the lasting
 * bits remain. The sizes and the cell memory change together in Allocate and Free, so an empty map
 * has no cells and four zero sizes, which the other methods rely on. Write stores the grid with
 * its border, and Read builds a complete new map before it replaces this one.
 */
#include "world/sides/fog_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

constexpr uint32_t FOG_Version = 1;
constexpr uint32_t FOG_HalfSizeVersion = 3;
// Side, block, width, height, stride and rows.
constexpr unsigned FOG_HeaderSize = 4 + fog_map::FOG_BlockSize + 16;

// Logs the reason and gives RES_Fail, so that Read can refuse a record in one return.
int Refuse(const char *why) {
  LogPrint(LOG_Error, "fog_map::Read : %s", why);
  return RES_Fail;
}

} // namespace

fog_map::fog_map(int width, int height) {
  Allocate(width, height);
}

// The old cells go first, so a failure leaves an empty map. The new cells start at 0, and the
// sizes are set only once the memory is there.
bool fog_map::Allocate(int width, int height) {
  Free();
  if (width <= 0 || height <= 0 || width > FOG_MaxSize || height > FOG_MaxSize) return false;
  const int stride = width + 2 * FOG_Border, rows = height + 2 * FOG_Border;
  uint8_t *cells = new (std::nothrow) uint8_t[static_cast<size_t>(stride) * static_cast<size_t>(rows)]();
  if (!cells) return false;
  Bytes.reset(cells);
  W = width;
  H = height;
  StrideBytes = stride;
  RowCount = rows;
  return true;
}

void fog_map::Free() {
  Bytes.reset();
  W = H = StrideBytes = RowCount = 0;
}

void fog_map::CopyFrom(const fog_map &o) {
  SideId = o.SideId;
  std::memcpy(Block, o.Block, sizeof Block);
  // The side and block are kept even when the source is empty or memory runs out; only the cells
  // are lost then.
  if (!o.Bytes || !Allocate(o.W, o.H)) {
    Free();
    return;
  }
  std::memcpy(Bytes.get(), o.Bytes.get(), static_cast<size_t>(StrideBytes) * static_cast<size_t>(RowCount));
}

void fog_map::Reveal(int x, int y, int r) {
  if (!Bytes) return;
  // World position 0 lies in the middle cell and a cell is 16 units wide. With W = 100, x = 40
  // gives column 52 and x = -40 column 48; the division rounds towards 0, so -15 to 15 all give
  // column 50.
  const int cx = (W >> 1) + x / 16, cy = (H >> 1) + y / 16;
  // The centre must lie inside the map proper, but the disc may spill into the border, where it is
  // cut at the edges of the grid.
  if (cx < 0 || cy < 0 || cx >= W || cy >= H) return;
  // The disc reaches five cells beyond the radius; a disc of no extent
  // (a radius of -5 or less) reveals nothing.
  const int64_t radius = static_cast<int64_t>(r) + 5;
  if (radius <= 0) return;
  const int64_t centreX = cx + FOG_Border, centreY = cy + FOG_Border;
  const float radiusF = static_cast<float>(radius);
  const int64_t firstColumn = std::max<int64_t>(centreX - radius, 0);
  const int64_t lastColumn = std::min<int64_t>(centreX + radius, StrideBytes - 1);
  for (int64_t i = firstColumn; i <= lastColumn; ++i) {
    // The half height of the disc at this column. A radius too large for a
    // float to hold exactly could put the quotient past 1.
    const float q = std::clamp(static_cast<float>(i - centreX) / radiusF, -1.0f, 1.0f);
    // The sine of the arc cosine is the height of a unit circle at q. With radius 5 the columns 0,
    // 3 and 5 away from the centre get 5, 3 and 0; the middle one is just under 4 before the
    // fraction is cut, as 0.6 is rounded up in a float.
    const int64_t h =
        static_cast<int64_t>(static_cast<double>(radiusF) * std::sin(std::acos(static_cast<double>(q))));
    // The two outermost columns on each side, and below the two outermost rows of each column,
    // form the rim that gets FOG_Explored alone. For radius 5 the inner columns are -3 to 3.
    const bool innerColumn = i > centreX - radius + 1 && i < centreX + radius - 1;
    const int64_t firstRow = std::max<int64_t>(centreY - h, 0);
    const int64_t lastRow = std::min<int64_t>(centreY + h, RowCount - 1);
    uint8_t *cell = Bytes.get() + i;
    for (int64_t row = firstRow; row <= lastRow; ++row) {
      const bool inner = innerColumn && row > centreY - h + 1 && row < centreY + h - 1;
      // Bits are only added, so the rim of one disc does not dim cells that another one made
      // visible.
      cell[row * StrideBytes] |= inner ? FOG_Visible : FOG_Explored;
    }
  }
}

namespace {

// A permanent cell stays as it is. Otherwise the explored bit stays and the counter drops by the
// step, stopping at 0: 20, 5, 0.
uint8_t DecayByte(uint8_t b) {
  const uint8_t counter = b & FOG_Counter;
  const uint8_t next =
      counter >= fog_map::FOG_DecayStep ? static_cast<uint8_t>(counter - fog_map::FOG_DecayStep) : 0;
  return (b & FOG_Permanent) ? b : static_cast<uint8_t>((b & FOG_Explored) | next);
}

// DecayByte on the eight bytes of a word at once. Adding 64 - 15 to a
// counter sets its bit 6 exactly when the counter is at least 15, and then
// leaves the decayed counter in the low six bits.
uint64_t DecayWord(uint64_t w) {
  // Multiplying a byte value by this repeats it in all eight bytes.
  constexpr uint64_t ones = 0x0101010101010101ull;
  // A counter of 20 becomes 69, with bit 6 set and 5 in the low bits; 10 becomes 59, with bit 6
  // clear. The sum is at most 112, so nothing carries into the next byte.
  const uint64_t shifted = (w & ones * FOG_Counter) + ones * (64 - fog_map::FOG_DecayStep);
  const uint64_t fading = (shifted >> 6) & ones;
  // Each byte of fading is 0 or 1, so the product is a mask of 0 or 255 that clears the counters
  // below the step.
  const uint64_t counters = shifted & ones * FOG_Counter & (fading * 0xFF);
  const uint64_t decayed = (w & ones * FOG_Explored) | counters;
  // Spreads bit 7 over its byte, so that the last line picks the old byte for permanent cells and
  // the decayed one for the others.
  const uint64_t permanent = ((w >> 7) & ones) * 0xFF;
  return (w & permanent) | (decayed & ~permanent);
}

} // namespace

// Covers the border too. Whole words go first and up to seven remaining bytes singly, so DecayWord
// and DecayByte must give the same result. The bytes of a word do not affect each other, so byte
// order plays no part.
void fog_map::Decay() {
  uint8_t *cells = Bytes.get();
  const size_t n = static_cast<size_t>(StrideBytes) * static_cast<size_t>(RowCount);
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t w;
    std::memcpy(&w, cells + k, 8);
    w = DecayWord(w);
    std::memcpy(cells + k, &w, 8);
  }
  for (; k < n; ++k)
    cells[k] = DecayByte(cells[k]);
}

int fog_map::Write(file_stream *f) const {
  uint8_t head[4 + FOG_HeaderSize];
  PutU32(head, FOG_Version);
  PutU32(head + 4, static_cast<uint32_t>(SideId));
  std::memcpy(head + 8, Block, FOG_BlockSize);
  PutU32(head + 8 + FOG_BlockSize, static_cast<uint32_t>(W));
  PutU32(head + 12 + FOG_BlockSize, static_cast<uint32_t>(H));
  PutU32(head + 16 + FOG_BlockSize, static_cast<uint32_t>(StrideBytes));
  PutU32(head + 20 + FOG_BlockSize, static_cast<uint32_t>(RowCount));
  if (!FileWrite(f, head, sizeof head)) return RES_Fail;
  const size_t n = static_cast<size_t>(StrideBytes) * static_cast<size_t>(RowCount);
  // An empty map is written as its header alone.
  if (n && !FileWrite(f, Bytes.get(), static_cast<unsigned>(n))) return RES_Fail;
  return RES_Ok;
}

int fog_map::Read(file_stream *f) {
  uint32_t version;
  if (!ReadU32(f, version)) return Refuse("short record");
  if (version != FOG_Version && version != FOG_HalfSizeVersion) {
    LogPrint(LOG_Error, "fog_map::Read : unsupported version %u", version);
    return RES_Version;
  }
  // The version is already read, so each offset here is 4 less than in Write.
  uint8_t head[FOG_HeaderSize];
  if (!FileRead(f, head, sizeof head)) return Refuse("short record");
  const int32_t width = static_cast<int32_t>(GetU32(head + 4 + FOG_BlockSize));
  const int32_t height = static_cast<int32_t>(GetU32(head + 8 + FOG_BlockSize));
  const int32_t stride = static_cast<int32_t>(GetU32(head + 12 + FOG_BlockSize));
  const int32_t rows = static_cast<int32_t>(GetU32(head + 16 + FOG_BlockSize));
  const bool empty = width == 0 && height == 0 && stride == 0 && rows == 0;
  if (!empty) {
    if (width <= 0 || height <= 0 || width > FOG_MaxSize || height > FOG_MaxSize)
      return Refuse("map size out of range");
    // This match makes the byte count below equal to what Allocate reserves, so reading the cells
    // cannot run past them.
    if (stride != width + 2 * FOG_Border || rows != height + 2 * FOG_Border)
      return Refuse("stride or rows do not match the map size");
  }
  const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(rows);
  // Refuses an impossible size before memory is taken for it.
  if (bytes > FileSize(f)) return Refuse("cells beyond the end of the stream");
  fog_map read;
  read.SideId = static_cast<int32_t>(GetU32(head));
  std::memcpy(read.Block, head + 4, FOG_BlockSize);
  if (!empty) {
    if (!read.Allocate(width, height)) return Refuse("no memory for the cells");
    if (!FileRead(f, read.Bytes.get(), static_cast<unsigned>(bytes))) return Refuse("short cells");
  }
  // A half-size map: the stored fog is dropped for a cleared map of twice
  // the size.
  if (version == FOG_HalfSizeVersion && !empty) {
    // Tested here because a false from Allocate would be logged as a lack of memory. The stored
    // cells were read first, which leaves the stream behind the record.
    if (2 * width > FOG_MaxSize || 2 * height > FOG_MaxSize) return Refuse("map size out of range");
    if (!read.Allocate(2 * width, 2 * height)) return Refuse("no memory for the cells");
  }
  *this = std::move(read);
  return RES_Ok;
}
