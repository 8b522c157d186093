#pragma once
// Whether a unit can step out of a building or a vehicle at a door: the
// path cell under the door point must hold no mover. The point's
// coordinates are taken as whole pixels, truncated toward zero, and the
// cell found as the world finds the cell under a pixel (limited to the
// grid). Leaving through a door waits while this answers false.
#include "engine/fixed.h"

class world;
struct path_mover;

// True when no mover stands on the path cell under (x, y); false also for
// a world without a path finder (there is nowhere to step).
bool IsDoorCellFree(world &w, fixed x, fixed y);

// Whether the path cell under (x, y) lies in the footprint of the mover
// (false for none, or without a path finder).
bool IsDoorUnderFootprint(world &w, const path_mover *footprint, fixed x, fixed y);

// Where a unit steps out of a vehicle whose footprint (its path mover)
// covers the door point (x, y): the free, passable cell outside the
// footprint whose centre lies nearest the door point, within
// DOOR_SearchReach cells of the footprint (the first in row order among
// equals). *at becomes that cell's corner, where walkers aim for a cell.
// False when there is none, or no path finder.
constexpr int DOOR_SearchReach = 3;
bool FindDoorCellOutside(world &w, const path_mover &footprint, fixed x, fixed y, point2d *at);
