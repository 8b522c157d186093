#include "world/combat/combat_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "world/units/unit_object.h"
#include "world/world.h"

namespace {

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

fixed DistanceToPoint(const world_object &obj, fixed x, fixed y) {
  const int64_t cx = int64_t(obj.X.Raw) + (obj.SizeX.Raw >> 1);
  const int64_t cy = int64_t(obj.Y.Raw) + (obj.SizeY.Raw >> 1);
  const int64_t d = std::max(std::llabs(cx - x.Raw), std::llabs(cy - y.Raw));
  return fixed::FromRaw(int32_t(std::min<int64_t>(d, INT32_MAX)));
}

void SortByDistance(fixed x, fixed y, object_array<world_object> &list) {
  std::stable_sort(list.begin(), list.end(), [x, y](const world_object *a, const world_object *b) {
    return DistanceToPoint(*a, x, y) < DistanceToPoint(*b, x, y);
  });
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
  const unit_object *unit = AsUnit(obj);
  return unit && unit->Health < 1;
}

bool IsShown(const world_object *obj) {
  return obj && !(obj->Flags & OF_Hidden);
}

int32_t GetRelation(const world_object &a, const world_object &b) {
  const world *host = dynamic_cast<const world *>(a.World);
  return host ? host->Sides.Relation(a.Side, b.Side) : 0;
}

int FindEnemiesInBox(const world_object &searcher, object_array<world_object> &result, box3d box) {
  result.Clear();
  world *host = dynamic_cast<world *>(searcher.World);
  if (searcher.Side == 0 || !host) return 0;
  host->ClampBox(box);
  object_array<world_object> found;
  host->Grid.Query(box, found, TF_Active, TF_Active);
  for (world_object *obj : found) {
    const uint32_t kind = obj->Type->Flags & TF_ClassMask;
    if (kind != CLASS_Infantry && kind != CLASS_Building && kind != CLASS_Vehicle) continue;
    if (obj->Side == 0 || obj->Side == searcher.Side || IsDead(obj) || (obj->Flags & OF_Hidden)) continue;
    if (GetRelation(searcher, *obj) < 0) result.PushBack(obj);
  }
  return int(result.Size());
}
