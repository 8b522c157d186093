#pragma once
// One height byte per 16 x 16 px cell of the map, counted from the world's
// lower corner: the tallest object standing in the cell in units of 64 px
// (0 is open ground). Line of sight walks it.
//
// Invariant: Cells holds Width x Height bytes, row after row; a grid without
// cells has both sizes 0.
#include <cstdint>
#include <memory>

struct file_stream;

class height_grid {
public:
  // Largest width or height a stored grid may have, in cells.
  static constexpr int HEIGHT_MaxSize = 1 << 16;

  height_grid() = default;
  height_grid(const height_grid &) = delete;
  height_grid &operator=(const height_grid &) = delete;
  height_grid(height_grid &&) noexcept = default;
  height_grid &operator=(height_grid &&) noexcept = default;

  // New cells of width x height, every one 0 (the old ones are freed).
  // False, and no cells, when a size is not positive or memory runs out.
  bool Init(int width, int height);
  void Free();
  void Fill(uint8_t height);

  int Width() const { return W; }
  int Height() const { return H; }
  uint8_t *Cells() { return Bytes.get(); }
  const uint8_t *Cells() const { return Bytes.get(); }
  // The height of a cell; a cell outside the grid is open ground.
  uint8_t At(int cx, int cy) const {
    if (cx < 0 || cy < 0 || cx >= W || cy >= H) return 0;
    return Bytes[static_cast<size_t>(cy) * static_cast<size_t>(W) + static_cast<size_t>(cx)];
  }
  void Set(int cx, int cy, uint8_t height) {
    if (cx < 0 || cy < 0 || cx >= W || cy >= H) return;
    Bytes[static_cast<size_t>(cy) * static_cast<size_t>(W) + static_cast<size_t>(cx)] = height;
  }

  // Walks the cells of the line from (x0, y0) to (x1, y1) by Bresenham's
  // method, start and end included. At the first cell higher than h the
  // walk stops with that cell in (outX, outY) and answers false; a clear
  // line answers true with the end cell. Heights equal to h do not block.
  bool TraceLine(int x0, int y0, int x1, int y1, int *outX, int *outY, int h) const;

  // The record: version 1, Width, Height, the cells. Read answers RES_Ok,
  // RES_Version for another version, RES_Fail for a short read or a bad size;
  // the grid is unchanged unless it answers RES_Ok.
  int Write(file_stream *f) const;
  int Read(file_stream *f);

private:
  int W = 0, H = 0;
  std::unique_ptr<uint8_t[]> Bytes;
};
