#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "engine/random_table.h"
#include "tests/control/vehicles/vehicle_fixtures.h"
#include "world/combat/combat_rules.h"

using namespace vehicle_fixtures;

namespace {

// A vehicle type that notes the damage of each EV_Hit it is sent.
class hit_noting_type : public vehicle_type {
public:
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<hit_noting_type>(*this); }
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    if (event == EV_Hit) Hits.push_back(int32_t(b));
    return vehicle_type::Work(subject, event, a, b);
  }
  std::vector<int32_t> Hits;
};

constexpr int32_t FIXTURE_Soldier = 1;

struct VehicleDamage : ::testing::Test {
  VehicleDamage() { World.Hold(MakeSoldier(FIXTURE_Soldier, 0x13)); }
  // A vehicle of the subclass with a hull that ignores 10 health of a hit.
  vehicle_object &Vehicle(uint32_t subclass, int32_t cover) {
    auto t = std::make_unique<hit_noting_type>();
    t->vehicle_type::operator=(*MakeVehicle(++NextType, subclass, 4, {}));
    t->DamageThreshold = fixed(10).Raw;
    t->CrewCover = cover;
    Type = &World.Hold(std::move(t));
    vehicle_object &v = *As<vehicle_object>(&World.Spawn(*Type, 0, 0));
    Behave(v, BEHAVIOUR_Trigger, 0);
    v.Side = 1;
    return v;
  }
  unit_object &Crew(vehicle_object &v) {
    unit_object &u = World.Spawn(*World.FindType(FIXTURE_Soldier), 200, 200);
    u.Side = 1;
    u.Health = 1 << 30;
    PutAboard(v, u, UNIT_NoSeat);
    return u;
  }
  static void Hit(world_object &target, int first, int second, int third) {
    ApplyDamage(&target, nullptr, fixed(first), fixed(second), fixed(third));
  }

  mini_world World{32, 32};
  hit_noting_type *Type = nullptr;
  int32_t NextType = 10;
};

} // namespace

// The hull loses the first part less 10, but no less than 0 and no more than it has: 25 costs 15,
// 5 costs 0, and 200 would cost 190 but stops at 100. A new vehicle and type per case keep Hits to
// one entry.
TEST_F(VehicleDamage, TheHullIgnoresItsThresholdOfTheFirstPartAndNothingElse) {
  struct hit_case {
    int First, Second, Third;
    int Lost; // health units
  } cases[] = {{25, 50, 50, 15}, {10, 50, 50, 0}, {5, 0, 0, 0}, {200, 0, 0, 100}};
  for (const hit_case &c : cases) {
    SCOPED_TRACE(c.First);
    vehicle_object &v = Vehicle(VEHICLE_Car, VEHICLE_DefaultCrewCover);
    v.Health = fixed(100).Raw;
    Hit(v, c.First, c.Second, c.Third);
    EXPECT_EQ(v.Health, fixed(100 - c.Lost).Raw);
    // The hit is told with the first part, also when the hull took nothing.
    EXPECT_EQ(Type->Hits, std::vector<int32_t>{fixed(c.First).Raw});
  }
}

// Cover 0 lets nearly every hit through to a car's crew, so a rider unhurt after 20 hits shows
// that the shuttle itself is exempt.
TEST_F(VehicleDamage, AShuttleTakesNothingAndHearsNothing) {
  vehicle_object &shuttle = Vehicle(VEHICLE_Shuttle, 0);
  unit_object &rider = Crew(shuttle);
  const int32_t health = shuttle.Health, riderHealth = rider.Health;
  for (int i = 0; i < 20; ++i)
    Hit(shuttle, 500, 500, 500);
  EXPECT_EQ(shuttle.Health, health);
  EXPECT_EQ(rider.Health, riderHealth);
  EXPECT_TRUE(Type->Hits.empty());
  EXPECT_TRUE(IsTargetable(&shuttle));
}

TEST_F(VehicleDamage, HitsTheCoverLetsThroughPassWholeToOneCrewMember) {
  vehicle_object &v = Vehicle(VEHICLE_Car, VEHICLE_DefaultCrewCover);
  unit_object &a = Crew(v), &b = Crew(v);
  int passed = 0;
  const int hits = 256;
  for (int i = 0; i < hits; ++i) {
    // Two crew of 2^30 raw health add up to 2^31, one more than int32_t can hold.
    const int64_t before = int64_t(a.Health) + b.Health;
    // Refilled each round, since a hit costs the hull 20 - 10 = 10 and ten would use it up.
    v.Health = fixed(100).Raw;
    Hit(v, 20, 5, 1);
    const int64_t lost = before - (int64_t(a.Health) + b.Health);
    // The whole damage or none of it.
    if (lost != 0) {
      // For the crew all three parts count and no threshold is taken off: 20 + 5 + 1.
      EXPECT_EQ(lost, fixed(26).Raw);
      ++passed;
    }
    EXPECT_EQ(v.Health, fixed(90).Raw);
  }
  // Integer division makes the limits 89 and 166, so 90 to 165 hits must pass.
  EXPECT_GT(passed, hits * 35 / 100);
  EXPECT_LT(passed, hits * 65 / 100);
  EXPECT_LT(a.Health, 1 << 30);
  EXPECT_LT(b.Health, 1 << 30);
}

TEST_F(VehicleDamage, CoverDecidesHowOftenTheCrewIsHit) {
  struct cover_case {
    int32_t Cover;
    int Least, Most; // hits of 256 that reach the crew
  } cases[] = {{0, 250, 256}, {100, 0, 0}, {90, 1, 40}};
  for (const cover_case &c : cases) {
    SCOPED_TRACE(c.Cover);
    vehicle_object &v = Vehicle(VEHICLE_Car, c.Cover);
    unit_object &u = Crew(v);
    int reached = 0;
    for (int i = 0; i < 256; ++i) {
      const int32_t before = u.Health;
      // A first part of 1 is under the hull's threshold of 10, so only the crew's health can
      // change, however often this is repeated.
      Hit(v, 1, 0, 0);
      reached += u.Health != before;
    }
    EXPECT_GE(reached, c.Least);
    EXPECT_LE(reached, c.Most);
  }
  // A draw of 0 never passes, even without cover.
  int zero = -1;
  for (int i = 0; i < 256 && zero < 0; ++i)
    if (random_table[i] == 0) zero = i;
  if (zero >= 0) {
    vehicle_object &v = Vehicle(VEHICLE_Car, 0);
    unit_object &u = Crew(v);
    // Leaves the index one entry before the zero, so that the next draw steps onto it; a zero at 0
    // gives 255.
    random_index = (zero + 255) % 256;
    const int32_t before = u.Health;
    Hit(v, 1, 0, 0);
    EXPECT_EQ(u.Health, before);
  }
}

// The crew list names a soldier of side 2 aboard a vehicle of side 1. Cover 0 would let nearly
// every hit through, yet only the hull pays, 20 a hit.
TEST_F(VehicleDamage, AStaleCrewIdHurtsNobodyButTheHull) {
  vehicle_object &v = Vehicle(VEHICLE_Car, 0);
  unit_object &enemy = World.Spawn(*World.FindType(FIXTURE_Soldier), 100, 100);
  enemy.Side = 2;
  array<int32_t> ids;
  ids.PushBack(enemy.ID);
  v.SetCrew(ids);
  const int32_t before = enemy.Health;
  for (int i = 0; i < 16; ++i)
    Hit(v, 30, 0, 0);
  EXPECT_EQ(enemy.Health, before);
  EXPECT_LT(v.Health, v.UnitType()->MaxHealth);
}

TEST_F(VehicleDamage, AVehicleIsWorthAttackingOnlyWhileItHasACrew) {
  vehicle_object &v = Vehicle(VEHICLE_Tank, VEHICLE_DefaultCrewCover);
  EXPECT_FALSE(IsTargetable(&v));
  unit_object &u = Crew(v);
  EXPECT_TRUE(IsTargetable(&v));
  v.Health = 0;
  EXPECT_FALSE(IsTargetable(&v));
  // With health above 0 again, only the empty crew can explain the last refusal.
  v.Health = 100;
  v.LetOff(u.ID);
  EXPECT_FALSE(IsTargetable(&v));
}
