#pragma once
// Grid maps generated from a fixed seed, for path finder and unit tests and
// benchmarks: an open field strewn with obstacles, rooms behind walls with
// doors, and a maze. The same size gives the same map on every run.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/testing/grid_map.h"

namespace testing_support {

inline grid_map BlankMap(int size, char fill) {
  grid_map m;
  m.Width = m.Height = size;
  m.Rows.assign(static_cast<size_t>(size), std::string(static_cast<size_t>(size), fill));
  return m;
}

inline void FillRect(grid_map &m, int x0, int y0, int w, int h, char c) {
  for (int y = std::max(0, y0); y < std::min(m.Height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(m.Width, x0 + w); ++x)
      m.Rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
}

// Blocks of trees and rocks and single stones over open ground.
inline grid_map OpenFieldMap(int size) {
  grid_map m = BlankMap(size, '.');
  std::mt19937 rng(11);
  const unsigned n = static_cast<unsigned>(size);
  for (int i = 0; i < 900; ++i)
    FillRect(m, static_cast<int>(rng() % n), static_cast<int>(rng() % n), 2 + static_cast<int>(rng() % 12),
             2 + static_cast<int>(rng() % 12), (i % 3) ? '@' : 'T');
  for (int i = 0; i < 2000; ++i)
    FillRect(m, static_cast<int>(rng() % n), static_cast<int>(rng() % n), 1, 1, 'O');
  return m;
}

// Rooms of 32 x 32 cells behind walls, each wall with a door 7 cells wide
// (one wall in five has none), a third of the rooms with furniture.
inline grid_map RoomsMap(int size) {
  grid_map m = BlankMap(size, '.');
  std::mt19937 rng(12);
  for (int k = 0; k < size; k += 32) {
    FillRect(m, k, 0, 1, size, 'W');
    FillRect(m, 0, k, size, 1, 'W');
  }
  for (int ry = 0; ry < size; ry += 32)
    for (int rx = 0; rx < size; rx += 32) {
      if (rng() % 5) FillRect(m, rx, ry + 4 + static_cast<int>(rng() % 20), 1, 7, '.');
      if (rng() % 5) FillRect(m, rx + 4 + static_cast<int>(rng() % 20), ry, 7, 1, '.');
      if (rng() % 3 == 0) FillRect(m, rx + 8, ry + 8, 6, 6, '@'); // furniture
    }
  return m;
}

// A depth-first maze: corridors 2 cells wide between walls 1 cell thick.
inline grid_map MazeMap(int size) {
  grid_map m = BlankMap(size, '@');
  const int n = size / 3;
  std::vector<char> seen(static_cast<size_t>(n * n), 0);
  std::vector<int> stack{0};
  seen[0] = 1;
  std::mt19937 rng(13);
  auto open = [&](int c) { FillRect(m, (c % n) * 3 + 1, (c / n) * 3 + 1, 2, 2, '.'); };
  open(0);
  while (!stack.empty()) {
    int c = stack.back();
    int cx = c % n, cy = c / n;
    int options[4], count = 0;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      int nx = cx + dx[k], ny = cy + dy[k];
      if (nx >= 0 && ny >= 0 && nx < n && ny < n && !seen[static_cast<size_t>(ny * n + nx)])
        options[count++] = k;
    }
    if (!count) {
      stack.pop_back();
      continue;
    }
    int k = options[rng() % static_cast<unsigned>(count)];
    int nc = (cy + dy[k]) * n + cx + dx[k];
    seen[static_cast<size_t>(nc)] = 1;
    open(nc);
    // The wall between the two: 2 cells of it.
    FillRect(m, cx * 3 + 1 + dx[k] * 2 + (dx[k] < 0 ? 1 : 0), cy * 3 + 1 + dy[k] * 2 + (dy[k] < 0 ? 1 : 0),
             dx[k] ? 1 : 2, dy[k] ? 1 : 2, '.');
    stack.push_back(nc);
  }
  return m;
}

} // namespace testing_support
