#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/result.h"
#include "tests/engine/log/log_capture.h"
#include "tests/world/objects/table_invariants.h"
#include "tests/world/world_fixtures.h"
#include "world/objects/object_table.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"

using table_testing::CheckTable;
using world_fixtures::BytesWritten;
using world_fixtures::ReadBytes;
using world_fixtures::test_world;

namespace {

// The ids link a record to its types: a stored object names its type by id, and reading looks that
// id up in the world.
constexpr int32_t TABLE_ActiveType = 7, TABLE_PassiveType = 8;

// A type of the unit family: its objects are of another class than the
// plain world objects.
class unit_like_type : public object_type {
public:
  int32_t GetKind() const override { return KIND_Unit; }
};

// A world with an active and a passive type, and a table in it.
struct table_scene {
  table_scene() {
    Active.TypeID = TABLE_ActiveType;
    // TF_Active decides which of the two lists an object of the type goes to.
    Active.Flags = uint32_t(CLASS_Infantry) | TF_Active;
    Passive.TypeID = TABLE_PassiveType;
    Passive.Flags = CLASS_Scenery;
    World.Hold(Active);
    // Both types have to be held by the world, or reading a record that names them is refused.
    World.Hold(Passive);
  }

  // A new object of the type at x px, taken into the table.
  world_object *Add(object_type &type, int x = 0) {
    // CreateObject hands over a raw pointer, which the unique_ptr owns until the table takes it.
    // The pointer answered by Add does not own the object and dangles once Purge or Clear has
    // deleted it.
    std::unique_ptr<world_object> o(CreateObject(KIND_Object));
    EXPECT_EQ(o->Init(&type, fixed(x), fixed(2 * x), fixed(0), &World), RES_Ok);
    return Table.Add(std::move(o));
  }

  void Purge(int times) {
    for (int i = 0; i < times; ++i)
      Table.Purge();
  }

  // The table is declared last and so destroyed first, while the world and types its objects point
  // to still exist.
  object_type Active, Passive;
  test_world World;
  object_table Table{&World};
};

TEST(ObjectTable, FirstIdsOfEachListAndLookups) {
  table_scene s;
  world_object *p0 = s.Add(s.Passive);
  world_object *a0 = s.Add(s.Active);
  world_object *p1 = s.Add(s.Passive);
  world_object *a1 = s.Add(s.Active);
  // An ID is the slot index plus 1, with the top bit set for the active list: active slot 0 gives
  // 0x80000001, which is negative as an int32_t, and other slot 1 gives 2.
  EXPECT_EQ(p0->ID, 1);
  EXPECT_EQ(uint32_t(a0->ID), 0x80000001u);
  EXPECT_LT(a0->ID, 0);
  EXPECT_EQ(p1->ID, 2);
  EXPECT_EQ(uint32_t(a1->ID), 0x80000002u);
  for (world_object *o : {p0, a0, p1, a1}) {
    EXPECT_EQ(s.Table.GetObject(o->ID), o);
    EXPECT_EQ(o->RefCount, 1); // the world's
  }
  EXPECT_EQ(s.Table.ActiveSlots(), 2u);
  EXPECT_EQ(s.Table.OtherSlots(), 2u);
  // 0 and 0x80000000 name no slot in either list, 3 and 0x80000003 lie one past the last, and -1
  // and INT32_MAX are the far ends of the two ranges.
  for (int32_t id : {0, 3, int32_t(0x80000003u), int32_t(0x80000000u), -1, INT32_MAX})
    EXPECT_EQ(s.Table.GetObject(id), nullptr) << id;
  EXPECT_TRUE(CheckTable(s.Table));
}

TEST(ObjectTable, AddTakesAnObjectIntoPlay) {
  table_scene s;
  std::unique_ptr<world_object> o(CreateObject(KIND_Object));
  ASSERT_EQ(o->Init(&s.Passive, fixed(0), fixed(0), fixed(0), &s.World), RES_Ok);
  o->Flags |= OF_Removed | OF_Hidden; // as a clone of a removed object would be
  world_object *stored = s.Table.Add(std::move(o));
  // Add clears the removed mark, without which lookups would miss the object, and keeps the other
  // flag.
  EXPECT_EQ(stored->Flags, uint32_t(OF_Hidden));
  EXPECT_EQ(s.Table.GetObject(stored->ID), stored);
  // Without a type there is no list for it.
  EXPECT_EQ(s.Table.Add(std::make_unique<world_object>()), nullptr);
  EXPECT_EQ(s.Table.Add(nullptr), nullptr);
  // The two refused calls have not used up a slot.
  EXPECT_EQ(s.Table.OtherSlots(), 1u);
}

TEST(ObjectTable, ARemovedObjectIsGoneForLookupsAndPurgedOnThe33rdStep) {
  table_scene s;
  world_object *a = s.Add(s.Active, 1);
  world_object *p = s.Add(s.Passive, 2);
  // Copied now, because the object is deleted before the id is last needed.
  const int32_t aId = a->ID;
  ASSERT_TRUE(s.Table.Remove(*a));
  EXPECT_EQ(s.Table.GetObject(aId), nullptr);
  EXPECT_EQ(s.Table.ActiveSlot(0), a); // still there, waiting
  EXPECT_EQ(a->RefCount, 0);
  // Remove took the count from 1 to 0, and each step lowers it by one. After 32 steps it stands at
  // TABLE_PurgeCount, which is -32, and the object is still there; the step that finds it so
  // deletes it.
  s.Purge(32);
  EXPECT_EQ(s.Table.ActiveSlot(0), a);
  EXPECT_EQ(a->RefCount, TABLE_PurgeCount);
  // Its slot is not free yet: a new active object takes the next one.
  world_object *b = s.Add(s.Active, 3);
  EXPECT_EQ(uint32_t(b->ID), 0x80000002u);
  s.Purge(1);
  EXPECT_EQ(s.Table.ActiveSlot(0), nullptr);
  EXPECT_EQ(s.Table.GetObject(aId), nullptr);
  // The next object of the active list takes the id; the other list keeps
  // its own numbering.
  world_object *q = s.Add(s.Passive, 4);
  EXPECT_EQ(q->ID, 2);
  world_object *c = s.Add(s.Active, 5);
  // Ids are used again: whoever kept the old id across the purge now finds the new object under
  // it.
  EXPECT_EQ(c->ID, aId);
  EXPECT_EQ(s.Table.GetObject(aId), c);
  EXPECT_EQ(s.Table.GetObject(p->ID), p);
  EXPECT_TRUE(CheckTable(s.Table));
}

TEST(ObjectTable, RemovingTwiceChangesNothing) {
  table_scene s;
  world_object *a = s.Add(s.Active);
  ASSERT_TRUE(s.Table.Remove(*a));
  // The count is at -10 here. A second Remove that lowered it or set it back would shift the
  // deletion away from the 33rd step; 10 + 22 + 1 makes that step.
  s.Purge(10);
  const int32_t count = a->RefCount;
  const uint32_t flags = a->Flags;
  EXPECT_FALSE(s.Table.Remove(*a));
  EXPECT_EQ(a->RefCount, count);
  EXPECT_EQ(a->Flags, flags);
  // Not a purge earlier than one removal gives.
  s.Purge(22);
  EXPECT_EQ(s.Table.ActiveSlot(0), a);
  s.Purge(1);
  EXPECT_EQ(s.Table.ActiveSlot(0), nullptr);
  EXPECT_TRUE(CheckTable(s.Table));
}

TEST(ObjectTable, RemoveRefusesObjectsThatAreNotTheTables) {
  table_scene s;
  world_object *a = s.Add(s.Active);
  // A copy that carries the stored object's id (as the spawning copy would).
  std::unique_ptr<world_object> copy(a->Clone());
  // The id alone would lead to the stored object, so Remove has to tell the two apart by address.
  copy->ID = a->ID;
  EXPECT_FALSE(s.Table.Remove(*copy));
  world_object loose;
  EXPECT_FALSE(s.Table.Remove(loose));
  EXPECT_EQ(s.Table.GetObject(a->ID), a);
  EXPECT_EQ(a->RefCount, 1);
}

TEST(ObjectTable, AnObjectHeldElsewhereWaitsForItsCountToReachZero) {
  table_scene s;
  world_object *a = s.Add(s.Active);
  // The count is now 2, and Remove gives back just the world's share, leaving 1.
  a->RefCount += 1; // the selection's
  ASSERT_TRUE(s.Table.Remove(*a));
  // A count above zero does not run down however many steps pass. The 33 steps begin when the last
  // holder lets go, so a holder's pointer stays good until then.
  s.Purge(100);
  EXPECT_EQ(s.Table.ActiveSlot(0), a);
  EXPECT_EQ(a->RefCount, 1);
  a->RefCount -= 1; // deselected
  s.Purge(32);
  EXPECT_EQ(s.Table.ActiveSlot(0), a);
  s.Purge(1);
  EXPECT_EQ(s.Table.ActiveSlot(0), nullptr);
}

TEST(ObjectTable, ClearDeletesEveryObject) {
  table_scene s;
  s.Add(s.Active);
  world_object *p = s.Add(s.Passive);
  const int32_t id = p->ID;
  s.Table.Remove(*p);
  // Clear does not wait for the countdown: the removed object goes with the live one, and
  // numbering starts again at 1.
  s.Table.Clear();
  EXPECT_EQ(s.Table.ActiveSlots(), 0u);
  EXPECT_EQ(s.Table.OtherSlots(), 0u);
  EXPECT_EQ(s.Table.GetObject(id), nullptr);
  EXPECT_EQ(s.Add(s.Passive)->ID, 1);
}

TEST(ObjectTable, AddStopsAtTheLimitLoggingOnceAndTakesMoreOncePurged) {
  table_scene s;
  s.Table.SetLimit(3);
  log_capture log;
  world_object *first = s.Add(s.Active);
  s.Add(s.Passive);
  s.Add(s.Active);
  EXPECT_EQ(s.Table.Held(), 3u);
  EXPECT_EQ(s.Add(s.Active), nullptr);
  EXPECT_EQ(s.Add(s.Passive), nullptr);
  EXPECT_EQ(log.Count(), 1u);
  EXPECT_TRUE(log.Logged({"object_table::Add", "3 objects"}));
  // A removed object counts until the purge deletes it.
  s.Table.Remove(*first);
  EXPECT_FALSE(s.Table.TakesMore());
  s.Purge(33);
  EXPECT_EQ(s.Table.Held(), 2u);
  EXPECT_NE(s.Add(s.Passive), nullptr);
  EXPECT_TRUE(CheckTable(s.Table));
  // No limit beyond the table's own.
  s.Table.SetLimit(std::size_t(-1));
  EXPECT_EQ(s.Table.Limit(), TABLE_MaxObjects);
  s.Table.Clear();
  EXPECT_EQ(s.Table.Held(), 0u);
}

// ---- records ---------------------------------------------------------------

// Active: a live object, an empty slot, a removed one purged 5 times.
// Others: a live object and a hidden one.
void FillForRecord(table_scene &s) {
  world_object *a = s.Add(s.Active, 10);
  world_object *gone = s.Add(s.Active, 20);
  world_object *removed = s.Add(s.Active, 30);
  s.Add(s.Passive, 40);
  world_object *hidden = s.Add(s.Passive, 50);
  hidden->Flags |= OF_Hidden;
  a->Side = 2;
  // The order builds the three cases. This object is removed and fully purged before the next one
  // is, or both would be deleted; and all three are added beforehand, or a later one would take
  // the freed slot 1.
  s.Table.Remove(*gone);
  s.Purge(33);
  s.Table.Remove(*removed);
  s.Purge(5);
  // A fatal assertion here leaves this helper but not the test that called it.
  ASSERT_EQ(s.Table.ActiveSlot(1), nullptr);
}

// Gives the table's record as bytes, so that tests can compare it, alter single words and feed it
// to ReadInto.
std::vector<uint8_t> Written(const object_table &t) {
  return BytesWritten([&](file_stream *f) { EXPECT_EQ(t.Write(*f), RES_Ok); });
}

int ReadInto(object_table &t, const std::vector<uint8_t> &bytes) {
  return ReadBytes(bytes, [&](file_stream &f) { return t.Read(f); });
}

TEST(ObjectTableRecord, RoundTripKeepsEverySlotAndId) {
  table_scene s;
  FillForRecord(s);
  const std::vector<uint8_t> bytes = Written(s.Table);
  table_scene back;
  back.Add(back.Passive); // replaced by the read
  ASSERT_EQ(ReadInto(back.Table, bytes), RES_Ok);
  ASSERT_EQ(back.Table.ActiveSlots(), 3u);
  ASSERT_EQ(back.Table.OtherSlots(), 2u);
  EXPECT_EQ(back.Table.ActiveSlot(1), nullptr);
  for (int list = 0; list < 2; ++list)
    for (std::size_t i = 0; i < (list ? 2u : 3u); ++i) {
      const world_object *o = list ? s.Table.OtherSlot(i) : s.Table.ActiveSlot(i);
      const world_object *r = list ? back.Table.OtherSlot(i) : back.Table.ActiveSlot(i);
      // Slot 1 of the active list is empty in the source, and was checked above to be empty in the
      // copy.
      if (!o) continue;
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->ID, o->ID);
      EXPECT_EQ(r->RefCount, o->RefCount);
      EXPECT_EQ(r->Flags, o->Flags);
      EXPECT_EQ(r->X, o->X);
      EXPECT_EQ(r->Side, o->Side);
      // The pointers must lead to the reading scene's own world and types, not to those of the
      // scene that wrote the record.
      EXPECT_EQ(r->World, &back.World);
      EXPECT_EQ(r->Type, list ? &back.Passive : &back.Active);
    }
  // The removed object came back removed and counts on from where it was.
  EXPECT_EQ(back.Table.GetObject(s.Table.ActiveSlot(2)->ID), nullptr);
  // Five steps were counted before writing. 27 more bring the count to -32, and the 28th deletes
  // the object, 33 steps in all.
  EXPECT_EQ(back.Table.ActiveSlot(2)->RefCount, -5);
  back.Purge(27);
  EXPECT_NE(back.Table.ActiveSlot(2), nullptr);
  back.Purge(1);
  EXPECT_EQ(back.Table.ActiveSlot(2), nullptr);
  EXPECT_TRUE(CheckTable(back.Table));
  // The empty slot in the middle is the next active object's.
  EXPECT_EQ(uint32_t(back.Add(back.Active)->ID), 0x80000002u);
  // Written again, the same bytes.
  table_scene again;
  ASSERT_EQ(ReadInto(again.Table, bytes), RES_Ok);
  EXPECT_EQ(Written(again.Table), bytes);
}

// Counts written while others held the objects (as a selection once did)
// come back as the world's alone: the live object counts the world's one,
// and the removed one is purged 33 steps after the load.
TEST(ObjectTableRecord, CountsHeldElsewhereDoNotComeBack) {
  table_scene s;
  world_object *live = s.Add(s.Active, 10);
  world_object *gone = s.Add(s.Active, 20);
  live->RefCount += 2;
  gone->RefCount += 1;
  ASSERT_TRUE(s.Table.Remove(*gone));
  ASSERT_EQ(gone->RefCount, 1);
  EXPECT_TRUE(CheckTable(s.Table, {{live->ID, 2}, {gone->ID, 1}}));
  EXPECT_FALSE(CheckTable(s.Table));
  table_scene back;
  ASSERT_EQ(ReadInto(back.Table, Written(s.Table)), RES_Ok);
  EXPECT_TRUE(CheckTable(back.Table));
  EXPECT_EQ(back.Table.ActiveSlot(0)->RefCount, 1);
  EXPECT_EQ(back.Table.ActiveSlot(1)->RefCount, 0);
  back.Purge(32);
  EXPECT_NE(back.Table.ActiveSlot(1), nullptr);
  back.Purge(1);
  EXPECT_EQ(back.Table.ActiveSlot(1), nullptr);
  EXPECT_NE(back.Table.ActiveSlot(0), nullptr);
}

TEST(ObjectTableRecord, AnEmptyRecordEmptiesTheTable) {
  table_scene s;
  s.Add(s.Active);
  // Three little-endian words: version 1, no active slots, no other slots.
  ASSERT_EQ(ReadInto(s.Table, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), RES_Ok);
  EXPECT_EQ(s.Table.ActiveSlots(), 0u);
  EXPECT_EQ(s.Table.OtherSlots(), 0u);
}

// Offsets in the record of FillForRecord: the version, n, then the first
// active slot's kind and that object's record.
constexpr std::size_t TABLE_SlotCount = 4, TABLE_FirstKind = 8, TABLE_FirstObject = 12;
// Within the object's record the id, reference count and type id are at 4, 8 and 16, which makes
// 16, 20 and 28 in the whole record.
constexpr std::size_t TABLE_ObjectId = TABLE_FirstObject + 4, TABLE_ObjectRefCount = TABLE_FirstObject + 8,
                      TABLE_ObjectType = TABLE_FirstObject + 16;

TEST(ObjectTableRecord, SpoiledRecordsAreRefusedAndLeaveTheTable) {
  table_scene s;
  FillForRecord(s);
  const std::vector<uint8_t> good = Written(s.Table);
  using world_fixtures::WithWord;
  // m follows the three active slots: two objects and an empty one.
  const std::size_t objectSize =
      BytesWritten([&](file_stream *f) { EXPECT_EQ(s.Table.ActiveSlot(0)->Write(*f), RES_Ok); }).size();
  const std::size_t others = TABLE_FirstObject + 2 * objectSize + 8;
  ASSERT_EQ(good[others], 2);
  // Each refusal is logged with its reason.
  struct row {
    const char *what;
    std::vector<uint8_t> bytes;
    int result;
    const char *logged;
  } rows[] = {
      {"version 2", WithWord(good, 0, 2), RES_Version, "unsupported version 2"},
      {"version 0", WithWord(good, 0, 0), RES_Version, "unsupported version 0"},
      {"n of 0xFFFFFFFF", WithWord(good, TABLE_SlotCount, 0xFFFFFFFFu), RES_Fail,
       "slot count beyond the record"},
      {"n beyond the slot limit", WithWord(good, TABLE_SlotCount, TABLE_MaxSlots + 1), RES_Fail,
       "slot count beyond the record"},
      {"n beyond what the stream holds", WithWord(good, TABLE_SlotCount, uint32_t(good.size() / 4 + 1)),
       RES_Fail, "slot count beyond the record"},
      {"n one slot more than written", WithWord(good, TABLE_SlotCount, 4), RES_Fail, "(slot 3, 2)"},
      {"m beyond what the stream holds", WithWord(good, others, 0x10000000u), RES_Fail,
       "slot count beyond the record"},
      {"m one slot more than written", WithWord(good, others, 3), RES_Fail, "short record"},
      {"a weapon's kind, which makes no object", WithWord(good, TABLE_FirstKind, KIND_Weapon), RES_Fail,
       "kind code without an object class"},
      {"an unknown kind", WithWord(good, TABLE_FirstKind, 0x7777), RES_Fail,
       "kind code without an object class"},
      {"the kind of another object class", WithWord(good, TABLE_FirstKind, KIND_Building), RES_Fail,
       "(slot 0, 4864)"},
      {"an unknown type id", WithWord(good, TABLE_ObjectType, 999), RES_Fail, "object record refused"},
      {"an object id not its slot's", WithWord(good, TABLE_ObjectId, 0x80000002u), RES_Fail,
       "object id is not its slot's"},
      {"an other list's id in an active slot", WithWord(good, TABLE_ObjectId, 1), RES_Fail,
       "object id is not its slot's"},
      {"a reference count past the purge",
       WithWord(good, TABLE_ObjectRefCount, uint32_t(TABLE_PurgeCount - 1)), RES_Fail,
       "reference count out of range"},
      {"the lowest reference count", WithWord(good, TABLE_ObjectRefCount, 0x80000000u), RES_Fail,
       "reference count out of range"},
      {"a reference count beyond the limit", WithWord(good, TABLE_ObjectRefCount, TABLE_MaxRefCount + 1),
       RES_Fail, "reference count out of range"},
      {"an object record of another version", WithWord(good, TABLE_FirstObject, 3), RES_Fail,
       "object record refused"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    table_scene t;
    world_object *kept = t.Add(t.Passive, 7);
    log_capture log;
    EXPECT_EQ(ReadInto(t.Table, r.bytes), r.result);
    EXPECT_TRUE(log.Logged({"object_table::Read", r.logged}));
    EXPECT_EQ(t.Table.OtherSlots(), 1u);
    EXPECT_EQ(t.Table.ActiveSlots(), 0u);
    EXPECT_EQ(t.Table.GetObject(1), kept);
  }
  // A type whose kind makes objects of another class.
  table_scene t;
  unit_like_type unitType;
  unitType.TypeID = TABLE_ActiveType;
  unitType.Flags = TF_Active;
  t.World.Hold(unitType);
  EXPECT_EQ(ReadInto(t.Table, good), RES_Fail);
  EXPECT_EQ(t.Table.ActiveSlots(), 0u);
  // More objects (four) than the reading table holds.
  table_scene small;
  world_object *kept = small.Add(small.Passive, 7);
  small.Table.SetLimit(3);
  log_capture log;
  EXPECT_EQ(ReadInto(small.Table, good), RES_Fail);
  EXPECT_TRUE(log.Logged({"object_table::Read", "more objects than the world holds"}));
  EXPECT_EQ(small.Table.GetObject(1), kept);
  small.Table.SetLimit(4);
  EXPECT_EQ(ReadInto(small.Table, good), RES_Ok);
  EXPECT_EQ(small.Table.Held(), 4u);
}

TEST(ObjectTableRecord, EveryTruncationIsRefusedAndLeavesTheTable) {
  table_scene s;
  FillForRecord(s);
  const std::vector<uint8_t> good = Written(s.Table);
  table_scene t;
  // Kept in the active list this time. That list comes first in the record, so a late cut leaves
  // it fully read; had it been stored right away, the kept object would be gone.
  world_object *kept = t.Add(t.Active, 7);
  world_fixtures::ExpectEveryTruncationFails(good, [&](file_stream &f) { return t.Table.Read(f); });
  EXPECT_EQ(t.Table.ActiveSlots(), 1u);
  EXPECT_EQ(t.Table.GetObject(kept->ID), kept);
  // Beyond the kept object, the table must still hold together after the whole series of failed
  // reads.
  EXPECT_TRUE(CheckTable(t.Table));
}

} // namespace
