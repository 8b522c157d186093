#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/world/units/unit_fixtures.h"
#include "tests/world/world_fixtures.h"

using namespace unit_fixtures;
using world_fixtures::ExpectEveryTruncationFails;
using world_fixtures::ReadBytes;
using world_fixtures::Unhandled;
using world_fixtures::WithWord;
using world_fixtures::WordAt;
using world_fixtures::Written;

namespace {

using bytes = std::vector<uint8_t>;

bytes WithVersion(bytes b, uint32_t version) {
  return WithWord(std::move(b), 0, version);
}
bytes Erase(bytes b, size_t from, size_t n) {
  b.erase(b.begin() + long(from), b.begin() + long(from + n));
  return b;
}
// A unit type with every field of its own set.
std::unique_ptr<unit_type> FilledType() {
  auto t = MakeInfantry(5);
  t->StartItems.PushBack({7, {1, 2, 3, 4}});
  t->StartItems.PushBack({8, {-1, 0, 0, 9}});
  t->MaxHealth = 20000;
  t->DamageThreshold = 300;
  t->Speed = 640;
  t->SightRange = 30000;
  t->WeaponType = 2;
  t->HitEffectType = 3;
  t->Regen = 55;
  for (int i = 0; i < 3; ++i) {
    t->MuzzleStanding[i] = 10 + i;
    t->MuzzleLying[i] = 20 + i;
  }
  for (int i = 0; i < PARAM_Count; ++i)
    t->Params[i] = 100 + i;
  t->Capabilities = CAP_Move | CAP_Lie | CAP_Heal;
  const int8_t moments[4] = {50, -3, 120, 7};
  std::memcpy(t->FireMoment, moments, 4);
  return t;
}

} // namespace

TEST(UnitTypeRecords, RoundTripAndEveryOlderVersion) {
  std::unique_ptr<unit_type> t = FilledType();
  const bytes v4 = Written(*t);
  std::unique_ptr<base_type> read(CreateType(KIND_Unit));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetKind(), KIND_Unit);
  ASSERT_EQ(ReadBytes(v4, [&](file_stream &f) { return read->Read(f); }), RES_Ok);
  EXPECT_EQ(Unhandled(Written(*read)), Unhandled(v4));

  // From the end: MuzzleLying, Params, Capabilities, FireMoment.
  const size_t n = v4.size();
  const bytes v3 = WithVersion(bytes(v4.begin(), v4.end() - 4), 3);
  const bytes v2 = WithVersion(Erase(bytes(v4.begin(), v4.end() - 4), n - 52, 12), 2);
  const bytes v1 = WithVersion(bytes(v2.begin(), v2.end() - 4), 1);
  struct version_case {
    const bytes *Record;
    bool Lying, Capabilities, Moments;
  };
  for (const version_case &c : std::vector<version_case>{
           {&v3, true, true, false}, {&v2, false, true, false}, {&v1, false, false, false}}) {
    SCOPED_TRACE(WordAt(*c.Record, 0));
    // Read over a type that has them all: what a version lacks becomes 0.
    std::unique_ptr<unit_type> old = FilledType();
    ASSERT_EQ(ReadBytes(*c.Record, [&](file_stream &f) { return old->Read(f); }), RES_Ok);
    EXPECT_EQ(old->MuzzleStanding[2], 12);
    EXPECT_EQ(old->Params[7], 107);
    EXPECT_EQ(old->MuzzleLying[1], c.Lying ? 21 : 0);
    EXPECT_EQ(old->Capabilities, c.Capabilities ? t->Capabilities : 0u);
    EXPECT_EQ(old->FireMoment[0], c.Moments ? 50 : 0);
    EXPECT_EQ(old->StartItems.Size(), 2u);
    EXPECT_EQ(old->StartItems[1], t->StartItems[1]);
  }
}

TEST(UnitTypeRecords, RefusesOtherVersionsShortRecordsAndSpoiledCounts) {
  std::unique_ptr<unit_type> t = FilledType();
  const bytes v4 = Written(*t);
  auto read = [](file_stream &f) {
    unit_type u;
    return u.Read(f);
  };
  EXPECT_EQ(ReadBytes(WithVersion(v4, 5), read), RES_Version);
  EXPECT_EQ(ReadBytes(WithVersion(v4, 0), read), RES_Version);
  // The object type's own version inside: a nested failure.
  EXPECT_EQ(ReadBytes(WithWord(v4, 4, 9), read), RES_Fail);
  ExpectEveryTruncationFails(v4, read);
  // The item count, found before the items it counts.
  const size_t count = v4.size() - 4 - 4 - 32 - 24 - 28 - 40 - 4;
  ASSERT_EQ(WordAt(v4, count), 2);
  for (uint32_t n : {3u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    EXPECT_EQ(ReadBytes(WithWord(v4, count, n), read), RES_Fail) << n;
}

TEST(UnitTypeRecords, TheVariantWrapsTheUnitTypeRecordInAVersionOfItsOwn) {
  auto v = std::make_unique<unit_variant_type>();
  v->unit_type::operator=(*FilledType());
  const bytes record = Written(*v);
  EXPECT_EQ(WordAt(record, 0), 1);
  EXPECT_EQ(Unhandled(bytes(record.begin() + 4, record.end())), Unhandled(Written(*FilledType())));
  std::unique_ptr<base_type> read(CreateType(KIND_UnitVariant));
  ASSERT_EQ(read->GetKind(), KIND_UnitVariant);
  ASSERT_EQ(ReadBytes(record, [&](file_stream &f) { return read->Read(f); }), RES_Ok);
  EXPECT_EQ(Unhandled(Written(*read), 16), Unhandled(record, 16));
  EXPECT_EQ(ReadBytes(WithVersion(record, 2), [&](file_stream &f) { return read->Read(f); }), RES_Version);
  EXPECT_EQ(ReadBytes(WithWord(record, 4, 7), [&](file_stream &f) { return read->Read(f); }), RES_Fail);
  unit_variant_type fresh;
  fresh.SetDefaults();
  EXPECT_EQ(fresh.Flags & 0xFF, 0x13u);
}

TEST(UnitTypes, PreviewAndFireMomentsHeldInsideTheCycle) {
  std::unique_ptr<unit_type> t = FilledType();
  for (anim_record &r : t->Anims)
    r.FrameCount = r.ID == UA_Walk ? 16 : 0;
  t->Frames.Sprites.Reserve(400);
  for (int i = 0; i < 400; ++i)
    t->Frames.Sprites.PushBack(sprite());
  EXPECT_EQ(t->GetPreviewSprite(), &t->Frames[size_t(t->FindAnimRecord(UA_Walk)->FirstFrame)]);
  EXPECT_EQ(t->FireMomentOf(UA_Fire), 50 * 256);
  EXPECT_EQ(t->FireMomentOf(UA_FireLying), 0);
  EXPECT_EQ(t->FireMomentOf(UA_Second), 99 * 256);
  EXPECT_EQ(t->FireMomentOf(UA_SecondLying), 7 * 256);
}

TEST(WeaponTypeRecords, RoundTripAndTheOlderVersions) {
  auto w = MakeWeapon(9, 150, 40, 6);
  w->Mode = 1;
  w->Spare = 2;
  w->ShotSpeed = 3;
  w->AmmoPerShot = 4;
  w->AmmoType = 11;
  w->ImpactEffectType = 12;
  w->TrailType = 13;
  w->FlashType = 14;
  w->Accuracy = 60;
  const bytes v3 = Written(*w);
  std::unique_ptr<base_type> read(CreateType(KIND_Weapon));
  ASSERT_EQ(read->GetKind(), KIND_Weapon);
  ASSERT_EQ(ReadBytes(v3, [&](file_stream &f) { return read->Read(f); }), RES_Ok);
  EXPECT_EQ(Unhandled(Written(*read)), Unhandled(v3));
  weapon_type *back = As<weapon_type>(static_cast<object_type *>(read.get()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Range, 150);
  EXPECT_EQ(back->Spare, 2);
  // Version 2 lacks Accuracy, which becomes 0; version 1 lacks FlashType
  // too, and both keep what the type had.
  weapon_type old;
  old.FlashType = old.Accuracy = 77;
  ASSERT_EQ(
      ReadBytes(WithVersion(bytes(v3.begin(), v3.end() - 4), 2), [&](file_stream &f) { return old.Read(f); }),
      RES_Ok);
  EXPECT_EQ(old.FlashType, 14);
  EXPECT_EQ(old.Accuracy, 0);
  old.FlashType = old.Accuracy = 77;
  ASSERT_EQ(
      ReadBytes(WithVersion(bytes(v3.begin(), v3.end() - 8), 1), [&](file_stream &f) { return old.Read(f); }),
      RES_Ok);
  EXPECT_EQ(old.FlashType, 77);
  EXPECT_EQ(old.Accuracy, 77);
  EXPECT_EQ(old.TrailType, 13);
  EXPECT_EQ(ReadBytes(WithVersion(v3, 4), [&](file_stream &f) { return old.Read(f); }), RES_Version);
  ExpectEveryTruncationFails(v3, [](file_stream &f) {
    weapon_type t;
    return t.Read(f);
  });
  EXPECT_EQ(As<weapon_type>(static_cast<object_type *>(nullptr)), nullptr);
  EXPECT_EQ(As<weapon_type>(FilledType().get()), nullptr);
}
