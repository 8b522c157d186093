#include "world/combat/combat_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/random_table.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/objects/object_events.h"
#include "world/units/unit_object.h"
#include "world/vehicles/vehicle_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

fixed ClampedFixed(int64_t raw) {
  return fixed::FromRaw(Clamp32(raw));
}

int64_t CentreX(const world_object &obj) {
  return int64_t(obj.X.Raw) + (obj.SizeX.Raw >> 1);
}
int64_t CentreY(const world_object &obj) {
  return int64_t(obj.Y.Raw) + (obj.SizeY.Raw >> 1);
}

// a x b / 256 (the product shifted arithmetically), limited to 64 bits.
int64_t MulShift8(int64_t a, int64_t b) {
  const __int128 p = (static_cast<__int128>(a) * b) >> 8;
  return p > INT64_MAX ? INT64_MAX : p < INT64_MIN ? INT64_MIN : int64_t(p);
}

// The distance from the shooter to the target and the weapon's range as
// the aim rules use them: raw fixed, and whole pixels of at least 1.
int64_t AimDistance(const world_object &shooter, const world_object &target) {
  return ObjectDistance(shooter, target).Raw;
}
int64_t AimRange(const weapon_type &weapon) {
  return std::max<int64_t>(weapon.Range, 1);
}

// The gap between [p0, p0 + s0) and [p1, p1 + s1), 0 when they overlap.
int64_t Gap(fixed p0, fixed s0, fixed p1, fixed s1) {
  int64_t a = int64_t(p0.Raw) - (int64_t(p1.Raw) + s1.Raw);
  if (a >= 0) return a;
  int64_t b = int64_t(p1.Raw) - (int64_t(p0.Raw) + s0.Raw);
  return b >= 0 ? b : 0;
}

} // namespace

fixed ObjectDistance(const world_object &a, const world_object &b) {
  int64_t g = std::max(
      {Gap(a.X, a.SizeX, b.X, b.SizeX), Gap(a.Y, a.SizeY, b.Y, b.SizeY), Gap(a.Z, a.SizeZ, b.Z, b.SizeZ)});
  return fixed::FromRaw(int32_t(std::min<int64_t>(g, INT32_MAX)));
}

uint8_t DirectionBetween(fixed x0, fixed y0, fixed x1, fixed y1) {
  // Radians to 256ths of a turn, truncated toward zero; y grows to the
  // south, hence the turned sign.
  double t =
      std::atan2((double(y0.Raw) - double(y1.Raw)) / 256.0, (double(x1.Raw) - double(x0.Raw)) / 256.0) *
      40.7437;
  return uint8_t(128 - int32_t(t));
}

uint8_t DirectionTo(const world_object &a, const world_object &b) {
  return DirectionBetween(a.X, a.Y, b.X, b.Y);
}

uint8_t DirectionToPoint(const world_object &obj, fixed x, fixed y) {
  return DirectionBetween(obj.X, obj.Y, x, y);
}

bool IsDead(const world_object *obj) {
  if (!obj || (obj->Flags & OF_Removed)) return true;
  const unit_object *unit = As<unit_object>(obj);
  return unit && unit->Health < 1;
}

fixed DistanceToPoint(const world_object &obj, fixed x, fixed y) {
  const int64_t dx = CentreX(obj) - x.Raw, dy = CentreY(obj) - y.Raw;
  return ClampedFixed(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
}

bool IsTargetable(const world_object *obj) {
  if (IsDead(obj)) return false;
  switch (obj->Type ? obj->Type->GetKind() : KIND_Base) {
  case KIND_Building: {
    const building_object *building = As<building_object>(const_cast<world_object *>(obj));
    return building && building->HasOccupants();
  }
  case KIND_Vehicle: {
    // Only while someone rides in it.
    const vehicle_object *vehicle = As<vehicle_object>(obj);
    return vehicle && !vehicle->Crew().Empty();
  }
  default:
    return true;
  }
}

bool IsShown(const world_object *obj) {
  return obj && !(obj->Flags & OF_Hidden);
}

int32_t GetRelation(const world_object &a, const world_object &b) {
  const world *host = a.World ? a.World->Level() : nullptr;
  return host ? host->Sides.Relation(a.Side, b.Side) : 0;
}

bool IsHostile(int32_t side, const world_object &obj) {
  const world *host = obj.World ? obj.World->Level() : nullptr;
  return host && host->Sides.Relation(side, obj.Side) < 0;
}

int FindEnemiesInBox(const world_object &searcher, object_array<world_object> &result, box3d box) {
  result.Clear();
  world *host = searcher.World ? searcher.World->Level() : nullptr;
  if (searcher.Side == 0 || !host) return 0;
  host->ClampBox(box);
  // The active objects, then only the enemies among them kept in place.
  host->Grid.Query(box, result, TF_Active, TF_Active);
  world_object **kept = result.begin();
  for (world_object *obj : result) {
    const uint32_t kind = obj->Type->Flags & TF_ClassMask;
    if (kind != CLASS_Infantry && kind != CLASS_Building && kind != CLASS_Vehicle) continue;
    if (obj->Side == 0 || obj->Side == searcher.Side || IsDead(obj) || (obj->Flags & OF_Hidden)) continue;
    if (host->Sides.Relation(searcher.Side, obj->Side) < 0) *kept++ = obj;
  }
  while (result.end() != kept)
    result.PopBack();
  return int(result.Size());
}

world_object *FindNearest(const world_object &obj, const object_array<world_object> &list) {
  world_object *nearest = nullptr;
  fixed best;
  for (world_object *entry : list) {
    const fixed d = ObjectDistance(obj, *entry);
    if (!nearest || d < best) {
      nearest = entry;
      best = d;
    }
  }
  return nearest;
}

void SortByDistance(fixed x, fixed y, object_array<world_object> &list) {
  // Each distance taken once; the stable sort keeps the order of equals,
  // as picking the nearest remaining entry again and again would.
  std::vector<std::pair<int32_t, world_object *>> keyed;
  keyed.reserve(list.Size());
  for (world_object *entry : list)
    keyed.emplace_back(DistanceToPoint(*entry, x, y).Raw, entry);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i)
    list[i] = keyed[i].second;
}

bool HasLineOfSightPoints(const world &host, fixed x0, fixed y0, fixed x1, fixed y1) {
  int cx0 = x0.ToInt(), cy0 = y0.ToInt(), cx1 = x1.ToInt(), cy1 = y1.ToInt();
  host.PointToHeightCell(&cx0, &cy0);
  host.PointToHeightCell(&cx1, &cy1);
  const int h = std::max(host.Heights.At(cx0, cy0), host.Heights.At(cx1, cy1));
  int endX = 0, endY = 0;
  return host.Heights.TraceLine(cx0, cy0, cx1, cy1, &endX, &endY, h);
}

bool HasLineOfSight(const world_object &a, const world_object &b) {
  const world *host = b.World ? b.World->Level() : nullptr;
  if (!host) return false;
  return HasLineOfSightPoints(*host, ClampedFixed(CentreX(a)), ClampedFixed(CentreY(a)),
                              ClampedFixed(CentreX(b)), ClampedFixed(CentreY(b)));
}

namespace {

// Infantry and variants: the whole damage off the health, which stops at 0.
int DamageInfantry(world_object &target, world_object *source, fixed first, fixed second, fixed third) {
  unit_object *unit = As<unit_object>(&target);
  if (!unit) return 0;
  const int64_t total = int64_t(first.Raw) + second.Raw + third.Raw;
  unit->Health = Clamp32(std::max<int64_t>(int64_t(unit->Health) - total, 0));
  return target.Type->SendEvent(target, EV_Hit, EventArg(source), event_arg(Clamp32(total)));
}

// Whether a hit gets past a cover of the percentage: a draw r of the
// random table's first position (0 to 255) passes when r x 100 exceeds
// cover x 256, so a cover of 100 or more stops every hit and one of 0 or
// less lets all but r = 0 through.
bool PassesCover(int32_t cover) {
  return int64_t(GetRandom().Raw) * 100 > int64_t(cover) * 256;
}

// One of n members drawn from the random table's first position: n x r /
// 256.
std::size_t DrawMember(std::size_t n) {
  return std::size_t((int64_t(GetRandom().Raw) * int64_t(n)) >> 8);
}

// A building takes nothing itself; a hit that passes the cover of a
// manned one goes whole to one occupant drawn at random (an id that names
// no occupant any more takes it: nothing happens). EV_Hit carries the first
// part.
int DamageBuilding(world_object &target, world_object *source, fixed first, fixed second, fixed third) {
  building_object *building = As<building_object>(&target);
  const building_type *type = building ? building->BuildingType() : nullptr;
  if (!type) return 0;
  if (building->HasOccupants() && PassesCover(type->OccupantCover)) {
    const int32_t id = building->Occupants[DrawMember(building->Occupants.Size())];
    ApplyDamage(building->ResolveOccupant(id), source, first, second, third);
  }
  return target.Type->SendEvent(target, EV_Hit, EventArg(source), event_arg(first.Raw));
}

// A vehicle: a shuttle takes nothing and is told nothing. With a crew
// aboard, a hit that the hull's cover lets through (a percentage drawn
// above CrewCover) passes whole to one crew member drawn at random; the
// hull loses what the first part has over the type's DamageThreshold; the
// second and third parts do not touch it. EV_Hit carries the first part.
int DamageVehicle(vehicle_object &target, world_object *source, fixed first, fixed second, fixed third) {
  const vehicle_type *type = target.VehicleType();
  if (!type || Subclass(type->Flags) == VEHICLE_Shuttle) return 0;
  if (const std::size_t crew = target.Crew().Size(); crew != 0 && PassesCover(type->CrewCover)) {
    // A stale id names no crew member: then nobody is hurt.
    ApplyDamage(target.CrewMember(DrawMember(crew)), source, first, second, third);
  }
  const int64_t through = int64_t(first.Raw) - type->DamageThreshold;
  if (through > 0) target.Health = Clamp32(std::max<int64_t>(int64_t(target.Health) - through, 0));
  return target.Type->SendEvent(target, EV_Hit, EventArg(source), event_arg(first.Raw));
}

} // namespace

int ApplyDamage(world_object *target, world_object *source, fixed first, fixed second, fixed third) {
  if (!target || (target->Flags & OF_Removed) || !target->Type) return 0;
  switch (target->Type->GetKind()) {
  case KIND_Unit:
  case KIND_UnitVariant:
    return DamageInfantry(*target, source, first, second, third);
  case KIND_Building:
    return DamageBuilding(*target, source, first, second, third);
  case KIND_Vehicle:
    if (vehicle_object *vehicle = As<vehicle_object>(target))
      return DamageVehicle(*vehicle, source, first, second, third);
    return 0;
  default:
    return 0;
  }
}

void ApplyAreaDamage(world &host, fixed x, fixed y, fixed z, fixed radius, world_object *source, fixed first,
                     fixed second, fixed third) {
  search_lists::lease lease(host.Searches);
  if (!lease.List) return;
  object_array<world_object> &victims = *lease.List;
  box3d box(ClampedFixed(int64_t(x.Raw) - radius.Raw), ClampedFixed(int64_t(y.Raw) - radius.Raw), z,
            ClampedFixed(int64_t(x.Raw) + radius.Raw), ClampedFixed(int64_t(y.Raw) + radius.Raw),
            ClampedFixed(int64_t(z.Raw) + fixed(32).Raw));
  host.Grid.Query(box, victims, TF_Active, TF_Active);
  const double r = double(radius.Raw) / 256.0;
  for (world_object *obj : victims) {
    if ((obj->Flags & OF_Hidden) || IsDead(obj)) continue;
    // The share of the damage in 256ths, kept from falling below 0 before
    // it becomes an integer (far beyond a small radius it would not fit).
    double share = 0.0;
    if (radius.Raw != 0) {
      const double d = double(DistanceToPoint(*obj, x, y).Raw) / 256.0;
      share = std::max(256.0 * (1.0 - (d * d) / (r * r)), 0.0);
    }
    const int64_t f = int64_t(share);
    ApplyDamage(obj, source, fixed::FromRaw(int32_t((int64_t(first.Raw) * f) >> 8)),
                fixed::FromRaw(int32_t((int64_t(second.Raw) * f) >> 8)),
                fixed::FromRaw(int32_t((int64_t(third.Raw) * f) >> 8)));
  }
}

int32_t DirectHitLimit(const weapon_type &weapon, const world_object &shooter, const world_object &target) {
  int64_t accuracy = weapon.Accuracy;
  if (target.Type && target.Type->GetKind() == KIND_Unit)
    if (const unit_object *unit = As<unit_object>(&target); unit && unit->Lying)
      accuracy = (accuracy * 76) >> 8;
  const int64_t slope = (25600 - 256 * accuracy) / AimRange(weapon);
  return Clamp32(25600 - MulShift8(slope, AimDistance(shooter, target)));
}

bool RollDirectHit(const weapon_type &weapon, const world_object &shooter, const world_object &target) {
  const int32_t limit = DirectHitLimit(weapon, shooter, target);
  return int64_t(GetRandom().Raw) * 100 < limit;
}

fixed ScatterRadius(const weapon_type &weapon, const world_object &shooter, const world_object &target) {
  const int64_t perPixel = int64_t(256.0 * double(weapon.Accuracy) / double(AimRange(weapon)));
  return ClampedFixed(MulShift8(perPixel, AimDistance(shooter, target)));
}

point3d ScatterAimPoint(const weapon_type &weapon, const world_object &shooter, const world_object &target,
                        fixed z) {
  const int64_t e = ScatterRadius(weapon, shooter, target).Raw;
  const int64_t rx = GetRandom2().Raw;
  const int64_t ry = GetRandom2().Raw;
  return point3d(ClampedFixed(CentreX(target) + ((rx * 2 * e) >> 8) - e),
                 ClampedFixed(CentreY(target) + ((ry * 2 * e) >> 8) - e), z);
}
