#pragma once
// The fixed table of 256 values (0..255) that every random decision of the
// program reads, through one of two rolling positions. Callers that draw
// inline must advance the same positions, so the whole program shares one
// sequence.
#include "engine/fixed.h"

#include <cstdint>

extern const int32_t random_table[256];
extern int random_index;
extern int random_index2;

// Advance the position first, then read: a fraction in [0, 1) in steps of 1/256.
inline fixed GetRandom() {
  if (++random_index >= 256) random_index = 0;
  return fixed::FromRaw(random_table[random_index]);
}

inline fixed GetRandom2() {
  if (++random_index2 >= 256) random_index2 = 0;
  return fixed::FromRaw(random_table[random_index2]);
}
