#pragma once
// The sides of a level: one fog map per side, in file order (the side's id
// is in its map), and how each side stands toward each other side. Row i of
// the relations belongs to the side of map i; entry j is that side's
// relation toward the side of map j; a negative relation is hostile.
#include <cstdint>
#include <vector>

#include "world/sides/fog_map.h"

struct file_stream;

class side_table {
public:
  // Largest number of sides (maps and relation rows) a stored table may hold.
  static constexpr int SIDE_MaxSides = 1024;

  // The first map of the side; null for a side the table does not hold
  // (it has no fog and no relations).
  fog_map *FindSide(int side);
  const fog_map *FindSide(int side) const;
  // Index of the side's map, -1 when there is none.
  int IndexOf(int side) const;

  // Side a's relation toward side b: 0 (neutral) when either side has no
  // map or the row holds no such entry.
  int32_t Relation(int a, int b) const;
  bool IsHostile(int a, int b) const { return Relation(a, b) < 0; }

  // Every side's fog decays once.
  void DecayFog();
  void Clear();

  // The record: version 1, the maps, then the relation rows. Read answers
  // RES_Ok, RES_Version for a version other than 1, RES_Fail when a map or a
  // row fails; the table is unchanged unless it answers RES_Ok.
  int Write(file_stream *f) const;
  int Read(file_stream *f);

  std::vector<fog_map> Maps;
  std::vector<std::vector<int32_t>> Relations;
};
