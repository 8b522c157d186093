#pragma once
// Whether a unit can step out of a building or a vehicle at a door: the
// path cell under the door point must hold no mover. The point's
// coordinates are taken as whole pixels, truncated toward zero, and the
// cell found as the world finds the cell under a pixel (limited to the
// grid). Leaving through a door waits while this answers false.
#include "engine/fixed.h"

class world;

// True when no mover stands on the path cell under (x, y); false also for
// a world without a path finder (there is nowhere to step).
bool IsDoorCellFree(world &w, fixed x, fixed y);
