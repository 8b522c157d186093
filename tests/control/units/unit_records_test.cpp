/*
 * Checks the saved form of units, unit types and weapon types byte by byte. A filled object is
 * written and read back, and its record is then cut, patched or given another version number to
 * stand for older or spoiled data. The offsets are counted from the end of a record, so a field
 * added to a format moves them. For units, two worlds are used: the record comes from the first
 * and is read into the second, which has loaded the first one's path finder, so that saved mover
 * numbers mean something there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "control/orders/movement_orders.h"
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/control/orders/order_fixtures.h"
#include "tests/control/units/unit_fixtures.h"

using namespace unit_fixtures;
using order_fixtures::BytesWritten;
using order_fixtures::ExpectEveryTruncationFails;
using order_fixtures::ReadBytes;
using order_fixtures::WithWord;
using world_fixtures::Unhandled;
using world_fixtures::Written;

namespace {

using bytes = std::vector<uint8_t>;

// A record begins with its version, so the word at byte 0 is replaced.
bytes WithVersion(bytes b, uint32_t version) {
  return WithWord(std::move(b), 0, version);
}
bytes Erase(bytes b, size_t from, size_t n) {
  b.erase(b.begin() + long(from), b.begin() + long(from + n));
  return b;
}
// Copies the bytes rather than casting the pointer, because the offset need not be aligned. The
// four bytes must lie inside the record.
int32_t WordAt(const bytes &b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A unit type with every field of its own set.
std::unique_ptr<unit_type> FilledType() {
  // The values differ from field to field, so that two fields swapped in reading or writing show
  // up. The second and third fire moments, -3 and 120, lie outside the allowed range on purpose.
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
  // The tail is 12 bytes of MuzzleLying, 32 of Params, 4 of Capabilities and 4 of FireMoment, 52
  // in all. Version 2 therefore loses the 12 bytes at n - 52, and version 1 loses the Capabilities
  // at its end as well.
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
    // The type read into already had two start items. Two afterwards, not four, shows that reading
    // replaces the list instead of adding to it.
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
  // A wrong version of the record itself gives RES_Version, but one in the object type's record
  // nested at byte 4 comes back as a plain failure.
  EXPECT_EQ(ReadBytes(WithVersion(v4, 5), read), RES_Version);
  EXPECT_EQ(ReadBytes(WithVersion(v4, 0), read), RES_Version);
  // The object type's own version inside: a nested failure.
  EXPECT_EQ(ReadBytes(WithWord(v4, 4, 9), read), RES_Fail);
  ExpectEveryTruncationFails(v4, read);
  // The item count, found before the items it counts.
  const size_t count = v4.size() - 4 - 4 - 32 - 24 - 28 - 40 - 4;
  ASSERT_EQ(WordAt(v4, count), 2);
  // A count of 3 makes the reader take 20 bytes of later fields as an item and run short at the
  // end. The two huge counts must be refused as well, whether taken as signed or unsigned.
  for (uint32_t n : {3u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    EXPECT_EQ(ReadBytes(WithWord(v4, count, n), read), RES_Fail) << n;
}

TEST(UnitTypeRecords, TheVariantWrapsTheUnitTypeRecordInAVersionOfItsOwn) {
  auto v = std::make_unique<unit_variant_type>();
  v->unit_type::CopyFrom(*FilledType());
  const bytes record = Written(*v);
  // The first word is the variant's own version; a whole unit type record follows, with its own
  // version at byte 4. The refusals below tell the two apart by their results.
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
  // Every animation but the walk loses its frames, so the preview has to come from the walk, whose
  // frames begin at 64.
  for (anim_record &r : t->Anims)
    r.FrameCount = r.ID == ACT_Walk ? 16 : 0;
  // The 21 animations reach up to frame 336, so 400 sprites cover every index they can ask for.
  t->Frames.Sprites.Reserve(400);
  for (int i = 0; i < 400; ++i)
    t->Frames.Sprites.PushBack(sprite());
  EXPECT_EQ(t->GetPreviewSprite(), &t->Frames[size_t(t->FindAnimRecord(ACT_Walk)->FirstFrame)]);
  // A moment is stored as a small number and given out times 256, so 50 becomes 12800. It is held
  // between 0 and 99: -3 rises to 0 and 120 falls to 99. The four entries belong to firing and the
  // second weapon, each standing and then lying.
  EXPECT_EQ(t->FireMomentOf(ACT_Fire), 50 * 256);
  EXPECT_EQ(t->FireMomentOf(ACT_FireLying), 0);
  EXPECT_EQ(t->FireMomentOf(ACT_Second), 99 * 256);
  EXPECT_EQ(t->FireMomentOf(ACT_SecondLying), 7 * 256);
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
  weapon_type *back = AsWeapon(static_cast<object_type *>(read.get()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Range, 150);
  EXPECT_EQ(back->Spare, 2);
  // Version 2 lacks Accuracy, which becomes 0; version 1 lacks FlashType
  // too, and both keep what the type had.
  weapon_type old;
  // The value 77 occurs nowhere in the record, so it tells a field left alone from one read or set
  // to 0.
  old.FlashType = old.Accuracy = 77;
  ASSERT_EQ(
      ReadBytes(WithVersion(bytes(v3.begin(), v3.end() - 4), 2), [&](file_stream &f) { return old.Read(f); }),
      RES_Ok);
  EXPECT_EQ(old.FlashType, 14);
  EXPECT_EQ(old.Accuracy, 0);
  // Both fields are marked again, since the read before has overwritten them. Version 1 ends 8
  // bytes earlier, which makes TrailType its last field.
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
  EXPECT_EQ(AsWeapon(nullptr), nullptr);
  // A type of another kind gives null, just as a null pointer does.
  EXPECT_EQ(AsWeapon(FilledType().get()), nullptr);
}

namespace {

// Two worlds with the same types: a unit made in the first is read into
// the second, whose path finder holds the first's saved movers.
struct UnitRecords : ::testing::Test {
  UnitRecords() {
    // Both worlds hold the same types under the same ids, because a unit record names its type by
    // number and the reader looks it up in its own world.
    for (mini_world *w : {&From, &Into}) {
      w->Hold(MakeInfantry(1));
      w->Hold(MakeWeapon(2));
    }
    Unit = &From.Spawn(*From.FindType(1), 40, -24);
    // A second unit puts another mover into the saved table, so the table holds more than the one
    // the record names.
    From.Spawn(*From.FindType(1), 0, 0);
    OrdersOf(*Unit).SetOrder(std::make_unique<order_move>(fixed(5), fixed(6)));
    Unit->Facing = 77;
    Unit->Items.PushBack({2, {1, 2, 3, 4}});
    Unit->Lying = 1;
    Unit->Ammo = 13;
    Unit->SecondAmmo = 4;
    Unit->Abilities = CAP_Lie;
    Unit->Cooldown = 3;
    Unit->SecondCooldown = 9;
    Unit->Side = 2;
    // The record is taken once all fields are set; later changes to the unit do not reach it.
    Record = Written(*Unit);
    bytes paths = BytesWritten([&](file_stream *f) { EXPECT_EQ(From.Paths().Save(f), RES_Ok); });
    // After this the second world has the saved movers but no units holding them, so a unit read
    // there can claim its own by number.
    EXPECT_EQ(ReadBytes(paths, [&](file_stream &f) { return Into.Paths().Load(&f); }), RES_Ok);
  }

  // Reads a record into a new unit of the second world.
  std::unique_ptr<unit_object> Read(const bytes &record, int expect = RES_Ok) {
    auto u = std::make_unique<unit_object>();
    // The world must be set before reading, because the type and the mover are looked up through
    // it. The unit is returned even when the read fails, so that a test can look at what is left.
    u->World = &Into.W();
    EXPECT_EQ(ReadBytes(record, [&](file_stream &f) { return u->Read(f); }), expect);
    return u;
  }
  // The record's tail after the items: 15 words in version 2.
  size_t Tail() const { return Record.size() - 60; }

  mini_world From{32, 32}, Into{32, 32};
  unit_object *Unit;
  bytes Record;
};

} // namespace

TEST_F(UnitRecords, RoundTripTakesTheSavedMover) {
  ASSERT_NE(Unit->Mover, nullptr);
  const int32_t mover = From.Paths().MoverIndex(Unit->Mover);
  // Word 13 of the tail is the mover's index; the last word, 14, is the second cooldown.
  EXPECT_EQ(WordAt(Record, Tail() + 13 * 4), mover);
  std::unique_ptr<unit_object> back = Read(Record);
  ASSERT_NE(back->Mover, nullptr);
  EXPECT_EQ(Into.Paths().MoverIndex(back->Mover), mover);
  EXPECT_EQ(Written(*back), Record);
  EXPECT_EQ(OrdersOf(*back).CurrentKind(), ORDER_Move);
}

TEST_F(UnitRecords, TheOlderVersionsKeepWhatTheyDoNotCarry) {
  // Version 1: no SecondCooldown.
  bytes v1 = WithVersion(bytes(Record.begin(), Record.end() - 4), 1);
  std::unique_ptr<unit_object> one = Read(v1);
  EXPECT_EQ(one->SecondCooldown, 0);
  EXPECT_EQ(one->Ammo, 13);
  // Version 7: Health, DamageThreshold, Speed, SightRange, WeaponType,
  // TickCount, Regen, Cooldown and the mover after the items.
  bytes v7 = WithVersion(bytes(Record.begin(), Record.begin() + long(Tail())), 7);
  // Builds the shorter tail from words of the full one, in the order listed above. The words left
  // out, ammunition and lying among them, are not in version 7, so the reader must leave those
  // fields as they were.
  for (int word : {0, 1, 2, 3, 5, 10, 11, 12})
    order_fixtures::Put32(v7, uint32_t(WordAt(Record, Tail() + size_t(word) * 4)));
  // An index of -1 stands for no stored mover.
  order_fixtures::Put32(v7, uint32_t(-1));
  auto seven = std::make_unique<unit_object>();
  seven->World = &Into.W();
  // A number that differs from the 13 in the full record, so that a kept value can be told from a
  // read one.
  seven->Ammo = 21;
  ASSERT_EQ(ReadBytes(v7, [&](file_stream &f) { return seven->Read(f); }), RES_Ok);
  EXPECT_EQ(seven->Ammo, 21);
  EXPECT_EQ(seven->Lying, 0);
  EXPECT_EQ(seven->TickCount, Unit->TickCount);
  EXPECT_EQ(seven->Cooldown, 3);
  // Without a stored mover it takes one of its own.
  ASSERT_NE(seven->Mover, nullptr);
  EXPECT_NE(Into.Paths().MoverIndex(seven->Mover), From.Paths().MoverIndex(Unit->Mover));
  EXPECT_EQ(Read(WithVersion(Record, 3), RES_Version)->Mover, nullptr);
}

TEST_F(UnitRecords, AMoverThatIsNotFreeToTakeGivesTheUnitOneOfItsOwn) {
  const size_t at = Tail() + 13 * 4;
  const int32_t saved = WordAt(Record, at);
  // The first unit stays alive to the end of the test and goes on holding the saved mover, which
  // no later unit may take.
  std::unique_ptr<unit_object> first = Read(Record);
  // The same record again: that mover is the first unit's.
  std::unique_ptr<unit_object> second = Read(Record);
  ASSERT_NE(second->Mover, nullptr);
  EXPECT_NE(second->Mover, first->Mover);
  EXPECT_EQ(Into.Paths().MoverIndex(first->Mover), saved);
  // An index beyond the table, and one of a mover not in use.
  for (int32_t index : {0x7FFFFFF0, -5, 5000}) {
    std::unique_ptr<unit_object> u = Read(WithWord(Record, at, uint32_t(index)));
    ASSERT_NE(u->Mover, nullptr) << index;
    EXPECT_NE(u->Mover, first->Mover);
    EXPECT_TRUE(u->Mover->Flags & MOVER_InUse);
  }
  // A removed unit without a stored mover takes none.
  bytes removed = WithWord(WithWord(Record, at, uint32_t(-1)), 16, OF_Removed);
  EXPECT_EQ(Read(removed)->Mover, nullptr);
}

// Bytes 4 and 20 of the record hold the nested object's version and the type id. Spoiling either
// gives RES_Fail, as the fault lies below the unit's own version.
TEST_F(UnitRecords, ShortAndSpoiledRecordsAreRefused) {
  ExpectEveryTruncationFails(Record, [&](file_stream &f) {
    unit_object u;
    u.World = &Into.W();
    return u.Read(f);
  });
  // The world object's version: a nested failure.
  EXPECT_EQ(Read(WithWord(Record, 4, 9), RES_Fail)->Health, 0);
  // A unit record without a unit type: the type id names the weapon.
  Read(WithWord(Record, 20, 2), RES_Fail);
  // The variant wraps the record in a version of its own.
  unit_variant_object variant;
  // The plain record starts with the unit's version, 2, which the variant reads as its own version
  // and refuses.
  EXPECT_EQ(ReadBytes(Record, [&](file_stream &f) { return variant.Read(f); }), RES_Version);
}

TEST_F(UnitRecords, CloneCopiesDeeplyWithAMoverOfItsOwnOffTheGrid) {
  std::unique_ptr<world_object> copy(Unit->Clone());
  unit_object *u = AsUnit(copy.get());
  ASSERT_NE(u, nullptr);
  ASSERT_NE(u->Mover, nullptr);
  EXPECT_NE(u->Mover, Unit->Mover);
  EXPECT_EQ(u->Mover->X, Unit->Mover->X);
  EXPECT_EQ(u->Mover->Y, Unit->Mover->Y);
  // The copy's mover notes the same cell but does not occupy it, since the original still stands
  // there.
  EXPECT_FALSE(u->Mover->Placed);
  // Different order objects show that the orders were copied rather than shared, so changing one
  // unit's order leaves the other's alone.
  EXPECT_NE(OrdersOf(*u).Current(), OrdersOf(*Unit).Current());
  // Apart from the mover and the id the copy writes the same record.
  u->ID = Unit->ID;
  // The id and the reference count belong to each object, so they are made equal before comparing.
  // The mover index must differ and is set to 0 in both records instead.
  u->RefCount = Unit->RefCount;
  bytes record = Written(*u);
  const size_t at = Tail() + 13 * 4;
  EXPECT_EQ(WithWord(record, at, 0), WithWord(Record, at, 0));
}
