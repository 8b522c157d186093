#pragma once
// Sine and cosine of the 256 one-byte directions, in fixed (value x 256),
// filled once at start-up; and the half-size of the world area a view must
// search for visible objects.
#include "engine/fixed.h"

#include <cstdint>

extern int32_t SineTable[256];
extern int32_t CosineTable[256];

void BuildTrigTables();
fixed ViewExtent(int w, int h);
