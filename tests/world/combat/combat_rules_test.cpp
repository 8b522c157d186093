#include "world/combat/combat_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "engine/random_table.h"
#include "tests/world/world_support.h"
#include "world/sides/fog_map.h"
#include "world/units/unit_object.h"
#include "world/units/unit_type.h"
#include "world/weapons/weapon_type.h"

using namespace world_testing;

namespace {

struct hit {
  world_object *Target;
  world_object *Source;
  event_arg Damage;
};

// A unit type (infantry or variant) that notes every EV_Hit its units get
// and may run a handler of the test inside the hit.
template <typename Base> class hit_recorder : public Base {
public:
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<hit_recorder>(*this); }
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    if (event == EV_Hit) {
      Hits.push_back({EventPointer<world_object>(subject), EventPointer<world_object>(a), b});
      if (OnHit) OnHit(*EventPointer<world_object>(subject));
    }
    return Base::Work(subject, event, a, b);
  }

  std::vector<hit> Hits;
  std::function<void(world_object &)> OnHit;
};

using infantry_type = hit_recorder<unit_type>;
using variant_type = hit_recorder<unit_variant_type>;

constexpr int32_t FIXTURE_Full = 25600;

// A world of 1024 px centred on the origin with open ground everywhere,
// sides 1 and 2 hostile to each other and side 3 a friend of side 1, an
// infantry type of 16 x 16 x 16 px and a plain active object type.
struct combat_world : small_world {
  combat_world() {
    World.Heights.Fill(0);
    for (int32_t side : {1, 2, 3})
      World.Sides.Maps.emplace_back(1, 1).SideId = side;
    World.Sides.Relations = {{0, -1, 1}, {-1, 0, -1}, {1, -1, 0}};
    infantry_type proto;
    proto.TypeID = 1;
    proto.Flags = uint32_t(TF_Active) | CLASS_Infantry;
    proto.SizeX = proto.SizeY = proto.SizeZ = fixed(16);
    proto.MaxHealth = FIXTURE_Full;
    Infantry = static_cast<infantry_type *>(World.Types.Add(proto));
    variant_type variant;
    variant.SetDefaults();
    variant.TypeID = 2;
    variant.Flags |= TF_Active;
    variant.SizeX = variant.SizeY = variant.SizeZ = fixed(16);
    variant.MaxHealth = FIXTURE_Full;
    Variant = static_cast<variant_type *>(World.Types.Add(variant));
    Thing = &AddType(3, true, 16, CLASS_Building);
  }

  unit_object &Soldier(int32_t x, int32_t y, int32_t side = 1, object_type *type = nullptr) {
    world_object *obj = Place(type ? *type : *Infantry, x, y);
    EXPECT_NE(As<unit_object>(obj), nullptr);
    obj->Side = side;
    return *As<unit_object>(obj);
  }
  std::vector<event_arg> DamagesTo(const world_object &target) const {
    std::vector<event_arg> out;
    for (const hit &h : Infantry->Hits)
      if (h.Target == &target) out.push_back(h.Damage);
    return out;
  }

  infantry_type *Infantry = nullptr;
  variant_type *Variant = nullptr;
  scripted_type *Thing = nullptr;
};

// A loose object with a box of whole pixels.
struct box_object : world_object {
  box_object(int32_t x, int32_t y, int32_t z, int32_t sx, int32_t sy, int32_t sz) {
    X = fixed(x);
    Y = fixed(y);
    Z = fixed(z);
    SizeX = fixed(sx);
    SizeY = fixed(sy);
    SizeZ = fixed(sz);
  }
};

// How many of the random table's values lie below the bound.
int DrawsBelow(int32_t bound) {
  int n = 0;
  for (int32_t v : random_table)
    n += v < bound;
  return n;
}

TEST(CombatRules, DistancesBetweenBoxesAndToPoints) {
  struct distance_case {
    const char *Name;
    box_object B;
    int32_t Gap; // raw
  } cases[] = {
      {"touching in x", {16, 0, 0, 8, 8, 8}, 0},
      {"overlapping", {4, 4, 4, 16, 16, 16}, 0},
      {"10 px apart in x, 20 in z", {26, 0, 36, 8, 8, 8}, 20 * 256},
      {"on the lower side in y", {0, -40, 0, 8, 8, 8}, 32 * 256},
  };
  const box_object a(0, 0, 0, 16, 16, 16);
  for (const distance_case &c : cases) {
    EXPECT_EQ(ObjectDistance(a, c.B).Raw, c.Gap) << c.Name;
    EXPECT_EQ(ObjectDistance(c.B, a).Raw, c.Gap) << c.Name;
  }
  // From the centre (a half size rounded down), the larger axis.
  const box_object odd(-10, 0, 0, 5, 5, 100);
  EXPECT_EQ(DistanceToPoint(odd, fixed(0), fixed(-3)).Raw, (10 * 256) - (5 * 256 >> 1));
  EXPECT_EQ(DistanceToPoint(odd, fixed(-30), fixed(40)).Raw, 40 * 256 - (5 * 256 >> 1));
  // Far corners of the coordinate range do not wrap.
  box_object far(0, 0, 0, 0, 0, 0);
  far.X = fixed::FromRaw(INT32_MAX);
  EXPECT_EQ(DistanceToPoint(far, fixed::FromRaw(INT32_MIN), fixed(0)).Raw, INT32_MAX);
}

TEST(CombatRules, DirectionsFromPositions) {
  const box_object a(0, 0, 0, 16, 16, 16);
  struct direction_case {
    int32_t X, Y;
    uint8_t Direction;
  } cases[] = {{100, 0, 128}, {0, 100, 192}, {0, -100, 64}, {-100, 0, 0}, {100, 100, 160}};
  for (const direction_case &c : cases) {
    const box_object b(c.X, c.Y, 0, 4, 4, 4);
    EXPECT_EQ(DirectionTo(a, b), c.Direction) << c.X << "," << c.Y;
    EXPECT_EQ(DirectionToPoint(a, fixed(c.X), fixed(c.Y)), c.Direction) << c.X << "," << c.Y;
  }
}

TEST(CombatRules, DeadShownAndTargetable) {
  combat_world w;
  unit_object &alive = w.Soldier(0, 0);
  alive.Health = 128; // half a point
  unit_object &dead = w.Soldier(40, 0);
  dead.Health = 0;
  unit_object &removed = w.Soldier(80, 0);
  w.World.RemoveObject(removed);
  world_object *thing = w.Place(*w.Thing, 120, 0);
  world_object *hidden = w.Place(*w.Thing, 160, 0);
  hidden->Flags |= OF_Hidden;

  struct state_case {
    const char *Name;
    const world_object *Obj;
    bool Dead, Shown, Targetable;
  } cases[] = {
      {"none", nullptr, true, false, false},    {"half a point of health", &alive, false, true, true},
      {"no health", &dead, true, true, false},  {"removed", &removed, true, true, false},
      {"not a unit", thing, false, true, true}, {"hidden", hidden, false, false, true},
  };
  for (const state_case &c : cases) {
    EXPECT_EQ(IsDead(c.Obj), c.Dead) << c.Name;
    EXPECT_EQ(IsShown(c.Obj), c.Shown) << c.Name;
    EXPECT_EQ(IsTargetable(c.Obj), c.Targetable) << c.Name;
  }
}

TEST(CombatRules, RelationsAndHostility) {
  combat_world w;
  unit_object &one = w.Soldier(0, 0, 1);
  unit_object &two = w.Soldier(40, 0, 2);
  unit_object &friendly = w.Soldier(80, 0, 3);
  unit_object &unknown = w.Soldier(120, 0, 9);
  EXPECT_EQ(GetRelation(one, two), -1);
  EXPECT_EQ(GetRelation(one, friendly), 1);
  EXPECT_EQ(GetRelation(one, unknown), 0);
  EXPECT_TRUE(IsHostile(1, two));
  EXPECT_TRUE(IsHostile(2, friendly));
  EXPECT_FALSE(IsHostile(1, friendly));
  EXPECT_FALSE(IsHostile(9, two));
  EXPECT_FALSE(IsHostile(2, unknown));
  // An object in no world stands toward nobody.
  box_object loose(0, 0, 0, 1, 1, 1);
  loose.Side = 2;
  EXPECT_FALSE(IsHostile(1, loose));
}

TEST(CombatRules, FindEnemiesInBoxTakesOnlyLiveShownHostiles) {
  combat_world w;
  unit_object &searcher = w.Soldier(0, 0, 1);
  unit_object &enemy = w.Soldier(40, 0, 2);
  w.Soldier(60, 0, 3);                     // a friend
  w.Soldier(80, 0, 0);                     // neutral
  w.Soldier(100, 0, 2).Health = 0;         // dead
  w.Soldier(120, 0, 2).Flags |= OF_Hidden; // hidden
  world_object *scenery = w.Place(w.AddType(5, true, 16, CLASS_Scenery), 140, 0);
  scenery->Side = 2; // not a kind that fights
  // An enemy building over four grid cells is found once.
  scripted_type &big = w.AddType(6, true, 200, CLASS_Building);
  world_object *building = w.Place(big, -300, -300);
  building->Side = 2;
  w.Soldier(400, 400, 2); // outside the box

  object_array<world_object> found;
  const box3d box(fixed(-400), fixed(-400), fixed(0), fixed(200), fixed(200), fixed(100));
  ASSERT_EQ(FindEnemiesInBox(searcher, found, box), 2);
  EXPECT_TRUE((found[0] == &enemy && found[1] == building) || (found[0] == building && found[1] == &enemy));
  for (world_object *o : found)
    EXPECT_FALSE(o->Flags & OF_Queried);

  searcher.Side = 0;
  found.PushBack(&enemy);
  EXPECT_EQ(FindEnemiesInBox(searcher, found, box), 0);
  EXPECT_TRUE(found.Empty());
}

TEST(CombatRules, NearestAndSortedByDistanceKeepTheOrderOfEquals) {
  box_object centre(0, 0, 0, 2, 2, 2);
  box_object a(50, 0, 0, 2, 2, 2), b(-48, 10, 0, 2, 2, 2), c(0, 20, 0, 2, 2, 2), d(12, -20, 0, 2, 2, 2);
  object_array<world_object> list;
  EXPECT_EQ(FindNearest(centre, list), nullptr);
  for (world_object *o : std::vector<world_object *>{&a, &b, &c, &d})
    list.PushBack(o);
  // c and d are both 18 px from centre's box; c comes first.
  EXPECT_EQ(FindNearest(centre, list), &c);

  // From (1, 1): a 50, b 48, c 20, d 20 (centres).
  SortByDistance(fixed(1), fixed(1), list);
  const std::vector<world_object *> expected = {&c, &d, &b, &a};
  EXPECT_EQ(std::vector<world_object *>(list.begin(), list.end()), expected);
}

TEST(CombatRules, LineOfSightOverTheHeightGrid) {
  combat_world w;
  world &host = w.World;
  // A wall of height 2 across x = 0 (cells of 16 px from -512).
  const int wallColumn = 512 / 16;
  for (int cy = 0; cy < host.Heights.Height(); ++cy)
    host.Heights.Set(wallColumn, cy, 2);
  struct sight_case {
    const char *Name;
    int32_t X0, Y0, X1, Y1;
    bool Clear;
  } cases[] = {
      {"both on one side", -200, -100, -20, 100, true},
      {"across the wall", -100, 0, 100, 0, false},
      {"from the wall's top", 4, 0, 200, 40, true},
      {"onto the wall's top", -200, 0, 8, 0, true},
      {"points far outside are limited to the grid", -9000, 0, 9000, 0, false},
  };
  for (const sight_case &c : cases)
    EXPECT_EQ(HasLineOfSightPoints(host, fixed(c.X0), fixed(c.Y0), fixed(c.X1), fixed(c.Y1)), c.Clear)
        << c.Name;

  // Between two objects' centres, either way.
  unit_object &west = w.Soldier(-100, 0), &east = w.Soldier(100, 0), &near = w.Soldier(-60, 40);
  EXPECT_FALSE(HasLineOfSight(west, east));
  EXPECT_FALSE(HasLineOfSight(east, west));
  EXPECT_TRUE(HasLineOfSight(west, near));
  box_object loose(0, 0, 0, 1, 1, 1);
  EXPECT_FALSE(HasLineOfSight(west, loose));
}

TEST(CombatRules, ApplyDamageToInfantryTakesTheWholeDamageAndReportsIt) {
  combat_world w;
  unit_object &shooter = w.Soldier(0, 0);
  unit_object &soldier = w.Soldier(100, 0, 2);
  w.Infantry->Hits.clear();
  ApplyDamage(&soldier, &shooter, fixed(10), fixed(5), fixed(5));
  EXPECT_EQ(soldier.Health, FIXTURE_Full - 20 * 256);
  ASSERT_EQ(w.Infantry->Hits.size(), 1u);
  EXPECT_EQ(w.Infantry->Hits[0].Source, &shooter);
  EXPECT_EQ(w.Infantry->Hits[0].Damage, 20 * 256);

  // Health stops at 0; the event carries the whole damage, and a source
  // may be missing.
  ApplyDamage(&soldier, nullptr, fixed(90), fixed(0), fixed(0));
  EXPECT_EQ(soldier.Health, 0);
  EXPECT_EQ(w.Infantry->Hits.back().Damage, 90 * 256);
  EXPECT_EQ(w.Infantry->Hits.back().Source, nullptr);

  // Parts as large as a file may hold add up without wrapping.
  unit_object &tough = w.Soldier(200, 0, 2);
  const fixed huge = fixed::FromRaw(INT32_MAX);
  ApplyDamage(&tough, nullptr, huge, huge, huge);
  EXPECT_EQ(tough.Health, 0);
  EXPECT_EQ(w.Infantry->Hits.back().Damage, INT32_MAX);
  // A negative total heals without wrapping either.
  tough.Health = INT32_MAX - 10;
  ApplyDamage(&tough, nullptr, fixed::FromRaw(INT32_MIN), fixed::FromRaw(INT32_MIN), fixed(0));
  EXPECT_EQ(tough.Health, INT32_MAX);

  // Variants are infantry too.
  unit_object &variant = w.Soldier(300, 0, 2, w.Variant);
  ApplyDamage(&variant, &shooter, fixed(1), fixed(2), fixed(3));
  EXPECT_EQ(variant.Health, FIXTURE_Full - 6 * 256);
  ASSERT_EQ(w.Variant->Hits.size(), 1u);
  EXPECT_EQ(w.Variant->Hits[0].Damage, 6 * 256);
}

TEST(CombatRules, ApplyDamageLeavesOtherKindsAndRemovedObjectsAlone) {
  combat_world w;
  int events = 0;
  w.Thing->OnEvent = [&](world_object &, int event) { events += event == EV_Hit; };
  world_object *building = w.Place(*w.Thing, 0, 0);
  EXPECT_EQ(ApplyDamage(building, nullptr, fixed(10), fixed(10), fixed(10)), 0);
  EXPECT_EQ(events, 0);

  unit_object &gone = w.Soldier(100, 0, 2);
  w.World.RemoveObject(gone);
  w.Infantry->Hits.clear();
  EXPECT_EQ(ApplyDamage(&gone, nullptr, fixed(10), fixed(0), fixed(0)), 0);
  EXPECT_EQ(gone.Health, FIXTURE_Full);
  EXPECT_TRUE(w.Infantry->Hits.empty());
  EXPECT_EQ(ApplyDamage(nullptr, nullptr, fixed(10), fixed(0), fixed(0)), 0);
}

TEST(CombatRules, AreaDamageFallsWithTheSquareOfTheDistance) {
  combat_world w;
  // Soldiers of 16 px: centres at x + 8. The blast at (8, 8), radius 64 px.
  unit_object &centre = w.Soldier(0, 0, 1);      // d 0: all of it
  unit_object &half = w.Soldier(32, 0, 2);       // d 32: 3/4
  unit_object &diagonal = w.Soldier(-32, 32, 2); // d 32 (the larger axis)
  unit_object &rim = w.Soldier(64, 0, 2);        // d 64: nothing, still hit
  unit_object &outside = w.Soldier(200, 0, 2);   // beyond the box
  unit_object &hidden = w.Soldier(0, -40, 2);
  hidden.Flags |= OF_Hidden;
  unit_object &dead = w.Soldier(-40, -40, 2);
  dead.Health = 0;
  unit_object &above = w.Soldier(0, 20, 2);
  w.World.Grid.Move(above, above.X, above.Y, fixed(40)); // over the box's 32 px
  w.Infantry->Hits.clear();

  ApplyAreaDamage(w.World, fixed(8), fixed(8), fixed(0), fixed(64), &centre, fixed(40), fixed(20), fixed(4));

  struct victim_case {
    const char *Name;
    unit_object &Unit;
    std::vector<event_arg> Damages;
  } cases[] = {
      {"at the point (the source itself)", centre, {64 * 256}},
      {"half the radius away", half, {48 * 256}},
      {"half the radius away on the larger axis", diagonal, {48 * 256}},
      {"at the radius", rim, {0}},
      {"beyond the box", outside, {}},
      {"hidden", hidden, {}},
      {"dead", dead, {}},
      {"above the box", above, {}},
  };
  for (const victim_case &c : cases) {
    EXPECT_EQ(w.DamagesTo(c.Unit), c.Damages) << c.Name;
    if (&c.Unit != &dead) {
      const int64_t lost = c.Damages.empty() ? 0 : c.Damages[0];
      EXPECT_EQ(c.Unit.Health, FIXTURE_Full - lost) << c.Name;
    }
  }

  // A blast of radius 0 deals nothing.
  const int32_t before = centre.Health;
  ApplyAreaDamage(w.World, fixed(8), fixed(8), fixed(0), fixed(0), nullptr, fixed(40), fixed(0), fixed(0));
  EXPECT_EQ(centre.Health, before);
}

TEST(CombatRules, AreaDamageScalesEachPartAndKeepsLargeValuesInRange) {
  combat_world w;
  unit_object &u = w.Soldier(32, 0, 2); // 3/4 of a blast at (8, 8) of radius 64
  w.Infantry->Hits.clear();
  // Each part is scaled on its own: 3/4 of 1/256 is 0.
  ApplyAreaDamage(w.World, fixed(8), fixed(8), fixed(0), fixed(64), nullptr, fixed::FromRaw(1),
                  fixed::FromRaw(1), fixed::FromRaw(1));
  EXPECT_EQ(w.DamagesTo(u), std::vector<event_arg>{0});

  // The largest parts and a radius that reaches over the world.
  u.Health = FIXTURE_Full;
  const fixed huge = fixed::FromRaw(INT32_MAX);
  ApplyAreaDamage(w.World, fixed(8), fixed(8), fixed(0), huge, nullptr, huge, huge, huge);
  EXPECT_EQ(u.Health, 0);
  EXPECT_EQ(w.DamagesTo(u).back(), INT32_MAX);

  // A radius of 1/256 px inside a soldier 7 px from its centre: far
  // beyond the radius, so nothing, but a hit all the same.
  unit_object &wide = w.Soldier(300, 300, 2);
  ApplyAreaDamage(w.World, fixed(301), fixed(301), fixed(0), fixed::FromRaw(1), nullptr, fixed(10), fixed(0),
                  fixed(0));
  EXPECT_EQ(wide.Health, FIXTURE_Full);
  EXPECT_EQ(w.DamagesTo(wide), std::vector<event_arg>{0});
}

TEST(CombatRules, AreaDamageSetOffInsideAHitKeepsTheOuterBlastsVictims) {
  combat_world w;
  std::vector<unit_object *> near;
  for (int i = 0; i < 4; ++i)
    near.push_back(&w.Soldier(-40 + 20 * i, 0, 2));
  std::vector<unit_object *> far;
  for (int i = 0; i < 3; ++i)
    far.push_back(&w.Soldier(300 + 20 * i, 300, 2));
  // The first near soldier hit blows up and hurts everyone around the far
  // point; one of those in turn sets off a third blast.
  int blasts = 0;
  w.Infantry->OnHit = [&](world_object &target) {
    if (&target == near[0] && blasts == 0) {
      ++blasts;
      ApplyAreaDamage(w.World, fixed(328), fixed(308), fixed(0), fixed(100), nullptr, fixed(1), fixed(0),
                      fixed(0));
    } else if (&target == far[1] && blasts == 1) {
      ++blasts;
      ApplyAreaDamage(w.World, fixed(-400), fixed(-400), fixed(0), fixed(50), nullptr, fixed(1), fixed(0),
                      fixed(0));
    }
  };
  w.Infantry->Hits.clear();
  ApplyAreaDamage(w.World, fixed(0), fixed(8), fixed(0), fixed(100), nullptr, fixed(2), fixed(0), fixed(0));
  EXPECT_EQ(blasts, 2);
  for (unit_object *u : near)
    EXPECT_EQ(w.DamagesTo(*u).size(), 1u) << "near soldier at " << u->X.ToInt();
  for (unit_object *u : far)
    EXPECT_EQ(w.DamagesTo(*u).size(), 1u) << "far soldier at " << u->X.ToInt();
  EXPECT_EQ(w.World.Searches.Depth(), 0u);
}

// Shots of a weapon from a soldier at the origin at a target dist px away,
// one from each position of the random table: how many hit.
struct range_setup {
  combat_world W;
  weapon_type Weapon;
  unit_object &Shooter = W.Soldier(0, 0, 1);
  unit_object &Target;

  range_setup(int32_t accuracy, int32_t range, int32_t dist, bool lying)
      : Target(W.Soldier(16 + dist, 0, 2)) {
    Weapon.SetDefaults();
    Weapon.Accuracy = accuracy;
    Weapon.Range = range;
    Target.Lying = lying ? 1 : 0;
  }
  int HitsOfAFullTurn() {
    int hits = 0;
    for (int p = 0; p < 256; ++p) {
      random_index = p;
      const int second = random_index2;
      hits += RollDirectHit(Weapon, Shooter, Target);
      EXPECT_EQ(random_index, (p + 1) & 0xFF);
      EXPECT_EQ(random_index2, second);
    }
    return hits;
  }
};

TEST(CombatRules, DirectHitChanceOverAFullTurnOfTheRandomTable) {
  // The shots that hit are the draws below the chance as a share of 256.
  struct chance_case {
    const char *Name;
    int32_t Accuracy, Range, Dist;
    bool Lying;
    int32_t HitBelow;
  } cases[] = {
      {"point blank", 10, 200, 0, false, 256},
      {"at the range, accuracy 50", 50, 200, 200, false, 128},
      {"half the range, accuracy 50", 50, 200, 100, false, 192},
      {"lying at the range (about 14 %)", 50, 200, 200, true, 36},
      {"twice the range", 50, 200, 400, false, 0},
      {"no range counts as 1 px", 50, 0, 1, false, 128},
  };
  for (const chance_case &c : cases) {
    range_setup s(c.Accuracy, c.Range, c.Dist, c.Lying);
    EXPECT_EQ(s.HitsOfAFullTurn(), DrawsBelow(c.HitBelow)) << c.Name;
  }
  // The table draws about evenly: half the shots at the range.
  EXPECT_NEAR(DrawsBelow(128), 128, 16);
}

TEST(CombatRules, DirectHitLimitOfFileValuesStaysInRange) {
  range_setup s(INT32_MAX, 1, 0, false);
  s.Target.X = fixed::FromRaw(INT32_MAX);
  s.Shooter.X = fixed::FromRaw(INT32_MIN);
  // 256 x accuracy far beyond 25600 and the greatest distance: a limit
  // that every draw meets.
  EXPECT_EQ(DirectHitLimit(s.Weapon, s.Shooter, s.Target), INT32_MAX);
  s.Weapon.Accuracy = INT32_MIN;
  EXPECT_EQ(DirectHitLimit(s.Weapon, s.Shooter, s.Target), INT32_MIN);
}

TEST(CombatRules, ScatterGrowsWithDistanceAndStaysAroundTheTarget) {
  {
    range_setup s(40, 200, 0, false);
    EXPECT_EQ(ScatterRadius(s.Weapon, s.Shooter, s.Target).Raw, 0);
    const point3d p = ScatterAimPoint(s.Weapon, s.Shooter, s.Target, fixed(7));
    EXPECT_EQ(p.x, s.Target.X + 8);
    EXPECT_EQ(p.y, s.Target.Y + 8);
    EXPECT_EQ(p.z, fixed(7));
  }
  range_setup s(40, 200, 200, false);
  const fixed e = ScatterRadius(s.Weapon, s.Shooter, s.Target);
  // trunc (256 x 40 / 200) = 51 per pixel over 200 px.
  EXPECT_EQ(e.Raw, 51 * 200);
  EXPECT_EQ(ScatterRadius(s.Weapon, s.Target, s.Shooter).Raw, e.Raw);
  const fixed cx = s.Target.X + 8, cy = s.Target.Y + 8;
  for (int p = 0; p < 256; ++p) {
    random_index2 = p;
    const int first = random_index;
    const point3d aim = ScatterAimPoint(s.Weapon, s.Shooter, s.Target, fixed(0));
    EXPECT_EQ(random_index2, (p + 2) & 0xFF);
    EXPECT_EQ(random_index, first);
    // x takes the first draw.
    EXPECT_EQ(aim.x.Raw - cx.Raw, (int64_t(random_table[(p + 1) & 0xFF]) * 2 * e.Raw >> 8) - e.Raw);
    EXPECT_GE(aim.y.Raw, cy.Raw - e.Raw);
    EXPECT_LT(aim.y.Raw, cy.Raw + e.Raw);
  }

  // No range and file-sized values give a scatter within the range.
  s.Weapon.Range = 0;
  s.Weapon.Accuracy = INT32_MAX;
  s.Target.X = fixed::FromRaw(INT32_MAX);
  EXPECT_EQ(ScatterRadius(s.Weapon, s.Shooter, s.Target).Raw, INT32_MAX);
  ScatterAimPoint(s.Weapon, s.Shooter, s.Target, fixed(0));
}

} // namespace
