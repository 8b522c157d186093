#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "control/orders/order_slot.h"
#include "engine/result.h"
#include "tests/control/orders/order_fixtures.h"

using namespace order_fixtures;

namespace {

// A new order kind needs an entry here, or the record tests silently pass it by. Distinct values
// in each field make a swapped or skipped field visible in the bytes.
struct kind_case {
  int32_t Kind;
  // The order with every field set to a value of its own.
  std::function<std::unique_ptr<order>()> Filled;
  // Its record as the slot record carries it: the words after the kind.
  std::vector<int32_t> Record;
};

// Priority is set to 77 for every kind, so the record shows that it is stored and not filled in
// again from the kind's default.
template <typename T> std::unique_ptr<order> Filled(std::function<void(T &)> fill) {
  auto o = std::make_unique<T>();
  o->Priority = 77;
  fill(*o);
  return o;
}

std::vector<kind_case> KindCases() {
  return {
      {ORDER_Move,
       [] {
         return Filled<order_move>([](order_move &o) {
           o.Target.Set(fixed::FromRaw(-1000), fixed::FromRaw(2000));
           // The record holds the literal 2 for this state, so renumbering the enumeration would
           // break saved records and fail here.
           o.State = MOVE_Blocked;
           o.Requests = 4;
           o.Legs = 9;
         });
       },
       {3, 1, 77, -1000, 2000, 2, 4, 9}},
      {ORDER_MoveToObject,
       [] {
         return Filled<order_move_to_object>([](order_move_to_object &o) {
           o.Target.Set(fixed::FromRaw(5), fixed::FromRaw(6));
           o.State = MOVE_Follow;
           o.Requests = 2;
           o.Legs = 1;
           // An id with the top bit set checks that it passes through the signed record word
           // unchanged.
           o.ObjectID = int32_t(0x80000003);
         });
       },
       {1, 3, 1, 77, 5, 6, 1, 2, 1, int32_t(0x80000003)}},
      {ORDER_Attack,
       [] {
         return Filled<order_attack>([](order_attack &o) {
           o.State = 2;
           o.TargetID = 11;
           o.TargetSide = 3;
           o.Weapon = ATTACK_Second;
         });
       },
       {1, 1, 77, 2, 11, 3, 2}},
      {ORDER_Wait,
       [] {
         return Filled<order_wait>([](order_wait &o) {
           o.State = 2;
           o.Ticks = 17;
         });
       },
       {1, 1, 77, 2, 17}},
      {ORDER_Die, [] { return Filled<order_die>([](order_die &o) { o.State = 3; }); }, {1, 1, 77, 3}},
      {ORDER_Idle, [] { return Filled<order_idle>([](order_idle &) {}); }, {1, 1, 77}},
      {ORDER_HoldPoint,
       [] {
         return Filled<order_hold_point>(
             [](order_hold_point &o) { o.Point.Set(fixed::FromRaw(8), fixed::FromRaw(-9)); });
       },
       {1, 1, 77, 8, -9}},
      {ORDER_TrackObject,
       [] {
         return Filled<order_track_object>([](order_track_object &o) {
           o.Point.Set(fixed::FromRaw(8), fixed::FromRaw(-9));
           o.ObjectID = 12;
         });
       },
       {1, 1, 1, 77, 8, -9, 12}},
      {ORDER_Treat,
       [] {
         return Filled<order_treat>([](order_treat &o) {
           o.TargetID = 13;
           o.Side = 2;
         });
       },
       {1, 1, 77, 13, 2}},
      {ORDER_Repair,
       [] {
         return Filled<order_repair>([](order_repair &o) {
           o.TargetID = 14;
           o.Side = 5;
         });
       },
       {1, 1, 77, 14, 5}},
      {ORDER_SpyGlass,
       [] {
         return Filled<order_spy_glass>([](order_spy_glass &o) {
           o.Point.Set(fixed::FromRaw(20), fixed::FromRaw(21));
           // Look starts at 1 in a newly created order, so 0 proves the value comes from the
           // record.
           o.Look = 0;
         });
       },
       {1, 1, 77, 20, 21, 0}},
      {ORDER_LayMine,
       [] {
         return Filled<order_lay_mine>([](order_lay_mine &o) {
           o.State = 2;
           o.Point.Set(fixed::FromRaw(30), fixed::FromRaw(31));
           o.Delay = 6;
         });
       },
       {1, 1, 77, 2, 30, 31, 6}},
      {ORDER_ClearMine,
       [] {
         return Filled<order_clear_mine>([](order_clear_mine &o) {
           o.State = 1;
           o.MineID = 40;
           o.Delay = 7;
         });
       },
       {1, 1, 77, 1, 40, 7}},
      {ORDER_Attack2,
       [] {
         return Filled<order_attack2>([](order_attack2 &o) {
           o.TargetID = 50;
           o.TargetSide = 4;
         });
       },
       {1, 1, 77, 50, 4}},
      {ORDER_Drive, [] { return Filled<order_drive>([](order_drive &) {}); }, {1, 1, 77}},
  };
}

// Builds the expected bytes independently of order_slot: slot version, kind, then the order's
// words. An empty slot is kind 0 with no order words, though version 1 still adds its last word.
std::vector<uint8_t> SlotRecord(int32_t version, int32_t kind, const std::vector<int32_t> &record) {
  std::vector<uint8_t> b;
  Put32(b, uint32_t(version));
  Put32(b, uint32_t(kind));
  for (int32_t w : record)
    Put32(b, uint32_t(w));
  if (version == 1) Put32(b, 0xDEAD); // the word version 1 carries after the order
  return b;
}

// Serves both as the output check and as the means of comparing two slots by content.
std::vector<uint8_t> Written(const order_slot &slot) {
  return BytesWritten([&](file_stream *f) { EXPECT_EQ(slot.Write(*f), RES_Ok); });
}

} // namespace

// The loop runs through every kind up to ORDER_LastKind, so a kind that CreateOrder does not know
// fails at once. Wait and die have priorities of their own; the others share the ordinary one.
// Clone must keep the dynamic type, as order_slot::Assign needs a copy of the same kind.
TEST(CreateOrder, MakesEveryKindWithItsStartingFieldsAndNothingElse) {
  for (int32_t kind = ORDER_Move; kind <= ORDER_LastKind; ++kind) {
    std::unique_ptr<order> o = CreateOrder(kind);
    ASSERT_NE(o, nullptr) << kind;
    EXPECT_EQ(o->GetKind(), kind);
    int32_t priority = kind == ORDER_Wait  ? ORDER_PriorityWait
                       : kind == ORDER_Die ? ORDER_PriorityDie
                                           : ORDER_PriorityOrdinary;
    EXPECT_EQ(o->Priority, priority) << kind;
    std::unique_ptr<order> copy = o->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), kind);
  }
  // The temporary order lives until the end of the full expression, so its field can be read here
  // without storing the pointer.
  EXPECT_EQ(static_cast<order_die &>(*CreateOrder(ORDER_Die)).State, 1);
  EXPECT_EQ(static_cast<order_spy_glass &>(*CreateOrder(ORDER_SpyGlass)).Look, 1);
  // The values just outside the valid range, 0 and 16, are refused with null, as are a negative
  // and a large one.
  for (int32_t kind : {0, -1, 16, 0x1200})
    EXPECT_EQ(CreateOrder(kind), nullptr) << kind;
}

TEST(OrderConstructors, MoveStartsRequestingAndLayMineStartsInItsFirstState) {
  order_move move(point2d(fixed(3), fixed(-4)));
  EXPECT_EQ(move.State, MOVE_Request);
  EXPECT_EQ(move.Target.x, fixed(3));
  EXPECT_EQ(move.Target.y, fixed(-4));
  EXPECT_EQ(move.Requests, 0);
  EXPECT_EQ(move.Priority, ORDER_PriorityOrdinary);
  order_move_to_object chase(point2d(fixed(1), fixed(2)), 99);
  EXPECT_EQ(chase.State, MOVE_Request);
  EXPECT_EQ(chase.ObjectID, 99);
  order_lay_mine mine(point2d(fixed(5), fixed(6)));
  EXPECT_EQ(mine.State, 1);
  EXPECT_EQ(mine.Point.x, fixed(5));
}

TEST(OrderRecords, EveryKindWritesItsLayoutAndReadsItBack) {
  for (const kind_case &c : KindCases()) {
    SCOPED_TRACE(c.Kind);
    order_slot slot;
    ASSERT_TRUE(slot.SetOrder(c.Filled()));
    std::vector<uint8_t> bytes = Written(slot);
    // The bytes are checked against the table before anything is read back, so a writer and reader
    // that share the same mistake do not pass.
    EXPECT_EQ(bytes, SlotRecord(2, c.Kind, c.Record));

    order_slot back;
    ASSERT_EQ(ReadBytes(bytes, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
    ASSERT_NE(back.Current(), nullptr);
    EXPECT_EQ(back.CurrentKind(), c.Kind);
    EXPECT_EQ(Written(back), bytes);

    // The version 1 slot record carries the same order and a word after it.
    order_slot old;
    ASSERT_EQ(ReadBytes(SlotRecord(1, c.Kind, c.Record), [&](file_stream &f) { return old.Read(f); }),
              RES_Ok);
    // Loading version 1 and saving again gives the version 2 bytes: the extra word is consumed and
    // not kept.
    EXPECT_EQ(Written(old), bytes);
  }
}

TEST(OrderRecords, EveryKindRefusesEachTruncationAndAWrongVersionAtEachLevel) {
  for (const kind_case &c : KindCases()) {
    SCOPED_TRACE(c.Kind);
    std::vector<uint8_t> bytes = SlotRecord(2, c.Kind, c.Record);
    ExpectEveryTruncationFails(bytes, [](file_stream &f) {
      order_slot s;
      return s.Read(f);
    });
    // Each version word of the order's class levels (the slot's own comes
    // first, then the kind): spoiled, the slot answers 255 and stays empty.
    std::vector<size_t> versions = {2};
    if (c.Kind == ORDER_MoveToObject || c.Kind == ORDER_TrackObject) versions.push_back(3);
    versions.push_back(versions.back() + 1);
    for (size_t word : versions) {
      order_slot s;
      // The slot holds an order beforehand, so the null check shows that a failed read discards
      // the old order instead of leaving it in place.
      ASSERT_TRUE(s.SetOrder(CreateOrder(ORDER_Idle)));
      EXPECT_EQ(ReadBytes(WithWord(bytes, word * 4, 77), [&](file_stream &f) { return s.Read(f); }), RES_Fail)
          << "word " << word;
      EXPECT_EQ(s.Current(), nullptr);
    }
  }
}

TEST(OrderRecords, SlotVersionsKindsAndTheOldMoveRecord) {
  order_slot slot;
  ASSERT_TRUE(slot.SetOrder(CreateOrder(ORDER_Idle)));
  // An empty slot: kind 0 and nothing after it.
  EXPECT_EQ(ReadBytes(SlotRecord(2, ORDER_None, {}), [&](file_stream &f) { return slot.Read(f); }), RES_Ok);
  EXPECT_EQ(slot.Current(), nullptr);
  EXPECT_EQ(Written(slot), SlotRecord(2, ORDER_None, {}));
  EXPECT_EQ(ReadBytes(SlotRecord(1, ORDER_None, {}), [&](file_stream &f) { return slot.Read(f); }), RES_Ok);
  // Version 1 ends with one more word, which must be there.
  std::vector<uint8_t> old = SlotRecord(1, ORDER_Idle, {1, 1, 50});
  // Cutting 4 bytes removes just the trailing word; the idle order itself is complete, yet the
  // read must fail.
  old.resize(old.size() - 4);
  EXPECT_EQ(ReadBytes(old, [&](file_stream &f) { return slot.Read(f); }), RES_Fail);

  struct refused {
    std::vector<uint8_t> Bytes;
    int Result;
  };
  // An unknown slot version gives RES_Version, while a known version with an unknown kind gives
  // RES_Fail. Either way the slot ends up empty.
  for (const refused &r : std::vector<refused>{
           {SlotRecord(3, ORDER_Idle, {1, 1, 50}), RES_Version},
           {SlotRecord(0, ORDER_Idle, {1, 1, 50}), RES_Version},
           {SlotRecord(2, 16, {1, 1, 50}), RES_Fail},
           {SlotRecord(2, -5, {1, 1, 50}), RES_Fail},
       }) {
    ASSERT_TRUE(slot.SetOrder(CreateOrder(ORDER_Idle)));
    EXPECT_EQ(ReadBytes(r.Bytes, [&](file_stream &f) { return slot.Read(f); }), r.Result);
    EXPECT_EQ(slot.Current(), nullptr);
  }

  // A version 1 slot holding a version 1 move with two old entries reads
  // into the move of today.
  std::vector<int32_t> oldMove = {1, 1, 50, 256, 512, MOVE_Follow, 2, 2, 10, 11, 12, 13};
  ASSERT_EQ(ReadBytes(SlotRecord(1, ORDER_Move, oldMove), [&](file_stream &f) { return slot.Read(f); }),
            RES_Ok);
  EXPECT_EQ(Written(slot), SlotRecord(2, ORDER_Move, {3, 1, 50, 256, 512, MOVE_Follow, 2, 0}));
  // Version 2 has no Legs; they start at 0.
  ASSERT_EQ(ReadBytes(SlotRecord(2, ORDER_Move, {2, 1, 50, 1, 2, MOVE_Request, 5}),
                      [&](file_stream &f) { return slot.Read(f); }),
            RES_Ok);
  EXPECT_EQ(static_cast<order_move *>(slot.Current())->Legs, 0);
  // Old entries that the record does not hold, or a negative count.
  for (int32_t n : {3, -1, 0x7FFFFFFF}) {
    std::vector<int32_t> spoiled = oldMove;
    spoiled[7] = n;
    EXPECT_EQ(ReadBytes(SlotRecord(1, ORDER_Move, spoiled), [&](file_stream &f) { return slot.Read(f); }),
              RES_Fail)
        << n;
  }
}

// A move held up by a mover in its way keeps its count of tries in a
// record of version 4, written only then (version 3 otherwise, as before),
// and read back; a version 4 record cut short is refused.
TEST(OrderRecords, AMoveHeldUpKeepsItsTriesInVersionFour) {
  order_slot slot;
  auto move = std::make_unique<order_move>(point2d(fixed::FromRaw(256), fixed::FromRaw(512)));
  move->Blocked = 5;
  ASSERT_TRUE(slot.SetOrder(std::move(move)));
  const std::vector<uint8_t> held = SlotRecord(2, ORDER_Move, {4, 1, 50, 256, 512, MOVE_Request, 0, 0, 5});
  EXPECT_EQ(Written(slot), held);
  order_slot back;
  ASSERT_EQ(ReadBytes(held, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  EXPECT_EQ(static_cast<order_move *>(back.Current())->Blocked, 5);
  EXPECT_EQ(Written(back), held);
  static_cast<order_move *>(back.Current())->Blocked = 0;
  EXPECT_EQ(Written(back), SlotRecord(2, ORDER_Move, {3, 1, 50, 256, 512, MOVE_Request, 0, 0}));
  EXPECT_EQ(ReadBytes(SlotRecord(2, ORDER_Move, {4, 1, 50, 256, 512, MOVE_Request, 0, 0}),
                      [&](file_stream &f) { return back.Read(f); }),
            RES_Fail);
}

// The cases fix the order wait, ordinary, die from lowest to highest. Equal priority replaces, so
// a new ordinary order takes over from the running one, and a second die order would be accepted
// by the slot itself.
TEST(OrderSlot, SetOrderKeepsTheHigherPriorityAndLetsAnEqualOneReplace) {
  struct priority_case {
    int32_t Held; // -1: the slot is empty
    int32_t Offered;
    bool Taken;
  };
  for (const priority_case &c : std::vector<priority_case>{
           {-1, ORDER_PriorityWait, true},
           {ORDER_PriorityOrdinary, ORDER_PriorityOrdinary, true},
           {ORDER_PriorityOrdinary, ORDER_PriorityOrdinary - 1, false},
           {ORDER_PriorityOrdinary, ORDER_PriorityWait, false},
           {ORDER_PriorityWait, ORDER_PriorityOrdinary, true},
           {ORDER_PriorityDie, ORDER_PriorityOrdinary, false},
           {ORDER_PriorityDie, ORDER_PriorityDie, true},
       }) {
    SCOPED_TRACE(testing::Message() << c.Held << " then " << c.Offered);
    order_slot slot;
    if (c.Held >= 0) {
      auto held = std::make_unique<order_idle>();
      held->Priority = c.Held;
      ASSERT_TRUE(slot.SetOrder(std::move(held)));
    }
    auto offered = std::make_unique<order_wait>();
    offered->Priority = c.Offered;
    // The address is kept before ownership moves away. It is only compared and never followed,
    // because a refused order may already be destroyed.
    order *offeredAt = offered.get();
    EXPECT_EQ(slot.SetOrder(std::move(offered)), c.Taken);
    EXPECT_EQ(slot.Current() == offeredAt, c.Taken);
  }
  order_slot slot;
  ASSERT_TRUE(slot.SetOrder(std::make_unique<order_die>()));
  // A null order is refused and does not empty the slot; Clear or assigning an empty slot does
  // that.
  EXPECT_FALSE(slot.SetOrder(nullptr));
  EXPECT_EQ(slot.CurrentKind(), ORDER_Die);
}

TEST(OrderSlot, AssignHoldsACopyOfTheOthersOrder) {
  order_slot a, b;
  auto move = std::make_unique<order_move_to_object>(point2d(fixed(1), fixed(2)), 7);
  ASSERT_TRUE(a.SetOrder(std::move(move)));
  b.Assign(a);
  ASSERT_NE(b.Current(), nullptr);
  EXPECT_NE(b.Current(), a.Current());
  EXPECT_EQ(Written(b), Written(a));
  // Changing the copy and finding 7 still in the source shows that the two slots share no order
  // object.
  static_cast<order_move_to_object *>(b.Current())->ObjectID = 8;
  EXPECT_EQ(static_cast<order_move_to_object *>(a.Current())->ObjectID, 7);
  order_slot empty;
  b.Assign(empty);
  EXPECT_EQ(b.Current(), nullptr);
}
