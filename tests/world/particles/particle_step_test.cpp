#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/random_table.h"
#include "engine/trig_tables.h"
#include "tests/world/world_support.h"
#include "world/particles/particle_object.h"
#include "world/particles/particle_type.h"
#include "world/units/unit_type.h"
#include "world/weapons/weapon_type.h"

using namespace world_testing;

namespace {

// A world of 1024 x 1024 x 512 px (x and y from -512 to 512, z from -256 to
// 256) holding a particle type (1, 4 px, ticked) and an emitter type (2,
// 64 px, ticked, spawning type 1).
struct particles : ::testing::Test {
  // gtest builds a new fixture for each test, so this runs before every one of them. The random
  // indexes are globals: without the reset, the draws of one test would depend on the tests run
  // before it. The particle type is registered here, but the emitter type is not, because tests
  // first change its fields.
  particles() {
    BuildTrigTables();
    random_index = random_index2 = 0;
    Particle.TypeID = 1;
    Particle.Flags = TF_Active;
    Particle.SizeX = Particle.SizeY = Particle.SizeZ = fixed(4);
    W.Types.Add(Particle);
    Emitter.TypeID = 2;
    Emitter.Flags = TF_Active;
    Emitter.SizeX = Emitter.SizeY = Emitter.SizeZ = fixed(64);
    Emitter.ParticleType = 1;
    // Equal bounds give a fixed life, long enough that no particle dies while a test counts births
    // over a few steps.
    Emitter.LifeMin = Emitter.LifeMax = 1000;
  }
  // Looks the type up in the world's table, so a change made through the reference affects the
  // particles the world steps, which editing the fixture's Particle is not shown to do.
  particle_type &ParticleType() { return static_cast<particle_type &>(*W.FindType(1)); }
  emitter_type &AddEmitterType() { return static_cast<emitter_type &>(*W.Types.Add(Emitter)); }

  // A particle of type 1 at a point in whole pixels with a velocity and a
  // life.
  particle_object &Spawn(int32_t x, int32_t y, int32_t z, point3d v = point3d(), int32_t life = 100) {
    particle_object *p = As<particle_object>(W.SpawnObject(ParticleType(), fixed(x), fixed(y), fixed(z)));
    EXPECT_NE(p, nullptr);
    p->Velocity = v;
    p->LifeTotal = p->LifeLeft = life;
    return *p;
  }
  // Live objects of a type.
  int Live(int32_t typeId) {
    int n = 0;
    for (std::size_t i = 0; i < W.Objects.ActiveSlots(); ++i)
      if (world_object *o = W.Objects.ActiveSlot(i);
          o && !(o->Flags & OF_Removed) && o->Type->TypeID == typeId)
        ++n;
    for (std::size_t i = 0; i < W.Objects.OtherSlots(); ++i)
      if (world_object *o = W.Objects.OtherSlot(i);
          o && !(o->Flags & OF_Removed) && o->Type->TypeID == typeId)
        ++n;
    return n;
  }
  bool Alive(int32_t id) { return W.Objects.GetObject(id) != nullptr; }

  small_world Small;
  world &W = Small.World;
  particle_type Particle;
  emitter_type Emitter;
};

point3d Px(int32_t x, int32_t y, int32_t z) {
  return point3d(fixed(x), fixed(y), fixed(z));
}

TEST_F(particles, EmittersSpreadTheirCountOverEachOnPhase) {
  struct row {
    const char *Name;
    int32_t Count, OnTicks, OffTicks;
    std::vector<int> PerStep;
  } rows[] = {
      {"five over ten steps, every second step",
       5,
       10,
       3,
       {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1}},
      {"twenty-five over ten steps", 25, 10, 2, {2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 0, 0, 2, 3}},
      {"three over ten, exactly", 3, 10, 1, {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"an off phase of no steps never ends: one burst", 2, 2, 0, {1, 1, 0, 0, 0, 0}},
      {"an on phase of no steps spawns nothing", 5, 0, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const row &r : rows) {
    W.Objects.Clear();
    W.Grid.Clear();
    Emitter.TypeID = 10 + int32_t(&r - rows);
    Emitter.Count = r.Count;
    Emitter.OnTicks = r.OnTicks;
    Emitter.OffTicks = r.OffTicks;
    emitter_type &type = AddEmitterType();
    ASSERT_NE(As<emitter_object>(W.SpawnObject(type, fixed(0), fixed(0), fixed(0))), nullptr);
    std::vector<int> perStep;
    int before = 0;
    for (std::size_t i = 0; i < r.PerStep.size(); ++i) {
      W.Step(1);
      const int now = Live(1);
      perStep.push_back(now - before);
      before = now;
    }
    EXPECT_EQ(perStep, r.PerStep) << r.Name;
    EXPECT_EQ(Live(type.TypeID), 1) << r.Name; // the emitter of Life 0 lives on
    EXPECT_TRUE(CheckWorld(W)) << r.Name;
  }
}

TEST_F(particles, AnEmitterOfItselfFillsTheWorldToItsLimitAndNoFurther) {
  // Added to the library by hand: read from a file, such a type is refused.
  Emitter.TypeID = 9;
  Emitter.ParticleType = 9;
  Emitter.Count = 8;
  Emitter.OnTicks = 1;
  Emitter.LifeMin = Emitter.LifeMax = 0;
  auto run = [&] {
    small_world s;
    world &w = s.World;
    w.Objects.SetLimit(300);
    random_index = random_index2 = 0;
    w.SpawnObject(static_cast<emitter_type &>(*w.Types.Add(Emitter)), fixed(0), fixed(0), fixed(0));
    std::vector<std::size_t> held;
    for (int step = 0; step < 6; ++step) {
      w.Step(1);
      held.push_back(w.Objects.Held());
    }
    EXPECT_TRUE(CheckWorld(w));
    return std::make_pair(held, w.StateHash());
  };
  const auto first = run();
  // The first emitter's eight, then eight from each new one, up to the
  // limit, where the world stays: none of them ends.
  EXPECT_EQ(first.first.front(), 9u);
  EXPECT_EQ(first.first.back(), 300u);
  for (std::size_t held : first.first)
    EXPECT_LE(held, 300u);
  // Refused spawns draw nothing: the same world again, step for step.
  EXPECT_EQ(run(), first);
}

TEST_F(particles, SpawnedParticlesTakeTheEmittersLifeDampingSpinAndBox) {
  Emitter.Count = 40;
  Emitter.OnTicks = 1;
  Emitter.LifeMin = 10;
  Emitter.LifeMax = 20;
  Emitter.Damping = fixed::FromRaw(200);
  Emitter.Spin = point3d(fixed(0), fixed(0), fixed(3));
  emitter_type &type = AddEmitterType();
  world_object *e = W.SpawnObject(type, fixed(100), fixed(-50), fixed(10));
  W.Step(1);
  ASSERT_EQ(Live(1), 40);
  for (std::size_t i = 0; i < W.Objects.ActiveSlots(); ++i) {
    particle_object *p = As<particle_object>(W.Objects.ActiveSlot(i));
    if (!p || p == e) continue;
    EXPECT_GE(p->LifeTotal, 10);
    EXPECT_LT(p->LifeTotal, 20);
    EXPECT_EQ(p->Damping, fixed::FromRaw(200));
    EXPECT_EQ(p->Spin.z, fixed(3));
    // Centred on a random point of the emitter's box (x and y), standing
    // on one (z); the first step has moved none of them (no velocity).
    EXPECT_GE(p->X, fixed(100 - 2));
    EXPECT_LT(p->X, fixed(100 + 64 - 2));
    EXPECT_GE(p->Y, fixed(-50 - 2));
    EXPECT_LT(p->Y, fixed(-50 + 64 - 2));
    EXPECT_GE(p->Z, fixed(10));
    EXPECT_LT(p->Z, fixed(10 + 64));
  }
}

TEST_F(particles, EmittersOfTypesThatMakeNoParticlesSpawnNothing) {
  weapon_type gun;
  gun.SetDefaults();
  gun.TypeID = 20;
  W.Types.Add(gun);
  base_type base;
  base.TypeID = 21;
  W.Types.Add(base);
  unit_type soldier;
  soldier.TypeID = 22;
  soldier.Flags = uint32_t(TF_Active) | CLASS_Infantry;
  W.Types.Add(soldier);
  // Ids 20 to 22 are a weapon, a bare base type and an infantry unit; 23 and -1 are registered
  // nowhere. A lookup that finds a type is therefore not enough: its kind has to be checked as
  // well.
  for (int32_t id : {20, 21, 22, 23, -1}) {
    W.Objects.Clear();
    W.Grid.Clear();
    // Gives 50 to 53 and 29, which clash neither with each other nor with the types registered
    // above.
    Emitter.TypeID = 30 + id;
    Emitter.ParticleType = id;
    Emitter.Count = 4;
    Emitter.OnTicks = 2;
    emitter_type &type = AddEmitterType();
    W.SpawnObject(type, fixed(0), fixed(0), fixed(0));
    W.Step(3);
    W.Step(3);
    // Slots are counted here, not live objects, so even a wrongly spawned object already flagged
    // as removed would show. The one slot is the emitter's.
    EXPECT_EQ(W.Objects.ActiveSlots() + W.Objects.OtherSlots(), 1u) << "particle type " << id;
  }
}

TEST_F(particles, EmittersTurnTheirAxisDuringOnPhasesAndEndWithTheirLife) {
  Emitter.OnTicks = 2;
  Emitter.OffTicks = 2;
  Emitter.Life = 7;
  Emitter.EmitAxis = Px(4, 0, 0);
  Emitter.AxisSpin = Px(0, 0, 64);
  emitter_object *e = As<emitter_object>(W.SpawnObject(AddEmitterType(), fixed(0), fixed(0), fixed(0)));
  ASSERT_NE(e, nullptr);
  const int32_t id = e->ID;
  point3d expected = Px(4, 0, 0);
  // Steps 1 and 2 on, 3 and 4 off, 5 and 6 on, and at the end of step 7
  // the emitter's life is over.
  for (int step = 1; step <= 6; ++step) {
    W.Step(1);
    if (step != 3 && step != 4) TurnBySpin(expected, Px(0, 0, 64));
    EXPECT_EQ(e->Axis.x, expected.x) << step;
    EXPECT_EQ(e->Axis.y, expected.y) << step;
    EXPECT_EQ(e->PhaseOn, step == 3 || step == 4 ? 0 : 1) << step;
    EXPECT_TRUE(Alive(id)) << step;
  }
  W.Step(1);
  EXPECT_FALSE(Alive(id));
}

TEST_F(particles, ParticlesAreRemovedAtTheEndOfTheirLife) {
  particle_object &p = Spawn(0, 0, 0, Px(1, 0, 0), 3);
  const int32_t id = p.ID;
  W.Step(2);
  ASSERT_TRUE(Alive(id));
  // Two steps take the life from 3 to 1 and move the particle 2 px; the third brings it to 0 and
  // removes the particle.
  EXPECT_EQ(p.LifeLeft, 1);
  EXPECT_EQ(p.X, fixed(2));
  W.Step(1);
  EXPECT_FALSE(Alive(id));
  EXPECT_TRUE(CheckWorld(W));
  // A life of 0 or less at the start never ends: such a particle (and an
  // emitter of Life 0) lives until it leaves the world.
  particle_object &forever = Spawn(0, 100, 0, Px(0, 0, 0), 0);
  Emitter.OnTicks = 1;
  world_object *e = W.SpawnObject(AddEmitterType(), fixed(-200), fixed(0), fixed(0));
  for (int i = 0; i < 200; ++i)
    W.Step(1);
  EXPECT_TRUE(Alive(forever.ID));
  EXPECT_TRUE(Alive(e->ID));
}

// The whole box has to stay inside, not just its corner: at 505 with a velocity of 4, the far side
// of the 4 px particle reaches 513, past 512, while a velocity of 3 ends exactly on the bound and
// is allowed. The lower bounds apply to the corner, as in -510 - 3 = -513.
TEST_F(particles, ParticlesLeavingTheWorldAreRemoved) {
  struct row {
    const char *Name;
    point3d At, Velocity;
    bool Static;
    bool Leaves;
  } rows[] = {
      {"past the upper x bound", Px(505, 0, 0), Px(4, 0, 0), false, true},
      {"up to the upper x bound", Px(505, 0, 0), Px(3, 0, 0), false, false},
      {"below the lower x bound", Px(-510, 0, 0), Px(-3, 0, 0), false, true},
      {"past the upper y bound", Px(0, 500, 0), Px(0, 9, 0), false, true},
      {"below the lower y bound", Px(0, -511, 0), Px(0, -2, 0), false, true},
      {"past the top", Px(0, 0, 250), Px(0, 0, 3), false, true},
      {"below z = 0, far above the world's floor", Px(0, 0, 2), Px(0, 0, -3), false, true},
      {"down to z = 0", Px(0, 0, 2), Px(0, 0, -2), false, false},
      {"static, its velocity out of the world", Px(505, 0, 0), Px(4, 0, 0), true, true},
      {"static, its velocity within", Px(0, 0, 0), Px(4, 4, 4), true, false},
  };
  for (const row &r : rows) {
    // The flag is set for each row, since the type is shared and would otherwise keep the previous
    // row's value.
    ParticleType().ParticleFlags = r.Static ? PF_Static : 0;
    particle_object &p = Spawn(0, 0, 0, r.Velocity);
    // Places the particle through the grid, so the grid is told of the change instead of the
    // coordinates being written directly.
    W.Grid.Move(p, r.At.x, r.At.y, r.At.z);
    const int32_t id = p.ID;
    W.Step(1);
    // A static particle never moves, yet the place its velocity would take it to still decides
    // whether it is removed. Survivors of earlier rows remain in the world, so the check goes by
    // id and not by a count.
    EXPECT_EQ(Alive(id), !r.Leaves) << r.Name;
    if (!r.Leaves) {
      EXPECT_EQ(p.X, r.At.x + (r.Static ? fixed(0) : r.Velocity.x)) << r.Name;
      EXPECT_EQ(p.Z, r.At.z + (r.Static ? fixed(0) : r.Velocity.z)) << r.Name;
    }
    EXPECT_TRUE(CheckWorld(W)) << r.Name;
  }
}

TEST_F(particles, MotionTakesAccelerationThenDamping) {
  particle_object &p = Spawn(0, 0, 0, Px(4, 0, 8));
  p.Acceleration = Px(4, 2, -4);
  // Raw 128 is one half, the factor by which each step multiplies the velocity after adding the
  // acceleration.
  p.Damping = fixed::FromRaw(128);
  // Velocity: (4 + 4, 0 + 2, 8 - 4) / 2 = (4, 1, 2); then (4, 1.5, -1).
  W.Step(1);
  EXPECT_EQ(p.Velocity.x, fixed(4));
  EXPECT_EQ(p.Velocity.y, fixed(1));
  EXPECT_EQ(p.Velocity.z, fixed(2));
  W.Step(1);
  EXPECT_EQ(p.Velocity.y, fixed::FromRaw(384));
  EXPECT_EQ(p.Velocity.z, fixed(-1));
  // The particle moves by the velocity already updated in the same step: z is 2 - 1 = 1, where
  // moving first would give 8 + 2 = 10. In y it is 1 + 1.5 = 2.5, raw 640.
  EXPECT_EQ(p.X, fixed(8));
  EXPECT_EQ(p.Y, fixed::FromRaw(640));
  EXPECT_EQ(p.Z, fixed(1));
}

// The whole part of a spin component is an index into tables of 256 entries per full turn, so 64
// is a quarter turn. Table entries use 256 for 1, hence a velocity of 8 px turns into raw table
// value times 8. An index of 70000 is clamped to 255; wrapping it would give 112 instead.
TEST_F(particles, SpinTurnsTheVelocityByTableSteps) {
  // A quarter turn about z takes +x to +y, about x +y to +z, about y +z to
  // +x; the table's values decide the last bits.
  struct row {
    const char *Name;
    point3d Spin, Velocity, Expected;
  } rows[] = {
      {"about z", Px(0, 0, 64), Px(8, 0, 0),
       point3d(fixed::FromRaw(CosineTable[64] * 8), fixed::FromRaw(SineTable[64] * 8), fixed(0))},
      {"about x", Px(64, 0, 0), Px(0, 8, 0),
       point3d(fixed(0), fixed::FromRaw(CosineTable[64] * 8), fixed::FromRaw(SineTable[64] * 8))},
      {"about y", Px(0, 64, 0), Px(0, 0, 8),
       point3d(fixed::FromRaw(SineTable[64] * 8), fixed(0), fixed::FromRaw(CosineTable[64] * 8))},
      // Whole parts outside 0 to 255 are held at the nearer end.
      {"below the table", Px(0, 0, -3), Px(8, 0, 0), Px(8, 0, 0)},
      {"past the table", Px(0, 0, 70000), Px(8, 0, 0),
       point3d(fixed::FromRaw(CosineTable[255] * 8), fixed::FromRaw(SineTable[255] * 8), fixed(0))},
  };
  for (const row &r : rows) {
    point3d v = r.Velocity;
    TurnBySpin(v, r.Spin);
    EXPECT_EQ(v.x, r.Expected.x) << r.Name;
    EXPECT_EQ(v.y, r.Expected.y) << r.Name;
    EXPECT_EQ(v.z, r.Expected.z) << r.Name;
  }
  // A particle turns its velocity before it moves.
  particle_object &p = Spawn(0, 0, 0, Px(8, 0, 0));
  p.Spin = Px(0, 0, 64);
  W.Step(1);
  EXPECT_EQ(p.X, fixed::FromRaw(CosineTable[64] * 8));
  EXPECT_EQ(p.Y, fixed::FromRaw(SineTable[64] * 8));
}

TEST_F(particles, FramesRunThroughTheAnimationOverTheLife) {
  particle_type &t = ParticleType();
  t.Anims.PushBack(anim_record(1, 3, 5, 100));
  particle_object &p = Spawn(0, 0, 0, point3d(), 4);
  // The current frame selects the animation, so it must start inside frames 3 to 7.
  p.Frame = 3;
  std::vector<int32_t> frames;
  for (int i = 0; i < 4; ++i) {
    W.Step(1);
    frames.push_back(p.Frame);
  }
  // The five frames are spread over the life of 4: 3 + 5 * k / 4, rounded down, for k = 0 to 3
  // steps already lived.
  EXPECT_EQ(frames, (std::vector<int32_t>{3, 4, 5, 6}));

  // Eight directions of two frames each: the block follows the velocity.
  t.Directions = 8;
  t.Anims.Clear();
  t.Anims.PushBack(anim_record(1, 0, 16, 100));
  struct row {
    const char *Name;
    point3d Velocity;
    int32_t Frame;
  } rows[] = {
      {"along +x", Px(1, 0, 0), 6},   // ((16 - 0 + 96) & 255) / 32 = 3
      {"along +y", Px(0, 1, 0), 10},  // a = -64: 176 / 32 = 5
      {"along -x", Px(-1, 0, 0), 14}, // a = -128 or 128: 240 / 32 = 7
      {"standing still", Px(0, 0, 0), 6},
  };
  for (const row &r : rows) {
    particle_object &q = Spawn(0, 0, 0, r.Velocity, 10);
    q.Frame = 0;
    W.Step(1);
    EXPECT_EQ(q.Frame, r.Frame) << r.Name;
  }
  // A frame that no animation holds is kept.
  particle_object &q = Spawn(0, 0, 0, point3d(), 10);
  q.Frame = 40;
  W.Step(1);
  EXPECT_EQ(q.Frame, 40);
}

TEST_F(particles, RadialEmittersSendParticlesAwayFromTheirCentre) {
  Emitter.Radial = 1;
  Emitter.Count = 30;
  Emitter.OnTicks = 1;
  Emitter.SpeedMin = Emitter.SpeedMax = fixed(2);
  emitter_type &type = AddEmitterType();
  world_object *e = W.SpawnObject(type, fixed(0), fixed(0), fixed(0));
  W.Step(1);
  int checked = 0;
  for (std::size_t i = 0; i < W.Objects.ActiveSlots(); ++i) {
    particle_object *p = As<particle_object>(W.Objects.ActiveSlot(i));
    if (!p || p == e || (p->Flags & OF_Removed)) continue;
    // Its centre against the emitter's (the emitter has the first slot: the
    // particles born in its step were not ticked in it).
    const double dx = p->X.Raw + 512 - (e->X.Raw + 32 * 256);
    const double dy = p->Y.Raw + 512 - (e->Y.Raw + 32 * 256);
    const double dz = p->Z.Raw + 512 - (e->Z.Raw + 32 * 256);
    const double dot = dx * p->Velocity.x.Raw + dy * p->Velocity.y.Raw + dz * p->Velocity.z.Raw;
    if (dx != 0 || dy != 0 || dz != 0) {
      EXPECT_GT(dot, 0);
    }
    const double speed = std::sqrt(double(p->Velocity.x.Raw) * p->Velocity.x.Raw +
                                   double(p->Velocity.y.Raw) * p->Velocity.y.Raw +
                                   double(p->Velocity.z.Raw) * p->Velocity.z.Raw);
    EXPECT_NEAR(speed, 512, 6);
    ++checked;
  }
  EXPECT_GT(checked, 20);

  // An emitter and particles without a size spawn at the very centre: no
  // velocity.
  W.Objects.Clear();
  W.Grid.Clear();
  Emitter.TypeID = 3;
  Emitter.SizeX = Emitter.SizeY = Emitter.SizeZ = fixed(0);
  ParticleType().SizeX = ParticleType().SizeY = ParticleType().SizeZ = fixed(0);
  emitter_type &point = AddEmitterType();
  W.SpawnObject(point, fixed(0), fixed(0), fixed(0));
  W.Step(1);
  ASSERT_EQ(Live(1), 30);
  for (std::size_t i = 0; i < W.Objects.ActiveSlots(); ++i)
    if (particle_object *p = As<particle_object>(W.Objects.ActiveSlot(i)); p && p->Type->TypeID == 1) {
      EXPECT_EQ(p->Velocity.x, fixed(0));
      EXPECT_EQ(p->Velocity.y, fixed(0));
      EXPECT_EQ(p->Velocity.z, fixed(0));
    }
}

TEST(ParticleCones, DirectionsLieWithinTheConeAndHaveLength256) {
  random_index = 0;
  // The cone's disc is drawn across y: about the y axis it is round.
  for (double cone : {0.0, 10.0, 45.0}) {
    for (int i = 0; i < 200; ++i) {
      // The axis is 3 long while the result must be 256, that is 1.0: the axis gives a direction,
      // not a length.
      const point3d d = RandomConeDirection(point3d(fixed(0), fixed(3), fixed(0)), cone);
      const double x = d.x.Raw, y = d.y.Raw, z = d.z.Raw;
      const double length = std::sqrt(x * x + y * y + z * z);
      EXPECT_NEAR(length, 256, 2);
      // Rounding could push the ratio just above 1, where acos has no value, so it is capped. The
      // cone is the largest angle from the axis in degrees, with one degree allowed for rounding.
      const double angle = std::acos(std::min(1.0, y / length)) * 180 / M_PI;
      EXPECT_LE(angle, cone + 1) << cone;
    }
  }
  // Along another axis the answer leans toward it.
  const point3d up = RandomConeDirection(point3d(fixed(0), fixed(0), fixed(7)), 20);
  // At 20 degrees off the axis z is still about 240, so 200 leaves ample room.
  EXPECT_GT(up.z.Raw, 200);
  // An axis of no length leaves the direction to the draws alone.
  const point3d none = RandomConeDirection(point3d(), 0);
  // The OR of the three raw values is zero only if each of them is.
  EXPECT_EQ(none.x.Raw | none.y.Raw | none.z.Raw, 0);
}

// A scene of emitters of every kind (cones, a radial burst, a spinning
// axis, falling and accelerating particles that leave the world) run twice
// from the same random position gives the same state hash both times.
uint64_t EmitterSceneHash(int steps) {
  BuildTrigTables();
  random_index = random_index2 = 17;
  small_world s;
  particle_type spark;
  spark.TypeID = 1;
  spark.Flags = TF_Active;
  spark.SizeX = spark.SizeY = spark.SizeZ = fixed(2);
  spark.Directions = 4;
  spark.Anims.PushBack(anim_record(1, 0, 8, 1600));
  s.World.Types.Add(spark);
  emitter_type base;
  base.Flags = TF_Active;
  base.SizeX = base.SizeY = base.SizeZ = fixed(32);
  base.ParticleType = 1;
  base.LifeMin = 5;
  base.LifeMax = 60;
  base.SpeedMin = fixed::FromRaw(64);
  base.SpeedMax = fixed(3);
  base.AccelMin = fixed::FromRaw(4);
  base.AccelMax = fixed::FromRaw(40);
  base.AccelAxis = Px(0, 0, -1);
  base.AccelCone = fixed(20);
  base.EmitAxis = Px(0, 1, 2);
  base.SpeedCone = fixed(35);
  base.Damping = fixed::FromRaw(250);
  struct variant {
    int32_t Count, On, Off, Life;
    uint8_t Radial;
    point3d AxisSpin, Spin;
  } variants[] = {
      {9, 4, 3, 0, 0, Px(0, 0, 0), Px(0, 0, 0)},
      {40, 1, 20, 150, 1, Px(0, 0, 0), Px(0, 0, 2)},
      {25, 10, 5, 0, 0, Px(3, 1, 7), Px(1, 0, 0)},
  };
  int32_t id = 2;
  for (const variant &v : variants) {
    emitter_type t = base;
    t.TypeID = id++;
    t.Count = v.Count;
    t.OnTicks = v.On;
    t.OffTicks = v.Off;
    t.Life = v.Life;
    t.Radial = v.Radial;
    t.AxisSpin = v.AxisSpin;
    t.Spin = v.Spin;
    object_type &stored = static_cast<object_type &>(*s.World.Types.Add(t));
    for (int k = 0; k < 3; ++k)
      s.World.SpawnObject(stored, fixed(-300 + 200 * k), fixed(100 * k - 100), fixed(40 * k));
  }
  for (int i = 0; i < steps; ++i)
    s.World.Step(1);
  EXPECT_TRUE(CheckWorld(s.World));
  return s.World.StateHash();
}

TEST(ParticleScene, RunsTheSameTwice) {
  const uint64_t early = EmitterSceneHash(5);
  const uint64_t a = EmitterSceneHash(300), b = EmitterSceneHash(300);
  EXPECT_EQ(a, b);
  // A hash that ignored the state would pass the comparison above; a different value after 5 steps
  // rules that out.
  EXPECT_NE(a, early);
}

} // namespace
