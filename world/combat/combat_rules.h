#pragma once
// Free functions over world objects that decide who can see, reach, hit
// and hurt whom: the gap between two objects, the direction from one
// toward another or toward a point, whether an object is dead, shown or
// worth attacking, whether sides are hostile, the search for enemies, line
// of sight over the height grid, damage to one object or to an area, and
// the two numbers a weapon's aim is judged by (the chance that a direct
// shot hits, the scatter of shots that land near their target).
// Directions are one byte, 256 steps a turn; the facing toward a point at
// larger x is 128, at larger y 192. Health and damage are fixed (25600 is
// 100.0). Products and sums of values that come from files are taken in
// 64 bits and limited to the 32-bit range.
#include <cstdint>

#include "engine/containers/array.h"
#include "engine/fixed.h"

class weapon_type;
class world;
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
// The larger of the x and y distances from obj's centre (X + SizeX / 2,
// Y + SizeY / 2, each half a shift right) to the point; z is not counted.
fixed DistanceToPoint(const world_object &obj, fixed x, fixed y);
// True for no object, a removed one, and a unit (infantry, variant or
// vehicle) whose health is below 1 (raw); false for every other object.
bool IsDead(const world_object *obj);
// Worth attacking: not dead, and, by the kind of its type, holding what
// an attack is aimed at: a building only while it has occupants, a
// vehicle only while it has a crew. Every live object of the other kinds
// is.
bool IsTargetable(const world_object *obj);
// The object exists and is not hidden.
bool IsShown(const world_object *obj);
// The relation of a's side toward b's in their world's side table; 0
// (neutral) when either side has no entry or the objects are in no world.
int32_t GetRelation(const world_object &a, const world_object &b);
// Whether side is hostile toward obj's side (a negative relation in obj's
// world); false when either side has no entry.
bool IsHostile(int32_t side, const world_object &obj);
// Fills result with the live, shown infantry, buildings and vehicles of
// the active types whose box overlaps the box (strictly) and whose side
// the searcher's side is hostile toward, in the order the spatial grid's
// scan meets them: their number. A neutral searcher (side 0) finds none.
int FindEnemiesInBox(const world_object &searcher, object_array<world_object> &result, box3d box);
// The entry with the smallest ObjectDistance from obj, the earliest among
// equals; null for an empty list.
world_object *FindNearest(const world_object &obj, const object_array<world_object> &list);
// Orders list by ascending DistanceToPoint to (x, y); equals keep their
// order.
void SortByDistance(fixed x, fixed y, object_array<world_object> &list);

// Whether the straight line of height cells between two points (truncated
// to whole pixels, each in the cell under it, limited to the grid) meets
// no cell higher than the higher of the two end cells.
bool HasLineOfSightPoints(const world &host, fixed x0, fixed y0, fixed x1, fixed y1);
// The same from a's centre to b's centre over b's world; false when b is in
// no world.
bool HasLineOfSight(const world_object &a, const world_object &b);

// Damages one object and tells its type (EV_Hit with the source and the
// damage dealt), by the kind of the target's type:
//   infantry and variants  health falls by first + second + third, never
//                          below 0; EV_Hit carries that total
//   vehicles               a shuttle takes nothing and is sent nothing;
//                          with a crew aboard, when 100 r > 256 CrewCover
//                          (r a draw of the random table) one crew member
//                          (drawn the same way, n r / 256) takes the whole
//                          damage; the hull loses what first has over the
//                          type's DamageThreshold, never below 0; EV_Hit
//                          carries first
//   buildings              the building loses nothing; with occupants,
//                          when 100 r > 256 OccupantCover one occupant
//                          (drawn as a crew member) takes the whole damage;
//                          EV_Hit carries first
//   every other kind       nothing happens, nothing is sent
// A null or removed target, or one without a type, takes nothing. The
// answer is the hit handler's (callers do not rely on it), else 0. source
// (the unit, mine or shell that caused it) may be null.
int ApplyDamage(world_object *target, world_object *source, fixed first, fixed second, fixed third);
// Damages every active object whose box overlaps the box from (x - radius,
// y - radius, z) to (x + radius, y + radius, z + 32 px), in the spatial
// grid's order, passing over hidden and dead ones; sides do not count, so
// friends and the source itself are hurt too. Each part of the damage is
// scaled by f / 256, f = 256 x (1 - d^2 / radius^2) truncated, never below
// 0, d being the object's DistanceToPoint from (x, y): full at the point,
// nothing at the radius and beyond, where the object is still sent EV_Hit
// with a damage of 0. A radius of 0 deals nothing. The objects are listed
// before the first is damaged; a hit handler that sets off another blast
// leaves this one's list alone.
void ApplyAreaDamage(world &host, fixed x, fixed y, fixed z, fixed radius, world_object *source, fixed first,
                     fixed second, fixed third);

// The direct-fire hit chance, as the limit a draw r (0 to 255) of the
// random table is held against: r x 100 < limit hits. With a the weapon's
// Accuracy (percent; cut to a x 76 / 256 against lying infantry), R its
// Range in whole pixels and dist the ObjectDistance from shooter to target,
// limit = 25600 - ((25600 - 256 x a) / R) x dist / 256: 100 % at distance
// 0, falling in a straight line to a % at the weapon's range and on beyond
// it. A Range below 1 pixel counts as 1.
int32_t DirectHitLimit(const weapon_type &weapon, const world_object &shooter, const world_object &target);
// Draws from the random table's first position: whether the shot hits.
bool RollDirectHit(const weapon_type &weapon, const world_object &shooter, const world_object &target);
// The scatter of area and projectile fire at the distance from shooter to
// target: trunc (256 x Accuracy / Range) x dist / 256, a distance that
// grows from 0 at the shooter to Accuracy pixels at the weapon's range (a
// Range below 1 pixel counts as 1).
fixed ScatterRadius(const weapon_type &weapon, const world_object &shooter, const world_object &target);
// Where a scattered shot lands: the target's centre moved in x and in y by
// r x 2e / 256 - e (e the ScatterRadius), with a draw r from the random
// table's second position for each axis, x first; z as the caller gives.
point3d ScatterAimPoint(const weapon_type &weapon, const world_object &shooter, const world_object &target,
                        fixed z);
