#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/files/record_io.h"
#include "engine/result.h"
#include "tests/world/world_fixtures.h"
#include "tests/world/world_support.h"
#include "world/items/item_object.h"
#include "world/items/item_type.h"
#include "world/particles/particle_object.h"
#include "world/particles/particle_type.h"

using namespace world_fixtures;
using world_testing::small_world;

namespace {

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  return BytesWritten([&](file_stream *f) {
    for (int32_t w : words)
      WriteI32(f, w);
  });
}

int ReadInto(item_type &t, const std::vector<uint8_t> &bytes) {
  return ReadBytes(bytes, [&](file_stream &f) { return t.Read(f); });
}

// Every object_type field and every parameter filled.
void FillItem(item_type &t, int32_t typeId) {
  // Gives 1000, 2001, 3002 and so on, so two parameters swapped or shifted in a record show up.
  FillType(t, typeId);
  for (int i = 0; i < ITEM_ParamCount; ++i)
    t.Params[i] = 1000 * (i + 1) + i;
}

TEST(ItemType, DefaultsRecordAndClone) {
  std::unique_ptr<base_type> made(CreateType(KIND_Item));
  ASSERT_NE(dynamic_cast<item_type *>(made.get()), nullptr);
  item_type fresh;
  // Filled first, so that the zeros below must come from SetDefaults and not from construction.
  FillItem(fresh, 3);
  fresh.SetDefaults();
  EXPECT_EQ(fresh.GetKind(), KIND_Item);
  EXPECT_EQ(Class(fresh.Flags), CLASS_Item);
  for (int32_t p : fresh.Params)
    EXPECT_EQ(p, 0);

  item_type t;
  FillItem(t, 5);
  const std::vector<uint8_t> rec = BytesWritten([&](file_stream *f) { EXPECT_EQ(t.Write(*f), RES_Ok); });
  item_type back;
  ASSERT_EQ(ReadInto(back, rec), RES_Ok);
  ExpectSameType(back, t);
  EXPECT_EQ(std::memcmp(back.Params, t.Params, sizeof t.Params), 0);
  std::unique_ptr<base_type> cloned = t.Clone();
  item_type *copy = dynamic_cast<item_type *>(cloned.get());
  ASSERT_NE(copy, nullptr);
  ExpectSameType(*copy, t);
  EXPECT_EQ(std::memcmp(copy->Params, t.Params, sizeof t.Params), 0);

  // Versions 1 to 3 are known. 0x80000003 has the sign bit set and must not slip through as a
  // small or negative number.
  for (uint32_t version : {0u, 4u, 0x80000003u})
    EXPECT_EQ(ReadInto(back, WithWord(rec, 0, version)), RES_Version) << version;
  ExpectEveryTruncationFails(rec, [](file_stream &f) {
    item_type r;
    return r.Read(f);
  });
}

// The older records: their parameters, what they leave 0, and that each is
// refused when cut short.
TEST(ItemType, OlderRecordsSpreadTheirParameters) {
  item_type source;
  FillItem(source, 6);
  // The qualified call writes just the object_type part, without the item's own version and
  // parameters, so both older records can be built around it.
  const std::vector<uint8_t> typePart = BytesWritten([&](file_stream *f) { source.object_type::Write(*f); });
  // Version 2: the first eight parameters.
  const std::vector<uint8_t> v2 =
      Concat(Concat(Words({2}), typePart), Words({11, 12, 13, 14, 15, 16, 17, 18}));
  // Version 1: 16 bytes with words at 1, 5 and 9 that the single bytes at
  // 7, 8 and 9 overlap.
  const std::vector<uint8_t> v1bytes = {0xC8, 0x01, 0x02, 0x00, 0x00, 0x10, 0x00, 0xFE,
                                        0x80, 0x7F, 0x00, 0x00, 0x80, 0xAA, 0xBB, 0xCC};
  const std::vector<uint8_t> v1 = Concat(Concat(Words({1}), typePart), v1bytes);
  struct older_case {
    const char *Name;
    const std::vector<uint8_t> &Bytes;
    // Values not listed are 0, such as the eighth of version 1. The -2, -128 and 127 there show
    // that those single bytes are read as signed.
    int32_t Params[ITEM_ParamCount];
  };
  const older_case cases[] = {
      {"version 2", v2, {11, 12, 13, 14, 15, 16, 17, 18}},
      {"version 1", v1, {200, 0x201, int32_t(0x80FE0010u), int32_t(0x8000007Fu), -2, -128, 127}},
  };
  for (const older_case &c : cases) {
    item_type read;
    FillItem(read, 9); // every parameter set before
    ASSERT_EQ(ReadInto(read, c.Bytes), RES_Ok) << c.Name;
    ExpectSameType(read, source);
    for (int i = 0; i < ITEM_ParamCount; ++i)
      EXPECT_EQ(read.Params[i], c.Params[i]) << c.Name << " parameter " << i;
    ExpectEveryTruncationFails(c.Bytes, [](file_stream &f) {
      item_type r;
      return r.Read(f);
    });
  }
}

struct ItemObjects : ::testing::Test {
  ItemObjects() {
    FillType(Type, 40);
    Type.Anims.Clear();
    // Animation 2 stands first with frame 9, so an Init that took the first entry instead of
    // looking for animation 1 would give 9 and not 3.
    Type.Anims.PushBack(anim_record(2, 9, 1, 0));
    Type.Anims.PushBack(anim_record(1, 3, 5, 6400));
    World.Hold(Type);
    Plain.TypeID = 41;
    World.Hold(Plain);
  }
  // Declared before World, so the types are destroyed after the world that points to them.
  item_type Type, Plain;
  test_world World;
};

TEST_F(ItemObjects, InitRecordAndClone) {
  std::unique_ptr<world_object> made(CreateObject(KIND_Item));
  ASSERT_NE(As<item_object>(made.get()), nullptr);
  item_object still;
  ASSERT_EQ(still.Init(&Plain, fixed(1), fixed(2), fixed(3), &World), RES_Ok);
  EXPECT_EQ(still.Frame, 0); // no animation 1
  object_type notAnItem;
  notAnItem.TypeID = 42;
  EXPECT_EQ(still.Init(&notAnItem, fixed(0), fixed(0), fixed(0), &World), RES_Fail);

  item_object item;
  item.Progress = 77;
  item.Spare[2] = 5;
  ASSERT_EQ(item.Init(&Type, fixed(10), fixed(-20), fixed(0), &World), RES_Ok);
  EXPECT_EQ(item.Frame, 3); // the first of animation 1
  EXPECT_EQ(item.Progress, 0);
  EXPECT_EQ(item.Spare[2], 0);
  item.Progress = 12800;
  const int32_t spare[4] = {-1, 2, INT32_MAX, 4};
  std::memcpy(item.Spare, spare, sizeof spare);
  item.Side = 2;

  const std::vector<uint8_t> rec = BytesWritten([&](file_stream *f) { EXPECT_EQ(item.Write(*f), RES_Ok); });
  item_object back;
  back.World = &World;
  ASSERT_EQ(ReadBytes(rec, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  std::unique_ptr<world_object> copy(item.Clone());
  for (const item_object *o : {&back, As<item_object>(copy.get())}) {
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Type, &Type);
    EXPECT_EQ(o->X, fixed(10));
    EXPECT_EQ(o->Side, 2);
    EXPECT_EQ(o->Progress, 12800);
    EXPECT_EQ(std::memcmp(o->Spare, spare, sizeof spare), 0);
  }

  EXPECT_EQ(ReadBytes(WithWord(rec, 0, 2), [&](file_stream &f) { return back.Read(f); }), RES_Version);
  // An item whose type the level does not hold, or whose type makes other
  // objects, is refused.
  const std::size_t typeAt = FindWord(rec, 40, 4);
  for (uint32_t typeId : {99u, 42u}) {
    World.Hold(notAnItem);
    EXPECT_EQ(ReadBytes(WithWord(rec, typeAt, typeId), [&](file_stream &f) { return back.Read(f); }),
              RES_Fail)
        << typeId;
  }
  ExpectEveryTruncationFails(rec, [&](file_stream &f) {
    item_object r;
    r.World = &World;
    return r.Read(f);
  });
}

// Items lying in a world: an active one loops animation 1 (frames 3 to 7,
// a quarter cycle a step) and starts again past a whole cycle; a passive
// one is not ticked; one without animation 1 keeps its frame.
TEST(ItemAnimation, ActiveItemsLoopAnimationOne) {
  small_world s;
  item_type proto;
  proto.SetDefaults();
  proto.TypeID = 1;
  proto.Flags |= TF_Active;
  proto.SizeX = proto.SizeY = proto.SizeZ = fixed(8);
  proto.Anims.Clear();
  proto.Anims.PushBack(anim_record(1, 3, 5, ANIM_Cycle / 4));
  object_type &active = static_cast<object_type &>(*s.World.Types.Add(proto));
  proto.TypeID = 2;
  proto.Flags &= ~TF_Active;
  object_type &passive = static_cast<object_type &>(*s.World.Types.Add(proto));
  proto.TypeID = 3;
  proto.Flags |= TF_Active;
  proto.Anims.Clear();
  object_type &still = static_cast<object_type &>(*s.World.Types.Add(proto));
  item_object *a = As<item_object>(s.Place(active, 0, 0));
  item_object *p = As<item_object>(s.Place(passive, 40, 0));
  item_object *n = As<item_object>(s.Place(still, 80, 0));
  ASSERT_TRUE(a && p && n);
  const int32_t progress[] = {6400, 12800, 19200, 25600, 0, 6400};
  const int32_t frames[] = {4, 5, 6, 7, 3, 4};
  for (int step = 0; step < 6; ++step) {
    s.World.Step(1);
    EXPECT_EQ(a->Progress, progress[step]) << step;
    EXPECT_EQ(a->Frame, frames[step]) << step;
  }
  EXPECT_EQ(p->Progress, 0);
  EXPECT_EQ(n->Frame, 0);
  EXPECT_EQ(n->Progress, 0);

  // A speed from a file that would carry the sum past the range starts the
  // cycle again.
  for (int32_t speed : {INT32_MAX, INT32_MIN}) {
    static_cast<item_type &>(active).Anims.Begin()->Speed = speed;
    a->Progress = speed > 0 ? 25000 : -10;
    s.World.Step(1);
    EXPECT_EQ(a->Progress, 0) << speed;
  }
}

// EV_Fire of an item type puts its effect object centred on the target's
// box; an effect type the level does not hold, or no target, puts nothing.
TEST(ItemFire, TheEffectAppearsCentredOnTheTarget) {
  small_world s;
  world_testing::scripted_type &effect = s.AddType(7, false, 10);
  world_testing::scripted_type &targetType = s.AddType(8, false, 20);
  targetType.SizeZ = fixed(30);
  world_object *target = s.Place(targetType, 100, 200, 0);
  ASSERT_NE(target, nullptr);
  item_type proto;
  proto.SetDefaults();
  proto.TypeID = 9;
  proto.Params[ITEM_EffectType] = effect.TypeID;
  item_type &tool = static_cast<item_type &>(*s.World.Types.Add(proto));
  auto count = [&] { return s.World.Objects.ActiveSlots() + s.World.Objects.OtherSlots(); };
  const std::size_t before = count();

  EXPECT_EQ(tool.SendEvent(s.World, EventArg(&tool), EV_Fire, 0, EventArg(target)), 0);
  ASSERT_EQ(count(), before + 1);
  object_array<world_object> found;
  s.World.Grid.Query(s.World.Bounds, found, TF_ClassMask, CLASS_Scenery);
  const world_object *made = nullptr;
  for (const world_object *o : found)
    if (o->Type == &effect) made = o;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->X, fixed(105));
  EXPECT_EQ(made->Y, fixed(205));
  EXPECT_EQ(made->Z, fixed(10));

  // A particle made so lives 20 steps, an emitter its type's life.
  particle_type spark;
  spark.SetDefaults();
  spark.TypeID = 10;
  emitter_type fountain;
  fountain.SetDefaults();
  fountain.TypeID = 11;
  fountain.Life = 55;
  struct life_case {
    object_type &Type;
    int32_t Life;
  } lives[] = {{spark, ITEM_ParticleLife}, {fountain, 55}};
  for (const life_case &c : lives) {
    object_type &held = static_cast<object_type &>(*s.World.Types.Add(c.Type));
    tool.Params[ITEM_EffectType] = held.TypeID;
    tool.SendEvent(s.World, EventArg(&tool), EV_Fire, 0, EventArg(target));
    s.World.Grid.Query(s.World.Bounds, found, 0, 0);
    const particle_object *p = nullptr;
    for (world_object *o : found)
      if (o->Type == &held) p = As<particle_object>(o);
    ASSERT_NE(p, nullptr) << held.TypeID;
    EXPECT_EQ(p->LifeTotal, c.Life);
    EXPECT_EQ(p->LifeLeft, c.Life);
    s.World.RemoveObject(*const_cast<particle_object *>(p));
  }

  tool.Params[ITEM_EffectType] = 99;
  EXPECT_EQ(tool.SendEvent(s.World, EventArg(&tool), EV_Fire, 0, EventArg(target)), 0);
  tool.Params[ITEM_EffectType] = effect.TypeID;
  EXPECT_EQ(tool.SendEvent(s.World, EventArg(&tool), EV_Fire, 0, 0), 0);
  EXPECT_EQ(count(), before + 3);
}

} // namespace
