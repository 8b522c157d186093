/*
 * Flies shells and lays mines in a fresh range for each case, and checks when they end and whom
 * they hurt. A flight case sets the gun and shell first, fires, steps the world until no
 * projectile is left, then reads the step count, the targets' Health and the list of noted hits.
 * Mines need no shot, so their tests place soldiers near them and look the mine up by id after a
 * set number of steps.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/random_table.h"
#include "tests/world/weapons/weapon_fixtures.h"

using namespace weapon_fixtures;

namespace {

// The gun fires the aimed projectile type at the speed given.
void Projectiles(range &r, int32_t speed) {
  // Replaces the instant ammunition the range starts with, so this has to come before Fire.
  r.Gun().AmmoType = TYPE_Shell;
  r.Gun().ShotSpeed = speed;
}

// Steps until no projectile is left (at most limit steps): the steps taken.
int StepsUntilLanded(range &r, int limit, std::vector<point3d> *path = nullptr) {
  // Counting from 1 makes the result the step in which the last projectile went. A range with
  // nothing in flight also gives 1, and running out of steps gives -1.
  for (int n = 1; n <= limit; ++n) {
    r.W().Step(1);
    std::vector<projectile_object *> left = r.Projectiles();
    if (left.empty()) return n;
    // Only steps that leave a projectile flying are recorded, so a flight of n steps gives n - 1
    // points.
    if (path) path->push_back({left[0]->X, left[0]->Y, left[0]->Z});
  }
  return -1;
}

TEST(AimedFlights, AFastProjectileArrivesInsteadOfFlyingPastItsAimPoint) {
  // The aim point is 200 px off. At 45 px a step no step ends within 16 px
  // of it, and at 700 the first step would leave the world: both are
  // caught where their path passes the aim point and arrive on the next
  // step.
  struct speed_case {
    // At 8 px, 23 steps cover 184 px and leave 16, near enough to arrive on step 24. At 45 px,
    // step 4 ends 20 px short and step 5 passes the point, so it arrives on step 6.
    int32_t Speed;
    int Steps;
  } cases[] = {{8, 24}, {45, 6}, {100, 3}, {700, 2}};
  for (const speed_case &c : cases) {
    SCOPED_TRACE(c.Speed);
    range r;
    Projectiles(r, c.Speed);
    unit_object &shooter = r.Soldier(100, 100, 1);
    unit_object &target = r.Soldier(300, 100, 2);
    r.Fire(shooter, target);
    ASSERT_EQ(r.Projectiles().size(), 1u);
    EXPECT_EQ(StepsUntilLanded(r, 200), c.Steps);
    // Health counts in 256ths: 25600 is 100 points, and the shell's 30 take 7680, which leaves
    // 17920.
    EXPECT_EQ(target.Health, 25600 - 30 * 256);
    const auto hits = r.HitsOn(target.ID);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Attacker, EventArg(&shooter));
  }
}

TEST(AimedFlights, AProjectileVanishesWhenItsTargetIsRemovedAndFliesOnWhenItOnlyDies) {
  for (bool removed : {true, false}) {
    SCOPED_TRACE(removed);
    range r;
    Projectiles(r, 8);
    // Wide enough to reach the soldier 16 px beside the target, who shows whether the shell still
    // went off.
    r.Shell().DamageBlock[DAMAGE_Radius] = 20;
    unit_object &shooter = r.Soldier(100, 100, 1);
    unit_object &target = r.Soldier(300, 100, 2);
    unit_object &beside = r.Soldier(300, 116, 2);
    r.Fire(shooter, target);
    r.Steps(5);
    ASSERT_EQ(r.Projectiles().size(), 1u);
    if (removed)
      r.W().RemoveObject(target);
    else
      target.Health = 0;
    const int steps = StepsUntilLanded(r, 100);
    if (removed) {
      EXPECT_EQ(steps, 1);
      EXPECT_TRUE(r.Hits().empty());
      EXPECT_EQ(beside.Health, 25600);
    } else {
      // Five of the 24 steps this distance takes at speed 8 are already flown, so about 19 remain.
      EXPECT_GT(steps, 10);
      EXPECT_LT(beside.Health, 25600);
    }
  }
}

TEST(AimedFlights, ADirectProjectileHitsOnlyItsTargetAndAnAreaOneHitsAFriendlyTargetTwice) {
  // A radius of 8 still counts as a direct hit and 9 is the first that spreads to the neighbour 4
  // px away. That neighbour is on side 2 in all four cases, so it stays an enemy of the shooter
  // even when the target is a friend.
  struct radius_case {
    int32_t Radius;
    bool Friendly;
    int HitsOnTarget;
    bool Beside;
  } cases[] = {{8, false, 1, false}, {8, true, 1, false}, {9, false, 1, true}, {9, true, 2, true}};
  for (const radius_case &c : cases) {
    SCOPED_TRACE(c.Radius * 10 + c.Friendly);
    range r;
    Projectiles(r, 20);
    r.Shell().DamageBlock[DAMAGE_Radius] = c.Radius;
    unit_object &shooter = r.Soldier(100, 100, 1);
    unit_object &target = r.Soldier(300, 100, c.Friendly ? 1 : 2);
    unit_object &beside = r.Soldier(300, 104, 2);
    r.Fire(shooter, target);
    ASSERT_GT(StepsUntilLanded(r, 50), 0);
    EXPECT_EQ(int(r.HitsOn(target.ID).size()), c.HitsOnTarget);
    EXPECT_EQ(!r.HitsOn(beside.ID).empty(), c.Beside);
  }
}

TEST(LobbedFlights, ALobbedShotAt100PxTakesAbout10StepsAndComesDownWhereItAimed) {
  for (int32_t mode : {int32_t(WEAPON_Straight), int32_t(WEAPON_Lobbed)}) {
    SCOPED_TRACE(mode);
    range r;
    Projectiles(r, 10);
    r.Gun().Mode = mode;
    unit_object &shooter = r.Soldier(200, 200, 1);
    unit_object &target = r.Soldier(300, 200, 2);
    r.Fire(shooter, target);
    std::vector<point3d> path;
    const int steps = StepsUntilLanded(r, 50, &path);
    // The highest point needs a path that is not empty; 100 px at 10 px a step gives several
    // points.
    const fixed top = std::max_element(path.begin(), path.end(), [](const point3d &a, const point3d &b) {
                        return a.z < b.z;
                      })->z;
    if (mode == WEAPON_Lobbed) {
      EXPECT_GE(steps, 9);
      EXPECT_LE(steps, 11);
      EXPECT_GT(top, fixed(20));
    } else {
      EXPECT_EQ(top, path.front().z);
    }
    EXPECT_EQ(target.Health, 25600 - 30 * 256);
  }
}

TEST(BallisticFlights, AShellIgnoresItsAimPointAndGoesOffOnlyWhereItLeavesTheWorld) {
  struct shell_case {
    int32_t Mode;
    int MinSteps, MaxSteps;
    bool HitsTarget;
  } cases[] = {
      // Straight on past the target to the world's edge at x = 512.
      {WEAPON_Straight, 31, 31, false},
      // Lobbed, it comes down past the aim point's height near the target
      // and goes off only below z = 0.
      {WEAPON_Lobbed, 12, 14, true},
  };
  for (const shell_case &c : cases) {
    SCOPED_TRACE(c.Mode);
    range r;
    Projectiles(r, 10);
    r.Gun().Mode = c.Mode;
    r.Shell().Flags = WithSubclass(r.Shell().Flags, FLIGHT_Ballistic);
    // The lobbed shell comes down only near the target, so it needs a radius to hurt it.
    r.Shell().DamageBlock[DAMAGE_Radius] = 30;
    r.Shell().DamageBlock[DAMAGE_ShellParts] = 12;
    r.Shell().DamageBlock[DAMAGE_ShellParts + 2] = 0;
    unit_object &shooter = r.Soldier(200, 200, 1);
    unit_object &target = r.Soldier(300, 200, 2);
    r.Fire(shooter, target);
    const int steps = StepsUntilLanded(r, 60);
    EXPECT_GE(steps, c.MinSteps);
    EXPECT_LE(steps, c.MaxSteps);
    EXPECT_EQ(target.Health < 25600, c.HitsTarget);
    EXPECT_EQ(r.HitsOn(shooter.ID).empty(), true);
  }
}

TEST(Mines, AMineLooksForEnemiesEvery16StepsOfItsLife) {
  range r;
  projectile_object &mine = r.LayMine(400, 400, 1, false);
  // The id is kept because the mine leaves the world when it goes off.
  const int32_t id = mine.ID;
  r.Steps(3);
  // The enemy comes after 3 steps, so a count begun at its arrival would stand at 13, not 16, when
  // the mine goes off.
  unit_object &enemy = r.Soldier(410, 405, 2);
  r.Steps(12);
  ASSERT_NE(r.W().Objects.GetObject(id), nullptr) << "15 steps";
  r.Steps(1);
  EXPECT_EQ(r.W().Objects.GetObject(id), nullptr) << "16 steps";
  EXPECT_LT(enemy.Health, 25600);
  ASSERT_EQ(r.HitsOn(enemy.ID).size(), 1u);
  // A mine is named as the attacker itself, whereas a shell names its shooter.
  EXPECT_EQ(r.HitsOn(enemy.ID)[0].Attacker, EventArg(&mine));
}

TEST(Mines, WhoSetsOffAMine) {
  struct mine_case {
    // A wise soldier escapes only a mine he can see. The mine's own side and the friendly side 3
    // do not set it off, and a mine of side 0 ignores side 2 as well.
    int32_t MineSide, EnemySide, EnemyType;
    bool Hidden, GoesOff;
  } cases[] = {
      {1, 2, TYPE_Soldier, false, true},    {1, 2, TYPE_WiseSoldier, false, false},
      {1, 2, TYPE_WiseSoldier, true, true}, {1, 1, TYPE_Soldier, true, false},
      {1, 3, TYPE_Soldier, true, false},    {0, 2, TYPE_Soldier, true, false},
  };
  for (const mine_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.MineSide << " " << c.EnemySide << " " << c.EnemyType << " "
                                    << c.Hidden);
    range r;
    const int32_t id = r.LayMine(400, 400, c.MineSide, c.Hidden).ID;
    r.Soldier(385, 390, c.EnemySide, c.EnemyType);
    // Three rounds of 16 steps, so a mine that stays has had several chances to go off.
    r.Steps(48);
    EXPECT_EQ(r.W().Objects.GetObject(id) == nullptr, c.GoesOff);
  }
}

} // namespace
