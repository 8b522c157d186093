#include <gtest/gtest.h>

#include "engine/random_table.h"
#include "tests/world/weapons/weapon_fixtures.h"

using namespace weapon_fixtures;

namespace {

// Two squads fire at each other with every kind of shot while mines wait
// between them: the world's state hash after the fight.
uint64_t Fight() {
  random_index = random_index2 = 77;
  range r;
  r.Gun().Accuracy = 40;
  r.Shell().DamageBlock[DAMAGE_Radius] = 12;
  std::vector<unit_object *> west, east;
  for (int i = 0; i < 4; ++i) {
    west.push_back(&r.Soldier(-200, -60 + 40 * i, 1));
    east.push_back(&r.Soldier(100, -60 + 40 * i, 2));
  }
  r.LayMine(-40, -20, 2, true);
  r.LayMine(-40, 40, 1, false);
  // The shots, in turn: direct, area, aimed, lobbed, ballistic.
  const struct shot {
    int32_t Ammo, Radius, Speed, Mode;
    uint32_t Flight;
  } shots[] = {{TYPE_Ammo, 0, 0, WEAPON_Straight, FLIGHT_Aimed},
               {TYPE_Ammo, 30, 0, WEAPON_Straight, FLIGHT_Aimed},
               {TYPE_Shell, 0, 12, WEAPON_Straight, FLIGHT_Aimed},
               {TYPE_Shell, 0, 9, WEAPON_Lobbed, FLIGHT_Aimed},
               {TYPE_Shell, 0, 9, WEAPON_Lobbed, FLIGHT_Ballistic}};
  for (int round = 0; round < 40; ++round) {
    const shot &s = shots[round % 5];
    r.Gun().AmmoType = s.Ammo;
    r.Ammo().DamageBlock[DAMAGE_Radius] = s.Radius;
    r.Gun().ShotSpeed = s.Speed;
    r.Gun().Mode = s.Mode;
    r.Shell().Flags = WithSubclass(r.Shell().Flags, s.Flight);
    unit_object &a = *west[size_t(round) % west.size()];
    unit_object &b = *east[size_t(round * 3) % east.size()];
    r.Fire(a, b);
    r.Fire(b, a);
    r.Steps(3);
    // A soldier walks into the mines now and then.
    if (round % 8 == 0) r.Soldier(-44 + round, -20 + round, 1);
  }
  r.Steps(60);
  EXPECT_TRUE(world_testing::CheckWorld(r.W()));
  EXPECT_GT(r.Hits().size(), 20u);
  return r.W().StateHash();
}

TEST(WeaponDeterminism, AFightOfEveryKindOfShotGivesTheSameStateHashTwice) {
  const uint64_t first = Fight();
  EXPECT_EQ(Fight(), first);
}

} // namespace
