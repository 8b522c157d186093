// The test kinds of trigger rules: what each asks of the world, seen from
// the unit whose behaviour owns the rule.
//
// Areas run from height 0 to the top of the world: the box of P2 to P4 in
// x and P3 to P5 in y; the near square of half size P2 around the unit's
// centre; the sight square of half size the unit's SightRange. The
// searches are FindEnemiesInBox, the spatial grid's query (every object,
// infantry of any subclass, or infantry variants only) and the unit's
// FindObjectsAround over its sight (the active objects). The kinds that
// count hold as soon as the count reaches P0, so an area without one
// matching object fails even for P0 of 0 or less; the enemy kinds compare
// the number found and hold for P0 of 0 or less with no enemy.
//
//   kind  holds when
//   1     object P0 is dead (missing, removed, a unit without health)
//   2     object P0 is among the objects around the unit
//   4     the countdown P0 (reloaded from P1) stood at 0
//   5     object P0 is not dead
//   6     an object around the unit has type id P1
//   7-9   at least P0 enemies in the box, the near square, the sight square
//   10-12 an infantry variant in the box, the near square, the sight square
//   13    side P0 sees the fog cell under the unit's centre (its counter)
//   14    unit P0 (0: the unit) carries an item of type P1, a level type
//   15    kind 14 does not hold
//   18-20 P0 live, shown infantry of side P1 in the box, near, in sight
//   21-22 P0 objects of type P1 in the box, near (dead and hidden count)
//   23    P0 infantry of type P1 in sight
//   24-25 object P0 in the box, near
//   26    object P0 is infantry in sight
//   27    object P0 holds at least P1 crew members or occupants
//   28    side P1 (0: the unit's) is hostile toward object P0's side
//   3, 16, 17 never hold.
#include <algorithm>
#include <climits>

#include "control/behaviours/behaviour_unit.h"
#include "control/behaviours/trigger_rule.h"
#include "engine/result.h"
#include "world/buildings/building_object.h"
#include "world/combat/combat_rules.h"
#include "world/objects/search_lists.h"
#include "world/units/unit_object.h"
#include "world/vehicles/vehicle_object.h"
#include "world/world.h"

namespace {

// The spatial grid's selections of the tests: infantry variants (their
// class byte), infantry of any subclass, every object.
constexpr uint32_t SEARCH_VariantMask = TF_ClassMask | TF_SubclassMask,
                   SEARCH_VariantValue = CLASSBYTE_Variant;
constexpr uint32_t SEARCH_InfantryMask = TF_ClassMask, SEARCH_InfantryValue = CLASS_Infantry;

fixed Clamped(int64_t raw) {
  return fixed::FromRaw(int32_t(std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX)));
}

int32_t TypeId(const world_object &o) {
  return o.Type ? o.Type->TypeID : 0;
}

// The live, shown objects of a side; the objects of a type.
auto SideMember(int32_t side) {
  return [side](world_object &o) { return o.Side == side && !IsDead(&o) && !(o.Flags & OF_Hidden); };
}
auto OfType(int32_t typeId) {
  return [typeId](world_object &o) { return TypeId(o) == typeId; };
}

// A rule's test over the world of its unit, with the list its searches
// fill.
class rule_view {
public:
  rule_view(behaviour_unit &unit, world &host, object_array<world_object> &list)
      : Unit(unit), Self(unit.Object()), Host(host), List(list) {}

  bool Holds(int32_t kind, const int32_t *p) {
    switch (kind) {
    case TEST_ObjectDead:
      return IsDead(Host.Objects.GetObject(p[0]));
    case TEST_ObjectAlive:
      return !IsDead(Host.Objects.GetObject(p[0]));
    case TEST_ObjectInSight:
      return Around() && Any([&](world_object &o) { return o.ID == p[0]; });
    case TEST_TypeInSight:
      return Around() && Any([&](world_object &o) { return TypeId(o) == p[1]; });
    case TEST_EnemiesInBox:
      return EnemiesIn(Box(p), p[0]);
    case TEST_EnemiesNear:
      return EnemiesIn(Square(p[2]), p[0]);
    case TEST_EnemiesInSight:
      return HasSight() && EnemiesIn(Sight(), p[0]);
    case TEST_VariantInBox:
      return Query(Box(p), SEARCH_VariantMask, SEARCH_VariantValue);
    case TEST_VariantNear:
      return Query(Square(p[2]), SEARCH_VariantMask, SEARCH_VariantValue);
    case TEST_VariantInSight:
      return HasSight() && Query(Sight(), SEARCH_VariantMask, SEARCH_VariantValue);
    case TEST_SeenBySide:
      return SeenBy(p[0]);
    case TEST_Carries:
      return Carries(p[0], p[1]);
    case TEST_Lacks:
      return !Carries(p[0], p[1]);
    case TEST_SideInBox:
      return Query(Box(p), SEARCH_InfantryMask, SEARCH_InfantryValue) && CountsTo(p[0], SideMember(p[1]));
    case TEST_SideNear:
      return Query(Square(p[2]), SEARCH_InfantryMask, SEARCH_InfantryValue) &&
             CountsTo(p[0], SideMember(p[1]));
    case TEST_SideInSight:
      return HasSight() && Query(Sight(), SEARCH_InfantryMask, SEARCH_InfantryValue) &&
             CountsTo(p[0], SideMember(p[1]));
    case TEST_TypeInBox:
      return QueryType(Box(p), p[1], 0, 0) && CountsTo(p[0], OfType(p[1]));
    case TEST_TypeNear:
      return QueryType(Square(p[2]), p[1], 0, 0) && CountsTo(p[0], OfType(p[1]));
    case TEST_InfantryTypeInSight:
      return HasSight() && QueryType(Sight(), p[1], SEARCH_InfantryMask, SEARCH_InfantryValue) &&
             CountsTo(p[0], OfType(p[1]));
    case TEST_ObjectInBox:
      return Query(Box(p), 0, 0) && Any([&](world_object &o) { return o.ID == p[0]; });
    case TEST_ObjectNear:
      return Query(Square(p[2]), 0, 0) && Any([&](world_object &o) { return o.ID == p[0]; });
    case TEST_InfantryObjectInSight:
      return HasSight() && Query(Sight(), SEARCH_InfantryMask, SEARCH_InfantryValue) &&
             Any([&](world_object &o) { return o.ID == p[0]; });
    case TEST_Occupants:
      return HoldsAtLeast(Host.Objects.GetObject(p[0]), p[1]);
    case TEST_Hostile:
      return Hostile(Host.Objects.GetObject(p[0]), p[1]);
    default:
      return false;
    }
  }

private:
  fixed CentreX() const { return Self.X + (Self.SizeX >> 1); }
  fixed CentreY() const { return Self.Y + (Self.SizeY >> 1); }

  box3d Box(const int32_t *p) const {
    return box3d(fixed::FromRaw(p[2]), fixed::FromRaw(p[3]), fixed(0), fixed::FromRaw(p[4]),
                 fixed::FromRaw(p[5]), Host.Bounds.z1);
  }
  // The square of the half size (raw) around the unit's centre.
  box3d Square(int64_t half) const {
    const int64_t cx = CentreX().Raw, cy = CentreY().Raw;
    return box3d(Clamped(cx - half), Clamped(cy - half), fixed(0), Clamped(cx + half), Clamped(cy + half),
                 Host.Bounds.z1);
  }
  // Only units see; the sight square is theirs.
  bool HasSight() const { return As<unit_object>(&Self) != nullptr; }
  box3d Sight() const { return Square(As<unit_object>(&Self)->SightRange); }

  // Whether the unit finds anything around it.
  bool Around() {
    unit_object *unit = As<unit_object>(&Self);
    return unit && unit->FindObjectsAround(List, fixed::FromRaw(unit->SightRange)) == RES_Ok;
  }
  // Whether the spatial grid finds anything.
  bool Query(box3d box, uint32_t mask, uint32_t value) {
    Host.Grid.Query(box, List, mask, value);
    return !List.Empty();
  }
  // The same for a count of a type: objects of a type of the level all
  // carry its flags word, so the grid is asked for that word alone and
  // passes over the rest (the ground, most of all) without listing them.
  bool QueryType(box3d box, int32_t typeId, uint32_t mask, uint32_t value) {
    const object_type *type = Host.Types.GetType(typeId);
    if (!type) return Query(box, mask, value);
    return (type->Flags & mask) == value && Query(box, ~uint32_t(0), type->Flags);
  }
  bool EnemiesIn(const box3d &box, int32_t count) { return FindEnemiesInBox(Self, List, box) >= count; }

  template <typename Match> bool Any(Match match) {
    for (world_object *o : List)
      if (match(*o)) return true;
    return false;
  }
  // Whether count of the listed objects match, counted one by one: never
  // without one match.
  template <typename Match> bool CountsTo(int32_t count, Match match) {
    int64_t n = 0;
    for (world_object *o : List)
      if (match(*o) && ++n >= count) return true;
    return false;
  }

  bool SeenBy(int32_t side) const {
    const fog_map *fog = Host.Sides.FindSide(side);
    if (!fog) return false;
    const int64_t cell = int64_t(WORLD_CellPixels) * 256;
    const int64_t column = (int64_t(CentreX().Raw) - Host.Bounds.x0.Raw) / cell;
    const int64_t row = (int64_t(CentreY().Raw) - Host.Bounds.y0.Raw) / cell;
    if (column < 0 || row < 0 || column > INT_MAX || row > INT_MAX) return false;
    const uint8_t *byte = fog->GetCell(int(column), int(row));
    return byte && (*byte & FOG_Counter) != 0;
  }

  bool Carries(int32_t holder, int32_t typeId) {
    if (typeId == 0 || !Host.Types.GetType(typeId)) return false;
    const world_object *obj = NamedObject(Unit, holder);
    const unit_object *unit = As<unit_object>(obj);
    if (!unit || !obj->Type || !IsUnitFamily(obj->Type->GetKind())) return false;
    for (const carried_item &item : unit->Items)
      if (item.TypeID == typeId) return true;
    return false;
  }

  // At least count units aboard: a vehicle's crew members or a building's
  // occupants (the ids that still name one of its units); no object of
  // another kind passes (infantry fails whatever the count).
  static bool HoldsAtLeast(world_object *obj, int32_t count) {
    int64_t aboard = 0;
    if (const vehicle_object *vehicle = As<vehicle_object>(obj)) {
      for (std::size_t i = 0; i < vehicle->Crew().Size(); ++i)
        aboard += vehicle->CrewMember(i) != nullptr;
      return aboard >= count;
    }
    if (const building_object *building = As<building_object>(obj)) {
      for (int32_t id : building->Occupants)
        aboard += building->ResolveOccupant(id) != nullptr;
      return aboard >= count;
    }
    return false;
  }

  bool Hostile(const world_object *obj, int32_t side) const {
    return obj && IsHostile(side != 0 ? side : Self.Side, *obj);
  }

  behaviour_unit &Unit;
  world_object &Self;
  world &Host;
  object_array<world_object> &List;
};

} // namespace

bool trigger_rule::Test(behaviour_unit &unit) {
  bool holds = false;
  if (Kind == TEST_Countdown) {
    holds = CountDown(Params[0], Params[1]);
  } else if (world *host = unit.World()) {
    search_lists::lease lease(host->Searches);
    holds = lease.List && rule_view(unit, *host, *lease.List).Holds(Kind, Params);
  }
  return Negate ? !holds : holds;
}
