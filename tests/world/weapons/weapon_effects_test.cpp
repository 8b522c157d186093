#include <gtest/gtest.h>

#include "engine/random_table.h"
#include "tests/world/weapons/weapon_fixtures.h"

using namespace weapon_fixtures;

namespace {

constexpr int32_t FIXTURE_Effect = 40;

TEST(ShotEffects, TheFlashLeavesTheMuzzleAndDriftsAlongTheFacing) {
  range r;
  r.Effect(FIXTURE_Effect);
  r.Gun().FlashType = FIXTURE_Effect;
  r.Soldiers().MuzzleStanding[0] = -10;
  r.Soldiers().MuzzleStanding[2] = 4;
  unit_object &shooter = r.Soldier(100, 100, 1);
  unit_object &target = r.Soldier(112, 100, 2);
  // Facing larger x (128): the muzzle lies 10 px ahead of the centre, 4 px
  // above it.
  shooter.Facing = 128;
  r.Fire(shooter, target);
  const std::vector<particle_object *> flashes = r.Particles(FIXTURE_Effect);
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(flashes[0]->X, fixed(116));
  EXPECT_EQ(flashes[0]->Y, fixed(106));
  EXPECT_EQ(flashes[0]->Z, fixed(16));
  // The reach of the offset (10.77 px) per step, along the facing.
  EXPECT_EQ(flashes[0]->Velocity.x.Raw, 2757);
  EXPECT_EQ(flashes[0]->Velocity.y.Raw, 0);
  EXPECT_EQ(flashes[0]->LifeTotal, 20);
}

TEST(ShotEffects, OnlyParticleTypesServeAsFlashImpactTrailAndExplosion) {
  // Types of other kinds named in those places: a soldier, a weapon, a
  // plain object and one the level does not hold.
  for (int32_t other : {int32_t(TYPE_Soldier), int32_t(TYPE_Gun), int32_t(FIXTURE_Effect + 1), 99}) {
    SCOPED_TRACE(other);
    range r;
    world_testing::scripted_type plain;
    plain.TypeID = FIXTURE_Effect + 1;
    plain.SizeX = plain.SizeY = plain.SizeZ = fixed(4);
    r.W().Types.Add(plain);
    r.Gun().FlashType = r.Gun().ImpactEffectType = r.Gun().TrailType = other;
    r.Mine().DamageBlock[DAMAGE_ExplosionType] = other;
    unit_object &shooter = r.Soldier(100, 100, 1);
    unit_object &far = r.Soldier(312, 100, 2);
    const std::size_t before = r.LiveObjects();
    // A miss, a projectile's flight and end, and a mine going off.
    r.Fire(shooter, far);
    r.Gun().AmmoType = TYPE_Shell;
    r.Gun().ShotSpeed = 20;
    r.Fire(shooter, far);
    r.LayMine(0, 0, 1, true);
    r.Soldier(4, 4, 2);
    r.Steps(16);
    EXPECT_EQ(r.LiveObjects(), before + 1) << "the second enemy alone is left";
  }
}

TEST(ShotEffects, AMissShowsTheImpactNearTheTargetAndAProjectileItsImpactWhereItEnds) {
  range r;
  r.Effect(FIXTURE_Effect);
  r.Gun().ImpactEffectType = FIXTURE_Effect;
  unit_object &shooter = r.Soldier(100, 100, 1);
  unit_object &target = r.Soldier(312, 100, 2);
  // A sure miss: within 20 px of the target's centre (318, 106) in x and
  // y, and up to 8 px above its foot.
  for (int p = 0; p < 256; p += 51) {
    random_index = p;
    r.Fire(shooter, target);
  }
  const std::vector<particle_object *> misses = r.Particles(FIXTURE_Effect);
  ASSERT_EQ(misses.size(), 6u);
  for (particle_object *m : misses) {
    EXPECT_GE(m->X + fixed(2), fixed(298));
    EXPECT_LE(m->X + fixed(2), fixed(338));
    EXPECT_GE(m->Y + fixed(2), fixed(86));
    EXPECT_LE(m->Y + fixed(2), fixed(126));
    EXPECT_LE(m->Z, fixed(8));
  }
  r.Steps(30);
  ASSERT_TRUE(r.Particles(FIXTURE_Effect).empty());

  r.Gun().AmmoType = TYPE_Shell;
  r.Gun().ShotSpeed = 20;
  r.Fire(shooter, target);
  r.Steps(12);
  ASSERT_TRUE(r.Projectiles().empty());
  const std::vector<particle_object *> ends = r.Particles(FIXTURE_Effect);
  ASSERT_EQ(ends.size(), 1u);
  // Centred on the projectile where it arrived, 16 px short of the aim
  // point at most.
  EXPECT_GE(ends[0]->X, fixed(300));
  EXPECT_LE(ends[0]->X, fixed(320));
}

TEST(ShotEffects, WideTrailsAreLeftEveryOtherStepAndTakeTheirLifeAsTheirFlagsSay) {
  struct trail_case {
    int Width;
    int32_t Flags;
    std::size_t After8Steps;
    int32_t Life;
  } cases[] = {
      {40, 0, 4, 10}, {33, PF_LifeFromAnimation, 4, 20}, {32, 0, 8, 10}, {8, PF_LifeFromAnimation, 8, 20}};
  for (const trail_case &c : cases) {
    SCOPED_TRACE(c.Width);
    range r;
    r.Effect(FIXTURE_Effect, c.Width, c.Flags);
    r.Gun().TrailType = FIXTURE_Effect;
    r.Gun().AmmoType = TYPE_Shell;
    r.Gun().ShotSpeed = 8;
    unit_object &shooter = r.Soldier(100, 100, 1);
    unit_object &target = r.Soldier(300, 100, 2);
    r.Fire(shooter, target);
    r.Steps(8);
    const std::vector<particle_object *> trail = r.Particles(FIXTURE_Effect);
    ASSERT_EQ(trail.size(), c.After8Steps);
    for (particle_object *t : trail)
      EXPECT_EQ(t->LifeTotal, c.Life);
  }
}

TEST(ShotEffects, AMineThatGoesOffLeavesItsExplosion) {
  range r;
  r.Effect(FIXTURE_Effect);
  r.Mine().DamageBlock[DAMAGE_ExplosionType] = FIXTURE_Effect;
  projectile_object &mine = r.LayMine(400, 400, 1, true);
  const fixed x = mine.X, y = mine.Y;
  r.Soldier(405, 405, 2);
  r.Steps(16);
  const std::vector<particle_object *> blasts = r.Particles(FIXTURE_Effect);
  ASSERT_EQ(blasts.size(), 1u);
  // Its box centred on the mine's (8 x 8 px; the explosion 4 x 4).
  EXPECT_EQ(blasts[0]->X, x + fixed(2));
  EXPECT_EQ(blasts[0]->Y, y + fixed(2));
}

} // namespace
