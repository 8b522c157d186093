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
using world_fixtures::WordAt;
using world_fixtures::Written;

namespace {

using bytes = std::vector<uint8_t>;

bytes WithVersion(bytes b, uint32_t version) {
  return WithWord(std::move(b), 0, version);
}
// Two worlds with the same types: a unit made in the first is read into
// the second, whose path finder holds the first's saved movers.
struct UnitRecords : ::testing::Test {
  UnitRecords() {
    for (mini_world *w : {&From, &Into}) {
      w->Hold(MakeInfantry(1));
      w->Hold(MakeWeapon(2));
    }
    Unit = &From.Spawn(*From.FindType(1), 40, -24);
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
    Record = Written(*Unit);
    bytes paths = BytesWritten([&](file_stream *f) { EXPECT_EQ(From.Paths().Save(f), RES_Ok); });
    EXPECT_EQ(ReadBytes(paths, [&](file_stream &f) { return Into.Paths().Load(&f); }), RES_Ok);
  }

  // Reads a record into a new unit of the second world.
  std::unique_ptr<unit_object> Read(const bytes &record, int expect = RES_Ok) {
    auto u = std::make_unique<unit_object>();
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

// A unit the running game left without a mover comes back without one, so
// that it holds no path cell; a living unit without one takes one as a
// level's unit does.
TEST_F(UnitRecords, AUnitWithoutAMoverTakesOneOnlyWhenItLives) {
  struct scene {
    const char *Name;
    int32_t Health;
    int32_t Action;
    bool TakesOne;
  };
  for (const scene &c : {scene{"dying", 0, UA_DieStanding, false}, scene{"dead lying", 0, UA_DieLying, false},
                         scene{"treated after dying", 50, UA_DieStanding, false},
                         scene{"at no health", 0, UA_Stand, false}, scene{"living", 80, UA_Stand, true}}) {
    SCOPED_TRACE(c.Name);
    Unit->Health = c.Health;
    Unit->Action.SetAction(*Unit, unit_action(c.Action), true);
    Unit->SetMover(nullptr);
    // The world state's path finder comes before the objects.
    bytes paths = BytesWritten([&](file_stream *f) { EXPECT_EQ(From.Paths().Save(f), RES_Ok); });
    ASSERT_EQ(ReadBytes(paths, [&](file_stream &f) { return Into.Paths().Load(&f); }), RES_Ok);
    const bytes record = Written(*Unit);
    ASSERT_EQ(WordAt(record, Tail() + 13 * 4), -1);
    std::unique_ptr<unit_object> back = Read(record);
    EXPECT_EQ(back->Mover != nullptr, c.TakesOne);
    int cx = back->X.ToInt(), cy = back->Y.ToInt();
    Into.W().PointToCell(&cx, &cy);
    const path_cell *cell = Into.Paths().GetCell(cx, cy);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Occupant != -1, c.TakesOne);
    // Written again, the same record.
    if (!c.TakesOne) {
      EXPECT_EQ(Written(*back), record);
    }
  }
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

TEST_F(UnitRecords, CloneCopiesDeeplyButTakesNoMover) {
  std::unique_ptr<world_object> copy(Unit->Clone());
  unit_object *u = As<unit_object>(copy.get());
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Mover, nullptr);
  EXPECT_NE(OrdersOf(*u).Current(), OrdersOf(*Unit).Current());
  // Apart from the mover and the id the copy writes the same record.
  u->ID = Unit->ID;
  u->RefCount = Unit->RefCount;
  bytes record = Written(*u);
  const size_t at = Tail() + 13 * 4;
  EXPECT_EQ(WordAt(record, at), uint32_t(-1));
  EXPECT_EQ(WithWord(record, at, 0), WithWord(Record, at, 0));
  // The original keeps its mover when the copy goes.
  path_mover *mover = Unit->Mover;
  copy.reset();
  EXPECT_EQ(Unit->Mover, mover);
  EXPECT_TRUE(mover->Flags & MOVER_InUse);
  EXPECT_TRUE(mover->Placed);
}

TEST_F(UnitRecords, AUnitTakenIntoTheWorldTradesItsMoverForOneOffTheGrid) {
  auto made = std::make_unique<unit_object>();
  ASSERT_EQ(made->Init(From.FindType(1), fixed(100), fixed(60), fixed(0), &From.W()), RES_Ok);
  path_mover *first = made->Mover;
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->Placed);
  const int x = first->X, y = first->Y;
  unit_object *stored = As<unit_object>(From.W().AddObject(std::move(made)));
  ASSERT_NE(stored, nullptr);
  path_mover *mover = stored->Mover;
  ASSERT_NE(mover, nullptr);
  EXPECT_NE(mover, first);
  EXPECT_FALSE(first->Flags & MOVER_InUse);
  EXPECT_TRUE(mover->Claimed);
  EXPECT_FALSE(mover->Placed);
  EXPECT_EQ(mover->X, x);
  EXPECT_EQ(mover->Y, y);
  EXPECT_EQ(mover->Width, 1);
  // A spawned unit stands on the grid at once.
  EXPECT_TRUE(Unit->Mover->Placed);
}
