#pragma once
// Grid maps for path finder tests and benchmarks, drawn as text. Two forms
// are read:
//  - plain rows of characters, one line per row (blank lines ignored);
//  - the Moving AI benchmark format: "type octile", "height H", "width W",
//    "map", then H rows of W characters.
// '.' and 'G' are open ground, '@', 'O', 'T', 'W' and '#' are blocked, '+'
// costs 200 to leave, lower-case letters are open ground that tests use as
// named places; anything else is blocked.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "path/path_finder.h"

namespace testing_support {

struct grid_map {
  int Width = 0;
  int Height = 0;
  std::vector<std::string> Rows;

  char At(int x, int y) const { return Rows[static_cast<size_t>(y)][static_cast<size_t>(x)]; }
  // The first cell holding c, row by row; false when there is none.
  bool Find(char c, int &x, int &y) const {
    for (int j = 0; j < Height; ++j)
      for (int i = 0; i < Width; ++i)
        if (At(i, j) == c) {
          x = i;
          y = j;
          return true;
        }
    return false;
  }
};

inline int GridCellCost(char c) {
  if (c == '.' || c == 'G' || (c >= 'a' && c <= 'z')) return 0;
  if (c == '+') return 200;
  return 10000;
}

// False for rows of unequal length or a malformed Moving AI header.
inline bool ParseGridMap(const std::string &text, grid_map &out) {
  out = grid_map();
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  size_t first = 0;
  if (!lines.empty() && lines[0].rfind("type ", 0) == 0) {
    int h = -1, w = -1;
    size_t i = 1;
    for (; i < lines.size() && lines[i] != "map"; ++i) {
      std::istringstream field(lines[i]);
      std::string key;
      int value = -1;
      field >> key >> value;
      if (key == "height") h = value;
      if (key == "width") w = value;
    }
    if (i == lines.size() || h < 0 || w < 0) return false;
    first = i + 1;
    for (size_t r = first; r < lines.size() && out.Rows.size() < static_cast<size_t>(h); ++r)
      out.Rows.push_back(lines[r]);
    if (out.Rows.size() != static_cast<size_t>(h)) return false;
    for (const std::string &row : out.Rows)
      if (row.size() != static_cast<size_t>(w)) return false;
    out.Width = w;
    out.Height = h;
    return true;
  }
  for (const std::string &l : lines)
    if (!l.empty()) out.Rows.push_back(l);
  out.Height = static_cast<int>(out.Rows.size());
  out.Width = out.Rows.empty() ? 0 : static_cast<int>(out.Rows[0].size());
  for (const std::string &row : out.Rows)
    if (row.size() != static_cast<size_t>(out.Width)) return false;
  return true;
}

inline std::string ToMovingAi(const grid_map &map) {
  std::string s = "type octile\nheight " + std::to_string(map.Height) + "\nwidth " +
                  std::to_string(map.Width) + "\nmap\n";
  for (const std::string &row : map.Rows)
    s += row + "\n";
  return s;
}

// Writes the map's costs into a finder of the same size.
inline void ApplyGridMap(const grid_map &map, path_finder &finder) {
  for (int y = 0; y < map.Height; ++y)
    for (int x = 0; x < map.Width; ++x)
      if (path_cell *c = finder.GetCell(x, y)) c->Cost = GridCellCost(map.At(x, y));
}

// A finder set up as the world sets up its own, sized to the map.
inline void InitFinderFromMap(const grid_map &map, path_finder &finder, int moverCount = 0x10000) {
  finder.Init(map.Width, map.Height, 128, 128, 8, moverCount);
  ApplyGridMap(map, finder);
}

} // namespace testing_support
