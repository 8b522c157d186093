#include <gtest/gtest.h>

#include "engine/random_table.h"
#include "tests/world/weapons/weapon_fixtures.h"

using namespace weapon_fixtures;

namespace {

void SetRandomPositions(int p) {
  random_index = random_index2 = p;
}

TEST(DirectShots, ATargetAtNoDistanceIsHitWhateverTheTableDraws) {
  range r;
  unit_object &shooter = r.Soldier(100, 100, 1);
  unit_object &target = r.Soldier(112, 100, 2); // touching: 0 px apart
  for (int p = 0; p < 256; ++p) {
    SetRandomPositions(p);
    // Health is restored before each shot: at 20 * 256 = 5120 a hit, the fifth would use up all
    // 25600.
    target.Health = 25600;
    r.Fire(shooter, target);
    ASSERT_EQ(target.Health, 25600 - 20 * 256) << p;
  }
  ASSERT_EQ(r.HitsOn(target.ID).size(), 256u);
  for (const auto &hit : r.HitsOn(target.ID)) {
    EXPECT_EQ(hit.Attacker, EventArg(&shooter));
    EXPECT_EQ(hit.Damage, 20 * 256);
  }
}

TEST(DirectShots, AMissStillTellsTheTargetWithNoDamage) {
  range r;
  // Accuracy 0: nothing hits at the weapon's range.
  unit_object &shooter = r.Soldier(100, 100, 1);
  unit_object &target = r.Soldier(312, 100, 2);
  // Steps of 17 from 0 to 255 give 16 positions, the number of hits expected below.
  for (int p = 0; p < 256; p += 17) {
    SetRandomPositions(p);
    r.Fire(shooter, target);
  }
  EXPECT_EQ(target.Health, 25600);
  const auto hits = r.HitsOn(target.ID);
  ASSERT_EQ(hits.size(), 16u);
  for (const auto &hit : hits)
    EXPECT_EQ(hit.Damage, 0);
}

TEST(DirectShots, ThereIsNoShotWithoutAnAmmunitionOrProjectileType) {
  range r;
  unit_object &shooter = r.Soldier(100, 100, 1);
  unit_object &target = r.Soldier(112, 100, 2);
  for (int32_t ammo : {0, 99, int32_t(TYPE_Soldier), int32_t(TYPE_Gun)}) {
    r.Gun().AmmoType = ammo;
    SetRandomPositions(0);
    r.Fire(shooter, target);
    // The position has not moved, so the shot is given up before anything is drawn.
    EXPECT_EQ(random_index, 0) << ammo;
  }
  EXPECT_TRUE(r.Hits().empty());
  EXPECT_EQ(target.Health, 25600);
}

TEST(AreaShots, TheBlastHurtsFriendsAndTheShooterAndSendsNoMissOfItsOwn) {
  range r;
  r.Ammo().DamageBlock[DAMAGE_Radius] = 40;
  // Accuracy 0 scatters nothing at any distance: the blast is the target's
  // centre (206, 106).
  unit_object &shooter = r.Soldier(170, 100, 1);
  unit_object &friendly = r.Soldier(200, 124, 1);
  unit_object &target = r.Soldier(200, 100, 2);
  unit_object &far = r.Soldier(300, 100, 1);
  r.Fire(shooter, target);
  // The falloff goes with the square of the larger axis distance of the
  // centres: 30 px of 40 leaves 112/256 of each part, 24 px 163/256.
  EXPECT_EQ(target.Health, 25600 - 20 * 256);
  // The parts 10, 5 and 5 are reduced one by one. At 30 px (1600 - 900) * 256 / 1600 = 112, so
  // 2560 becomes 1120 and 1280 becomes 560; at 24 px 163.84 is cut to 163.
  EXPECT_EQ(shooter.Health, 25600 - (1120 + 560 + 560));
  EXPECT_EQ(friendly.Health, 25600 - (1630 + 815 + 815));
  EXPECT_EQ(far.Health, 25600);
  for (unit_object *u : {&shooter, &friendly, &target})
    EXPECT_EQ(r.HitsOn(u->ID).size(), 1u) << u->ID;
  EXPECT_TRUE(r.HitsOn(far.ID).empty());
}

} // namespace

namespace {

TEST(FireActions, TheShotLeavesAtTheFireMomentAndThenThePaymentIsTaken) {
  range r;
  dir_anim_record fire(UA_Fire);
  fire.FrameCount = 8;
  fire.Speed = ANIM_Cycle / 8;
  r.Soldiers().Anims.PushBack(fire);
  r.Soldiers().FireMoment[0] = 50;
  r.Gun().AmmoPerShot = 3;
  r.Gun().ShotDelay = 7;
  unit_object &shooter = r.Soldier(100, 100, 1);
  unit_object &target = r.Soldier(112, 100, 2);
  shooter.Ammo = 10;
  ASSERT_EQ(shooter.Action.SetAction(shooter, unit_action(UA_Fire, target.ID), true), 0);
  // The shot leaves half way through the cycle of 8 steps, once.
  int shotAt = 0;
  for (int step = 1; step <= 8 && !shotAt; ++step) {
    r.Steps(1);
    if (!r.HitsOn(target.ID).empty()) shotAt = step;
  }
  EXPECT_GE(shotAt, 4);
  EXPECT_LE(shotAt, 5);
  r.Steps(8 - shotAt);
  ASSERT_EQ(r.HitsOn(target.ID).size(), 1u);
  EXPECT_EQ(target.Health, 25600 - 20 * 256);
  EXPECT_EQ(shooter.Ammo, 7);
  EXPECT_GT(shooter.Cooldown, 0);
}

} // namespace
