#pragma once
// Free functions over world objects that decide who can reach and face
// whom: the gap between two objects, the direction from one toward
// another or toward a point, whether an object is dead or shown.
// Directions are one byte, 256 steps a turn; the facing toward a point at
// larger x is 128, at larger y 192.
#include <cstdint>

#include "engine/containers/array.h"
#include "engine/fixed.h"

class world_object;

// The gap between the boxes of a and b: per axis the distance between the
// two boxes (0 where they overlap), the largest of the three.
fixed ObjectDistance(const world_object &a, const world_object &b);
// From obj's centre to the point: the larger of the two axis distances (z
// is not asked); beyond the fixed range it answers the largest value.
fixed DistanceToPoint(const world_object &obj, fixed x, fixed y);
// Reorders the list by ascending DistanceToPoint of each entry to the
// point; entries at equal distances keep their order.
void SortByDistance(fixed x, fixed y, object_array<world_object> &list);
// The direction from the point (x0, y0) toward (x1, y1).
uint8_t DirectionBetween(fixed x0, fixed y0, fixed x1, fixed y1);
// From a's position toward b's (the box corners, not the centres).
uint8_t DirectionTo(const world_object &a, const world_object &b);
uint8_t DirectionToPoint(const world_object &obj, fixed x, fixed y);
// True for no object, a removed one, and a unit (infantry, variant or
// vehicle) whose health is below 1 (raw); false for every other object.
bool IsDead(const world_object *obj);
// The object exists and is not hidden.
bool IsShown(const world_object *obj);
// The relation of a's side toward b's in their world's side table; 0
// (neutral) when either side has no entry or the objects are in no world.
int32_t GetRelation(const world_object &a, const world_object &b);
// Fills result with the live, shown infantry, buildings and vehicles of
// the active types whose box overlaps the box (strictly) and whose side
// the searcher's side is hostile toward, in the order the spatial grid's
// scan meets them: their number. A neutral searcher (side 0) finds none.
int FindEnemiesInBox(const world_object &searcher, object_array<world_object> &result, box3d box);
