/*
 * Stores height bytes for map cells, walks straight lines across them for line of sight, and saves
 * and loads them. Init supplies zeroed storage and sets both sizes with it, which Fill, TraceLine
 * and Write rely on. Read fills a separate grid through Init and moves it in only after the whole
 * record has been read.
 */
#include "world/height_grid.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

constexpr uint32_t HEIGHT_Version = 1;

int Refuse(const char *why) {
  LogPrint(LOG_Error, "height_grid::Read : %s", why);
  return RES_Fail;
}

} // namespace

bool height_grid::Init(int width, int height) {
  Free();
  if (width <= 0 || height <= 0 || width > HEIGHT_MaxSize || height > HEIGHT_MaxSize) return false;
  uint8_t *cells = new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)]();
  if (!cells) return false;
  Bytes.reset(cells);
  W = width;
  H = height;
  return true;
}

void height_grid::Free() {
  Bytes.reset();
  W = H = 0;
}

void height_grid::Fill(uint8_t height) {
  if (Bytes) std::memset(Bytes.get(), height, static_cast<size_t>(W) * static_cast<size_t>(H));
}

bool height_grid::TraceLine(int x0, int y0, int x1, int y1, int *outX, int *outY, int h) const {
  int x = x0, y = y0;
  auto blocked = [&] {
    if (At(x, y) <= h) return false;
    *outX = x;
    *outY = y;
    return true;
  };
  // The start cell is tested before any step, so a line of length 0 still checks its one cell.
  if (blocked()) return false;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  // The longer axis advances every step, the shorter one by the error term.
  const bool alongX = dx >= dy;
  const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
  // From (0, 0) to (5, 2) error starts at -1 and then runs 3, -3, 1, -5, -1, so y goes 0, 1, 1, 2,
  // 2.
  int error = 2 * minor - major;
  for (int step = 0; step < major; ++step) {
    // An error of 0 makes no minor step, so a line walked backwards can cross other cells: (0, 0)
    // to (2, 1) passes (1, 0), the reverse passes (1, 1).
    const bool minorStep = error > 0;
    error += minorStep ? 2 * (minor - major) : 2 * minor;
    if (alongX) {
      x += sx;
      if (minorStep) y += sy;
    } else {
      y += sy;
      if (minorStep) x += sx;
    }
    if (blocked()) return false;
  }
  *outX = x1;
  *outY = y1;
  return true;
}

int height_grid::Write(file_stream *f) const {
  if (!WriteU32(f, HEIGHT_Version) || !WriteU32(f, static_cast<uint32_t>(W)) ||
      !WriteU32(f, static_cast<uint32_t>(H)))
    return RES_Fail;
  const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
  if (n && !FileWrite(f, Bytes.get(), static_cast<unsigned>(n))) return RES_Fail;
  return RES_Ok;
}

int height_grid::Read(file_stream *f) {
  uint32_t version, width, height;
  if (!ReadU32(f, version)) return Refuse("short record");
  if (version != HEIGHT_Version) {
    LogPrint(LOG_Error, "height_grid::Read : unsupported version %u", version);
    return RES_Version;
  }
  if (!ReadU32(f, width) || !ReadU32(f, height)) return Refuse("short record");
  height_grid read;
  // A 0 x 0 record is valid and leaves this grid without cells; a single zero size is refused.
  if (width != 0 || height != 0) {
    // The product is taken in 64 bits, so large sizes cannot wrap to a small one, and is checked
    // before Init allocates.
    if (width == 0 || height == 0 || width > HEIGHT_MaxSize || height > HEIGHT_MaxSize ||
        static_cast<uint64_t>(width) * height > FileSize(f))
      return Refuse("grid size out of range");
    if (!read.Init(static_cast<int>(width), static_cast<int>(height)))
      return Refuse("no memory for the cells");
    if (!FileRead(f, read.Bytes.get(), width * height)) return Refuse("short cells");
  }
  *this = std::move(read);
  return RES_Ok;
}
