#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/world/sample_types.h"
#include "tests/world/world_fixtures.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/projectile_object.h"

using namespace world_fixtures;

namespace {

using bytes = std::vector<uint8_t>;

bytes Cut(const bytes &b, size_t tail) {
  return bytes(b.begin(), b.end() - long(tail));
}
// Copies the bits instead of converting the value, so that a NaN or an infinity can go into a
// record through WithWord.
uint32_t FloatWord(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u;
}

// A damage type of the kind with every field set.
template <typename T> std::unique_ptr<T> FilledShotType(int32_t typeId) {
  auto t = std::make_unique<T>();
  FillType(*t, typeId);
  for (int i = 0; i < DAMAGE_BlockSize; ++i)
    t->DamageBlock[i] = 100 * i - 7;
  return t;
}

TEST(ShotTypeRecords, BothKindsRoundTripThroughTheFactory) {
  std::unique_ptr<ammo_type> ammo = FilledShotType<ammo_type>(5);
  std::unique_ptr<projectile_type> shell = FilledShotType<projectile_type>(6);
  for (ammo_type *t : {ammo.get(), static_cast<ammo_type *>(shell.get())}) {
    SCOPED_TRACE(t->GetKind());
    const bytes record = Written(*t);
    std::unique_ptr<base_type> read = CreateType(t->GetKind());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetKind(), t->GetKind());
    ASSERT_EQ(ReadBytes(record, [&](file_stream &f) { return read->Read(f); }), RES_Ok);
    EXPECT_EQ(Unhandled(Written(*read)), Unhandled(record));
    ammo_type *back = As<ammo_type>(static_cast<object_type *>(read.get()));
    ASSERT_NE(back, nullptr);
    ExpectSameType(*back, *t);
    EXPECT_EQ(back->DamageBlock[7], 693);
    std::unique_ptr<base_type> copy = back->Clone();
    ASSERT_EQ(copy->GetKind(), t->GetKind());
    EXPECT_EQ(Unhandled(Written(*copy)), Unhandled(record));
  }
  // A projectile type is a shot type too, an ammunition type no projectile.
  EXPECT_EQ(As<ammo_type>(shell.get()), shell.get());
  EXPECT_EQ(As<projectile_type>(ammo.get()), nullptr);
  EXPECT_EQ(As<ammo_type>(static_cast<object_type *>(nullptr)), nullptr);
  object_type plain;
  EXPECT_EQ(As<ammo_type>(&plain), nullptr);
}

TEST(ShotTypeRecords, RefuseOtherVersionsShortRecordsAndASpoiledTypePart) {
  const bytes record = Written(*FilledShotType<projectile_type>(6));
  auto read = [](file_stream &f) {
    projectile_type t;
    return t.Read(f);
  };
  for (uint32_t v : {0u, 2u, 0xFFFFFFFFu})
    EXPECT_EQ(ReadBytes(WithWord(record, 0, v), read), RES_Version) << v;
  // The nested type part's own version refusal comes out as RES_Fail; RES_Version is kept for the
  // record's first word.
  EXPECT_EQ(ReadBytes(WithWord(record, 4, 9), read), RES_Fail);
  ExpectEveryTruncationFails(record, read);
}

TEST(ShotTypes, DefaultsAreInertAmmunitionAndOnlyProjectileClassesFly) {
  projectile_type t;
  FillType(t, 3);
  t.DamageBlock[4] = 9;
  t.SetDefaults();
  EXPECT_EQ(Class(t.Flags), CLASS_Ammo);
  for (int32_t v : t.DamageBlock)
    EXPECT_EQ(v, 0);
  struct flight_case {
    uint32_t Class, Subclass, Flight;
  } cases[] = {
      {CLASS_Projectile, FLIGHT_Aimed, FLIGHT_Aimed},
      {CLASS_Projectile, FLIGHT_Ballistic, FLIGHT_Ballistic},
      {CLASS_Projectile, FLIGHT_Mine, FLIGHT_Mine},
      {CLASS_Projectile, 0, 0},
      {CLASS_Projectile, 4, 0},
      {CLASS_Ammo, FLIGHT_Aimed, 0},
      {CLASS_Weapon, FLIGHT_Mine, 0},
  };
  // Flight looks at the class as well as the subclass: a projectile with the unlisted subclass 4
  // gives 0, and so does ammunition with FLIGHT_Aimed.
  for (const flight_case &c : cases) {
    t.Flags = WithSubclass(WithClass(TF_Active, c.Class), c.Subclass);
    EXPECT_EQ(t.Flight(), c.Flight) << c.Class << "/" << c.Subclass;
  }
}

TEST(ShotTypes, WholeUnitsBecomeFixedWithoutOverflowing) {
  ammo_type t;
  t.DamageBlock[DAMAGE_Radius] = 40;
  t.DamageBlock[3] = 10;
  t.DamageBlock[4] = 0x7FFFFFFF;
  t.DamageBlock[5] = -0x7FFFFFFF;
  EXPECT_EQ(t.Radius(), fixed(40));
  // Damage reads three entries from DAMAGE_Parts on, here 3, 4 and 5, and gives them 8 fraction
  // bits: 10 * 256 = 2560. The other two no longer fit in 32 bits after that and stop at the
  // limits of int32_t.
  const shot_damage d = t.Damage(DAMAGE_Parts);
  EXPECT_EQ(d.First.Raw, 2560);
  EXPECT_EQ(d.Second.Raw, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(d.Third.Raw, std::numeric_limits<int32_t>::min());
}

// A world that knows an ammunition type (1) and a projectile type (2),
// each with an animation 1 starting at frame 3.
class ShotObjects : public ::testing::Test {
protected:
  // TypeID is set before Hold, which files the type under it. Hold keeps a pointer, so the flags
  // given to Shell afterwards are seen through the world too.
  ShotObjects() {
    Ammo.TypeID = 1;
    Shell.TypeID = 2;
    for (ammo_type *t : {&Ammo, static_cast<ammo_type *>(&Shell)}) {
      t->SizeX = t->SizeY = t->SizeZ = fixed(4);
      t->Anims.PushBack(anim_record(1, 3, 4, 1000));
      World.Hold(*t);
    }
    Shell.Flags = WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Aimed);
  }

  // The flight fields get values that differ from one another and from zero, so a swapped or lost
  // field changes the record. VelZ is far below 1/256, the step of a fixed, and survives only if
  // it is stored as a float.
  std::unique_ptr<projectile_object> FilledProjectile() {
    auto made = std::make_unique<projectile_object>();
    projectile_object &p = *made;
    FillObject(p, Shell, World);
    p.Progress = 1200;
    p.TargetID = 0x80000003;
    p.ShooterID = 7;
    p.WeaponID = 11;
    p.AimX = -300;
    p.AimY = 250;
    p.AimZ = 12;
    p.VelX = -1.5f;
    p.VelY = 0.25f;
    p.VelZ = 3.0e-7f;
    p.Ticks = 99;
    return made;
  }

  ammo_type Ammo;
  projectile_type Shell;
  test_world World;
};

TEST_F(ShotObjects, InitZeroesTheStateAndTakesTheFirstFrameOfAnimationOne) {
  std::unique_ptr<world_object> a = CreateObject(KIND_Ammo);
  std::unique_ptr<world_object> p = CreateObject(KIND_Projectile);
  ASSERT_TRUE(a && p);
  EXPECT_EQ(a->GetKind(), KIND_Ammo);
  ASSERT_EQ(p->GetKind(), KIND_Projectile);
  static_cast<projectile_object &>(*p).Ticks = 5;
  static_cast<projectile_object &>(*p).VelX = 2;
  ASSERT_EQ(a->Init(&Ammo, fixed(1), fixed(2), fixed(3), &World), RES_Ok);
  ASSERT_EQ(p->Init(&Shell, fixed(1), fixed(2), fixed(3), &World), RES_Ok);
  EXPECT_EQ(a->Frame, 3);
  EXPECT_EQ(p->Frame, 3);
  EXPECT_EQ(As<projectile_object>(p.get())->Ticks, 0);
  EXPECT_EQ(As<projectile_object>(p.get())->VelX, 0.0f);
  EXPECT_EQ(As<projectile_object>(a.get()), nullptr);
  // Each class takes only the types of its kind.
  EXPECT_EQ(a->Init(&Shell, fixed(1), fixed(2), fixed(3), &World), RES_Fail);
  EXPECT_EQ(p->Init(&Ammo, fixed(1), fixed(2), fixed(3), &World), RES_Fail);
  // Without an animation 1 the frame stays the object's first.
  Shell.Anims.Clear();
  ASSERT_EQ(p->Init(&Shell, fixed(1), fixed(2), fixed(3), &World), RES_Ok);
  EXPECT_EQ(p->Frame, 0);
}

TEST_F(ShotObjects, ProjectileRecordsRoundTripInBothVersions) {
  const std::unique_ptr<projectile_object> filled = FilledProjectile();
  const projectile_object &p = *filled;
  const bytes v2 = Written(p);
  projectile_object back;
  back.World = &World;
  ASSERT_EQ(ReadBytes(v2, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  EXPECT_EQ(Written(back), v2);
  std::unique_ptr<world_object> copy = p.Clone();
  // ID and RefCount are evened out by hand, so the comparison tells only about the other fields of
  // the clone.
  copy->ID = p.ID;
  copy->RefCount = p.RefCount;
  EXPECT_EQ(Written(*copy), v2);

  // Version 1 ends after Progress; the flight stays what the object had.
  const bytes v1 = WithWord(Cut(v2, 4 * 10), 0, 1);
  projectile_object old;
  old.World = &World;
  // 4 is neither the 99 of the full record nor the 0 of a cleared object, so finding it again
  // shows that the read left Ticks alone.
  old.Ticks = 4;
  ASSERT_EQ(ReadBytes(v1, [&](file_stream &f) { return old.Read(f); }), RES_Ok);
  EXPECT_EQ(old.Progress, 1200);
  EXPECT_EQ(old.TargetID, 0);
  EXPECT_EQ(old.Ticks, 4);
  EXPECT_EQ(old.X, p.X);
}

TEST_F(ShotObjects, ProjectileRecordsRefuseVersionsTruncationsAndVelocitiesThatAreNoNumbers) {
  const bytes v2 = Written(*FilledProjectile());
  auto read = [&](file_stream &f) {
    projectile_object o;
    o.World = &World;
    return o.Read(f);
  };
  for (uint32_t v : {0u, 3u})
    EXPECT_EQ(ReadBytes(WithWord(v2, 0, v), read), RES_Version) << v;
  // The object part's own version, and a type that is not a projectile's.
  EXPECT_EQ(ReadBytes(WithWord(v2, 4, 3), read), RES_Fail);
  // Offset 20 holds the type id. The world knows id 1, but as ammunition, so it is the kind that
  // is refused and not an unknown id.
  EXPECT_EQ(ReadBytes(WithWord(v2, 4 + 16, 1), read), RES_Fail);
  ExpectEveryTruncationFails(v2, read);
  // The record ends with VelX, VelY, VelZ and Ticks, so the velocities start four words before the
  // end.
  const size_t vel = v2.size() - 16;
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (int axis = 0; axis < 3; ++axis)
    for (float v : bad)
      EXPECT_EQ(ReadBytes(WithWord(v2, vel + 4 * size_t(axis), FloatWord(v)), read), RES_Fail)
          << axis << " " << v;
  // The largest finite speed is a number and reads.
  EXPECT_EQ(ReadBytes(WithWord(v2, vel, FloatWord(std::numeric_limits<float>::max())), read), RES_Ok);
}

TEST_F(ShotObjects, AmmoRecordsRoundTripInBothVersionsAndRefuseTheRest) {
  ammo_object a;
  FillObject(a, Ammo, World);
  for (int i = 0; i < AMMO_StateSize; ++i)
    a.AmmoState[i] = 1000 + i;
  const bytes v2 = Written(a);
  ammo_object back;
  back.World = &World;
  ASSERT_EQ(ReadBytes(v2, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  EXPECT_EQ(Written(back), v2);

  // Version 1 carries the first five entries of the state.
  ammo_object old;
  old.World = &World;
  // Marks the first and the last of the entries that version 1 lacks: the 16 bytes cut below are
  // entries 5 to 8.
  old.AmmoState[5] = old.AmmoState[8] = -1;
  ASSERT_EQ(ReadBytes(WithWord(Cut(v2, 16), 0, 1), [&](file_stream &f) { return old.Read(f); }), RES_Ok);
  EXPECT_EQ(old.AmmoState[4], 1004);
  EXPECT_EQ(old.AmmoState[5], -1);
  EXPECT_EQ(old.AmmoState[8], -1);

  auto read = [&](file_stream &f) {
    ammo_object o;
    o.World = &World;
    return o.Read(f);
  };
  EXPECT_EQ(ReadBytes(WithWord(v2, 0, 3), read), RES_Version);
  EXPECT_EQ(ReadBytes(WithWord(v2, 4, 3), read), RES_Fail);
  ExpectEveryTruncationFails(v2, read);
}

} // namespace
