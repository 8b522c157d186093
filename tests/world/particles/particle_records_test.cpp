#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/result.h"
#include "tests/world/particles/particle_fixtures.h"
#include "tests/world/world_fixtures.h"
#include "world/particles/particle_object.h"
#include "world/particles/particle_type.h"

using namespace world_fixtures;
using namespace particle_fixtures;

namespace {

using bytes = std::vector<uint8_t>;

template <typename T> bytes Written(const T &t) {
  return BytesWritten([&](file_stream *f) { t.Write(*f); });
}

// Works on its own copy and counts in bytes. The range from at to at + n must lie inside b, as
// erasing past the end is undefined.
bytes Without(bytes b, std::size_t at, std::size_t n) {
  b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
  return b;
}

// Fields that later versions appended stand at the end, so cutting n bytes takes them off; n must
// not exceed the size.
bytes Cut(const bytes &b, std::size_t n) {
  return bytes(b.begin(), b.end() - std::ptrdiff_t(n));
}

void ExpectSameEmitter(const emitter_type &a, const emitter_type &b) {
  ExpectSameType(a, b);
  EXPECT_EQ(a.Directions, b.Directions);
  EXPECT_EQ(a.ParticleFlags, b.ParticleFlags);
  EXPECT_EQ(a.Life, b.Life);
  EXPECT_EQ(a.ParticleType, b.ParticleType);
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.OffTicks, b.OffTicks);
  EXPECT_EQ(a.OnTicks, b.OnTicks);
  // The first element spells out std::pair so that the list's type can be deduced; the braces
  // after it then convert to the same type.
  for (auto [p, q] : {std::pair{a.AccelAxis, b.AccelAxis},
                      {a.EmitAxis, b.EmitAxis},
                      {a.AxisSpin, b.AxisSpin},
                      {a.Spin, b.Spin}}) {
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
    EXPECT_EQ(p.z, q.z);
  }
  EXPECT_EQ(a.AccelMin, b.AccelMin);
  EXPECT_EQ(a.AccelMax, b.AccelMax);
  EXPECT_EQ(a.AccelCone, b.AccelCone);
  EXPECT_EQ(a.SpeedMin, b.SpeedMin);
  EXPECT_EQ(a.SpeedMax, b.SpeedMax);
  EXPECT_EQ(a.SpeedCone, b.SpeedCone);
  EXPECT_EQ(a.Damping, b.Damping);
  EXPECT_EQ(a.LifeMin, b.LifeMin);
  EXPECT_EQ(a.LifeMax, b.LifeMax);
  EXPECT_EQ(a.Radial, b.Radial);
}

void ExpectSamePoint(const point3d &a, const point3d &b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

// Takes emitters as well, through their particle base, but compares only the particle's fields;
// callers check the phase, the spawned count and the axis themselves.
void ExpectSameParticle(const particle_object &a, const particle_object &b) {
  EXPECT_EQ(a.Type, b.Type);
  EXPECT_EQ(a.X, b.X);
  EXPECT_EQ(a.Frame, b.Frame);
  EXPECT_EQ(a.LifeTotal, b.LifeTotal);
  EXPECT_EQ(a.LifeLeft, b.LifeLeft);
  ExpectSamePoint(a.Velocity, b.Velocity);
  ExpectSamePoint(a.Acceleration, b.Acceleration);
  EXPECT_EQ(a.Damping, b.Damping);
  ExpectSamePoint(a.Spin, b.Spin);
}

TEST(ParticleTypes, FactoriesMakeTheParticleClasses) {
  std::unique_ptr<base_type> p(CreateType(KIND_Particle)), e(CreateType(KIND_Emitter));
  ASSERT_TRUE(p && e);
  EXPECT_EQ(p->GetKind(), KIND_Particle);
  EXPECT_EQ(e->GetKind(), KIND_Emitter);
  EXPECT_NE(dynamic_cast<emitter_type *>(e.get()), nullptr);
  std::unique_ptr<world_object> po(CreateObject(KIND_Particle)), eo(CreateObject(KIND_Emitter));
  ASSERT_TRUE(po && eo);
  EXPECT_EQ(po->GetKind(), KIND_Particle);
  EXPECT_EQ(eo->GetKind(), KIND_Emitter);
  EXPECT_EQ(As<emitter_object>(po.get()), nullptr);
  EXPECT_EQ(As<particle_object>(eo.get()), eo.get());
  // A new type and new objects hold what they hold before anything is read.
  auto &t = static_cast<emitter_type &>(*e);
  EXPECT_EQ(t.Directions, 1);
  EXPECT_EQ(t.ParticleType, -1);
  EXPECT_EQ(t.Damping, fixed(1));
  auto &o = static_cast<emitter_object &>(*eo);
  EXPECT_EQ(o.Damping, fixed(1));
  EXPECT_EQ(o.PhaseCounter, 1);
  EXPECT_EQ(o.PhaseOn, 1);
}

TEST(ParticleTypes, RecordsRoundTripAndCloneEveryField) {
  particle_type p;
  FillParticleType(p);
  particle_type p2;
  ASSERT_EQ(ReadBytes(Written(p), [&](file_stream &f) { return p2.Read(f); }), RES_Ok);
  ExpectSameType(p, p2);
  EXPECT_EQ(p2.Directions, 8);
  EXPECT_EQ(p2.ParticleFlags, PF_Static | PF_LifeFromAnimation);

  emitter_type e;
  FillEmitterType(e);
  emitter_type e2;
  ASSERT_EQ(ReadBytes(Written(e), [&](file_stream &f) { return e2.Read(f); }), RES_Ok);
  ExpectSameEmitter(e, e2);
  std::unique_ptr<base_type> cloned = e.Clone();
  auto *clone = dynamic_cast<emitter_type *>(cloned.get());
  ASSERT_NE(clone, nullptr);
  ExpectSameEmitter(e, *clone);
  // The handle is the one thing a clone must not take over: it has one of its own.
  EXPECT_NE(clone->Handle, e.Handle);
}

// An emitter type's record as a version writes it: version 2 ends before
// Spin (3 words); version 1 also lacks OnTicks, the fifth word after the
// particle record.
bytes EmitterRecord(const emitter_type &e, int version) {
  const bytes v3 = Written(e);
  if (version == 3) return v3;
  // Spin goes first, from the end, which leaves the offsets of all earlier fields as they were for
  // the version 1 step.
  const bytes v2 = WithWord(Cut(v3, 12), 0, 2);
  if (version == 2) return v2;
  // The qualified call skips the emitter's override and so measures the particle part alone.
  // OnTicks then starts after the version word (4), that part, and four words (16).
  const std::size_t particle = BytesWritten([&](file_stream *f) { e.particle_type::Write(*f); }).size();
  return WithWord(Without(v2, 4 + particle + 16, 4), 0, 1);
}

TEST(ParticleTypes, OlderEmitterVersionsReadWithoutTheirLaterFields) {
  emitter_type e;
  FillEmitterType(e);
  const bytes v2 = EmitterRecord(e, 2), v1 = EmitterRecord(e, 1);

  emitter_type expected = e;
  expected.Spin = point3d();
  emitter_type read2;
  ASSERT_EQ(ReadBytes(v2, [&](file_stream &f) { return read2.Read(f); }), RES_Ok);
  ExpectSameEmitter(expected, read2);
  expected.OnTicks = 0;
  emitter_type read1;
  ASSERT_EQ(ReadBytes(v1, [&](file_stream &f) { return read1.Read(f); }), RES_Ok);
  ExpectSameEmitter(expected, read1);
}

TEST(ParticleTypes, SpoiledRecordsAreRefused) {
  particle_type p;
  FillParticleType(p);
  const bytes pb = Written(p);
  // The particle record ends with Directions and ParticleFlags.
  const std::size_t directions = pb.size() - 8;
  particle_type stillSpeedless;
  FillParticleType(stillSpeedless);
  // The last argument is the speed. A life is worked out by dividing by it, so a particle type
  // with a speed of 0 is refused at load. The other animations have speeds, which leaves this one
  // as the cause.
  stillSpeedless.Anims.PushBack(anim_record(4, 0, 2, 0));
  emitter_type e;
  FillEmitterType(e);
  const bytes eb = Written(e);
  // Offset of Count: 4 for the emitter's version word, then the particle part, then two words (8).
  const std::size_t count = 4 + BytesWritten([&](file_stream *f) { e.particle_type::Write(*f); }).size() + 8;
  // Only the outermost version word gives RES_Version. The word at byte 4 is the version of the
  // nested record, and a bad one there comes back as RES_Fail, as does a value out of range.
  struct row {
    const char *Name;
    bytes Bytes;
    bool Emitter;
    int Result;
  } rows[] = {
      {"particle version 0", WithWord(pb, 0, 0), false, RES_Version},
      {"particle version 2", WithWord(pb, 0, 2), false, RES_Version},
      {"object type part of version 7", WithWord(pb, 4, 7), false, RES_Fail},
      {"no directions", WithWord(pb, directions, 0), false, RES_Fail},
      {"negative directions", WithWord(pb, directions, uint32_t(-8)), false, RES_Fail},
      {"more directions than a turn has steps", WithWord(pb, directions, ANIM_MaxDirections + 1), false,
       RES_Fail},
      {"an animation of speed 0", Written(stillSpeedless), false, RES_Fail},
      {"emitter version 0", WithWord(eb, 0, 0), true, RES_Version},
      {"emitter version 4", WithWord(eb, 0, 4), true, RES_Version},
      {"particle part of version 2", WithWord(eb, 4, 2), true, RES_Fail},
      {"negative count", WithWord(eb, count, uint32_t(-1)), true, RES_Fail},
      {"count beyond the limit", WithWord(eb, count, PARTICLE_MaxCount + 1), true, RES_Fail},
  };
  for (const row &r : rows) {
    // Read through a particle_type pointer, so the emitter rows depend on Read being virtual.
    std::unique_ptr<particle_type> t(r.Emitter ? new emitter_type : new particle_type);
    EXPECT_EQ(ReadBytes(r.Bytes, [&](file_stream &f) { return t->Read(f); }), r.Result) << r.Name;
  }
  // The largest count and the most directions are fine.
  EXPECT_EQ(ReadBytes(WithWord(eb, count, PARTICLE_MaxCount),
                      [](file_stream &f) { return emitter_type().Read(f); }),
            RES_Ok);
  // Together with the spoiled rows this pins the upper limit exactly: ANIM_MaxDirections is
  // accepted and one more is refused.
  EXPECT_EQ(ReadBytes(WithWord(pb, directions, ANIM_MaxDirections),
                      [](file_stream &f) { return particle_type().Read(f); }),
            RES_Ok);
}

TEST(ParticleTypes, EveryTruncatedRecordFails) {
  particle_type p;
  FillParticleType(p);
  ExpectEveryTruncationFails(Written(p), [](file_stream &f) { return particle_type().Read(f); });
  emitter_type e;
  FillEmitterType(e);
  // Each version needs its own run. A version 3 record cut by 12 bytes is as long as a whole
  // version 2 record, yet it must fail, since its version word still promises Spin.
  for (int version : {1, 2, 3})
    ExpectEveryTruncationFails(EmitterRecord(e, version),
                               [](file_stream &f) { return emitter_type().Read(f); });
}

// A world holding a particle type (51), an emitter type (52) and a plain
// type (53), with a particle and an emitter of every field set.
struct object_records : ::testing::Test {
  object_records() {
    FillParticleType(Particles, 51);
    FillEmitterType(Emitters, 52);
    Plain.TypeID = 53;
    // The casts give the list's elements one pointer type, without which it could not be deduced.
    for (object_type *t :
         {static_cast<object_type *>(&Particles), static_cast<object_type *>(&Emitters), &Plain})
      World.Hold(*t);
    FillObject(Particle, Particles, World);
    Particle.LifeTotal = 90;
    // A negative remaining life is a legal value and must come back with its sign.
    Particle.LifeLeft = -3;
    Particle.Velocity.Set(fixed::FromRaw(1), fixed::FromRaw(-2), fixed::FromRaw(3));
    Particle.Acceleration.Set(fixed::FromRaw(-4), fixed::FromRaw(5), fixed::FromRaw(-6));
    Particle.Damping = fixed::FromRaw(200);
    Particle.Spin.Set(fixed(1), fixed(2), fixed(3));
    FillObject(Emitter, Emitters, World);
    Emitter.LifeTotal = 7;
    Emitter.Velocity.Set(fixed(1), fixed(0), fixed(0));
    Emitter.PhaseCounter = 4;
    Emitter.PhaseOn = 0;
    Emitter.Spawned = 6;
    Emitter.Axis.Set(fixed(1), fixed(2), fixed(-3));
  }
  // The world is set before reading, because Read looks up the record's type id there.
  int ReadInto(world_object &o, const bytes &b) {
    o.World = &World;
    return ReadBytes(b, [&](file_stream &f) { return o.Read(f); });
  }
  // Bytes of the world object part of a record.
  template <typename T> std::size_t ObjectPart(const T &o) {
    // Qualified so that it writes only the base part, whatever the class of o; the tests use the
    // size to find the first particle field.
    return BytesWritten([&](file_stream *f) { o.world_object::Write(*f); }).size();
  }

  // Members are destroyed in reverse order, so both objects go before the types they point to, and
  // the world goes last.
  test_world World;
  particle_type Particles;
  emitter_type Emitters;
  object_type Plain;
  particle_object Particle;
  emitter_object Emitter;
};

TEST_F(object_records, ParticleAndEmitterRoundTrip) {
  particle_object p;
  ASSERT_EQ(ReadInto(p, Written(Particle)), RES_Ok);
  ExpectSameParticle(Particle, p);
  EXPECT_EQ(p.ID, Particle.ID);
  emitter_object e;
  ASSERT_EQ(ReadInto(e, Written(Emitter)), RES_Ok);
  ExpectSameParticle(Emitter, e);
  EXPECT_EQ(e.PhaseCounter, 4);
  EXPECT_EQ(e.PhaseOn, 0);
  EXPECT_EQ(e.Spawned, 6);
  ExpectSamePoint(e.Axis, Emitter.Axis);
  std::unique_ptr<world_object> clone(Emitter.Clone());
  ASSERT_NE(As<emitter_object>(clone.get()), nullptr);
  ExpectSameParticle(Emitter, *As<emitter_object>(clone.get()));
  EXPECT_EQ(As<emitter_object>(clone.get())->Spawned, 6);
}

TEST_F(object_records, OlderParticleVersionsRead) {
  const bytes v4 = Written(Particle);
  // After the version word and the world object: LifeTotal, LifeLeft,
  // Velocity, Acceleration, Damping (9 words), then Spin.
  const std::size_t fields = 4 + ObjectPart(Particle);
  bytes v3 = WithWord(v4, 0, 3);
  const bytes junk(12, 0x5A);
  // Version 3 had three more words between Damping and Spin, after nine words (36 bytes) of
  // fields. They are filled with 0x5A so that a reader which failed to skip them would take junk
  // for Spin.
  v3.insert(v3.begin() + std::ptrdiff_t(fields + 36), junk.begin(), junk.end());
  const bytes v2 = WithWord(Cut(v4, 12), 0, 2);
  // LifeTotal is the first particle field, so version 1 lacks the word at the very start of the
  // fields and LifeLeft moves up into its place.
  const bytes v1 = WithWord(Without(v2, fields, 4), 0, 1);
  struct row {
    const char *Name;
    bytes Bytes;
    int32_t LifeTotal;
    fixed SpinZ;
  } rows[] = {
      {"version 3 with three dropped words", v3, 90, fixed(3)},
      {"version 2 without spin", v2, 90, fixed(0)},
      {"version 1 without the whole life", v1, 0, fixed(0)},
  };
  for (const row &r : rows) {
    particle_object p;
    ASSERT_EQ(ReadInto(p, r.Bytes), RES_Ok) << r.Name;
    EXPECT_EQ(p.LifeTotal, r.LifeTotal) << r.Name;
    // The same in each version: a reader that expected a LifeTotal in version 1 would shift this
    // and all later fields by a word.
    EXPECT_EQ(p.LifeLeft, -3) << r.Name;
    EXPECT_EQ(p.Velocity.y, fixed::FromRaw(-2)) << r.Name;
    EXPECT_EQ(p.Damping, fixed::FromRaw(200)) << r.Name;
    EXPECT_EQ(p.Spin.z, r.SpinZ) << r.Name;
  }
}

TEST_F(object_records, OlderEmitterVersionsRead) {
  // The record ends with PhaseOn (one byte), Spawned (4) and Axis (12). Cutting 12, 16 or 17 bytes
  // therefore takes away the axis, then the count, then the phase.
  const bytes v4 = Written(Emitter);
  struct row {
    const char *Name;
    bytes Bytes;
    uint8_t PhaseOn;
    int32_t Spawned;
    fixed AxisZ;
  } rows[] = {
      {"version 3 without the axis", WithWord(Cut(v4, 12), 0, 3), 0, 6, fixed(0)},
      {"version 2 without the count", WithWord(Cut(v4, 16), 0, 2), 0, 0, fixed(0)},
      {"version 1 without the phase", WithWord(Cut(v4, 17), 0, 1), 0, 0, fixed(0)},
  };
  // The rows above were built from v4, written while PhaseOn was 0, so this change touches only
  // the record written next.
  Emitter.PhaseOn = 1;
  const bytes on = Written(Emitter);
  for (row &r : rows) {
    emitter_object e;
    // Filled beforehand to show that a record without an axis sets it to zero and does not just
    // leave it. PhaseOn works the same way: it is 1 in a new emitter, yet 0 after a version 1
    // record.
    e.Axis.Set(fixed(9), fixed(9), fixed(9));
    ASSERT_EQ(ReadInto(e, r.Bytes), RES_Ok) << r.Name;
    EXPECT_EQ(e.PhaseCounter, 4) << r.Name;
    EXPECT_EQ(e.PhaseOn, r.PhaseOn) << r.Name;
    EXPECT_EQ(e.Spawned, r.Spawned) << r.Name;
    EXPECT_EQ(e.Axis.z, r.AxisZ) << r.Name;
    EXPECT_EQ(e.LifeTotal, 7) << r.Name;
  }
  // Version 2 carries the phase.
  emitter_object e;
  // The version 2 row expects 0, which a reader that merely cleared the phase would also give; a
  // stored 1 shows that the byte is really read.
  ASSERT_EQ(ReadInto(e, WithWord(Cut(on, 16), 0, 2)), RES_Ok);
  EXPECT_EQ(e.PhaseOn, 1);
}

TEST_F(object_records, SpoiledObjectRecordsAreRefused) {
  const bytes pb = Written(Particle), eb = Written(Emitter);
  // The type id is the fifth word of the world object record.
  const std::size_t particleTypeId = 4 + 16, emitterTypeId = 8 + 16;
  // The kind must match exactly: a particle object refuses an emitter type, although emitter_type
  // derives from particle_type. Spawned is the word just before the 12 bytes of Axis, hence size -
  // 16.
  struct row {
    const char *Name;
    bytes Bytes;
    bool Emitter;
    int Result;
  } rows[] = {
      {"particle version 0", WithWord(pb, 0, 0), false, RES_Version},
      {"particle version 5", WithWord(pb, 0, 5), false, RES_Version},
      {"world object part of version 3", WithWord(pb, 4, 3), false, RES_Fail},
      {"particle of an emitter type", WithWord(pb, particleTypeId, 52), false, RES_Fail},
      {"particle of a plain type", WithWord(pb, particleTypeId, 53), false, RES_Fail},
      {"particle of no type", WithWord(pb, particleTypeId, 99), false, RES_Fail},
      {"emitter version 5", WithWord(eb, 0, 5), true, RES_Version},
      {"particle part of version 9", WithWord(eb, 4, 9), true, RES_Fail},
      {"emitter of a particle type", WithWord(eb, emitterTypeId, 51), true, RES_Fail},
      {"negative spawned count", WithWord(eb, eb.size() - 16, uint32_t(-5)), true, RES_Fail},
  };
  for (const row &r : rows) {
    std::unique_ptr<world_object> o(r.Emitter ? static_cast<world_object *>(new emitter_object)
                                              : new particle_object);
    EXPECT_EQ(ReadInto(*o, r.Bytes), r.Result) << r.Name;
  }
  for (int version : {1, 2, 3, 4}) {
    bytes b = Written(Emitter);
    // Builds the older layouts as above: version 3 loses 12 bytes, version 2 loses 16, version 1
    // loses 17, and version 4 stays whole.
    if (version < 4) b = WithWord(Cut(b, version == 3 ? 12 : version == 2 ? 16 : 17), 0, uint32_t(version));
    ExpectEveryTruncationFails(b, [&](file_stream &f) {
      emitter_object e;
      e.World = &World;
      return e.Read(f);
    });
  }
  ExpectEveryTruncationFails(pb, [&](file_stream &f) {
    particle_object p;
    p.World = &World;
    return p.Read(f);
  });
}

// Types whose animations give lives: animation 1 of 8 frames at 3200 a
// step (one run in 8 steps) and animation 2 of 4 frames at 1600 (16 steps).
struct animated : ::testing::Test {
  animated() {
    Type.TypeID = 60;
    Type.Anims.PushBack(anim_record(1, 0, 8, 3200));
    Type.Anims.PushBack(anim_record(2, 8, 4, 1600));
    World.Hold(Type);
  }
  test_world World;
  particle_type Type;
};

TEST_F(animated, InitTakesTheLifeOfARandomAnimation) {
  // The first random draw picks the record: below one half the first one.
  int32_t lives[2] = {}, frames[2] = {};
  // With 256 draws both animations are all but certain to come up. One that never did would leave
  // its life at 0 and fail the checks after the loop.
  for (int i = 0; i < 256; ++i) {
    particle_object p;
    ASSERT_EQ(p.Init(&Type, fixed(0), fixed(0), fixed(0), &World), RES_Ok);
    EXPECT_EQ(p.LifeTotal, p.LifeLeft);
    // The second animation starts at frame 8. Any other frame counts as the first animation, whose
    // start is then checked to be 0.
    const int which = p.Frame == 8 ? 1 : 0;
    lives[which] = p.LifeTotal;
    frames[which] = p.Frame;
  }
  // A life is 100 / (speed / 256): 3200 / 256 is 12.5, which gives 8, and 1600 / 256 is 6.25,
  // which gives 16.
  EXPECT_EQ(lives[0], 8);
  EXPECT_EQ(frames[0], 0);
  EXPECT_EQ(lives[1], 16);
  EXPECT_EQ(frames[1], 8);
  // Without animations a particle has no life, and the motion is left as
  // it was.
  particle_type bare;
  particle_object p;
  // Set before Init, to be found unchanged after it.
  p.Velocity.x = fixed(3);
  ASSERT_EQ(p.Init(&bare, fixed(0), fixed(0), fixed(0), &World), RES_Ok);
  EXPECT_EQ(p.LifeTotal, 0);
  EXPECT_EQ(p.Velocity.x, fixed(3));
  object_type plain;
  EXPECT_EQ(p.Init(&plain, fixed(0), fixed(0), fixed(0), &World), RES_Fail);
}

TEST_F(animated, LifeFromTheAnimationOfTheFrame) {
  // The second animation holds frames 8 to 11, so 9 is inside and 12 is the first frame past it.
  // With two directions at speed 1600 the step doubles from 6.25 to 12.5, and the life halves from
  // 16 to 8.
  struct row {
    int32_t Frame, Directions, Life;
  } rows[] = {
      {3, 1, 8},   // 100 / (3200 / 256)
      {9, 1, 16},  // the second animation
      {9, 2, 8},   // two directions share the frames
      {12, 1, 77}, // no animation holds the frame: unchanged
      {-1, 1, 77},
  };
  for (const row &r : rows) {
    Type.Directions = r.Directions;
    particle_object p;
    p.Init(&Type, fixed(0), fixed(0), fixed(0), &World);
    // Has to follow Init, which sets the frame and the life itself from a random animation.
    p.Frame = r.Frame;
    // No animation here gives 77, so finding it afterwards means the call changed nothing.
    p.LifeTotal = p.LifeLeft = 77;
    p.LifeFromAnimation();
    EXPECT_EQ(p.LifeTotal, r.Life) << r.Frame << " " << r.Directions;
    EXPECT_EQ(p.LifeLeft, r.Life) << r.Frame << " " << r.Directions;
  }
}

} // namespace
