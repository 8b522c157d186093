#include "world/objects/world_object.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/sprite_effect.h"
#include "tests/world/world_fixtures.h"

using namespace world_fixtures;

namespace {

// A type of a kind whose objects are of another class than world_object.
class item_kind_type : public object_type {
public:
  int32_t GetKind() const override { return KIND_Item; }
};

struct WorldObjects : ::testing::Test {
  WorldObjects() {
    FillType(Type, 42);
    World.Hold(Type);
  }

  // The ASSERT returns from Fill alone, so the calling test still runs on after a failure here.
  void Fill(world_object &o) {
    FillObject(o, Type, World);
    ASSERT_EQ(o.Type, &Type);
  }

  std::vector<uint8_t> Bytes(const world_object &o) {
    return BytesWritten([&](file_stream *f) { o.Write(*f); });
  }

  int Read(world_object &o, const std::vector<uint8_t> &bytes) {
    o.World = &World;
    return ReadBytes(bytes, [&](file_stream &f) { return o.Read(f); });
  }

  void ExpectSameObject(const world_object &a, const world_object &b) {
    EXPECT_EQ(a.Type, b.Type);
    EXPECT_EQ(a.World, b.World);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Y, b.Y);
    EXPECT_EQ(a.Z, b.Z);
    EXPECT_EQ(a.Frame, b.Frame);
    EXPECT_EQ(a.SizeX, b.SizeX);
    EXPECT_EQ(a.SizeY, b.SizeY);
    EXPECT_EQ(a.SizeZ, b.SizeZ);
    EXPECT_EQ(a.Side, b.Side);
    EXPECT_EQ(a.Flags, b.Flags);
    EXPECT_EQ(a.NameText, b.NameText);
    ASSERT_EQ(a.Effects.Size(), b.Effects.Size());
    for (auto i = a.Effects.Begin(), j = b.Effects.Begin(); i != a.Effects.End(); ++i, ++j) {
      EXPECT_EQ(i->ID, j->ID);
      EXPECT_EQ(i->GetTime(), j->GetTime());
      ASSERT_TRUE(i->GetEffect() && j->GetEffect());
      EXPECT_EQ(i->GetEffect()->GetType(), j->GetEffect()->GetType());
      EXPECT_NE(i->GetEffect(), j->GetEffect());
    }
  }

  object_type Type;
  test_world World;
};

TEST_F(WorldObjects, FactoryMakesObjectsOfTheKindsThatHaveThem) {
  // Ground has no object class of its own: its objects answer KIND_Object.
  for (int32_t kind : {KIND_Object, KIND_Ground}) {
    std::unique_ptr<world_object> o(CreateObject(kind));
    ASSERT_TRUE(o) << kind;
    EXPECT_EQ(o->GetKind(), KIND_Object);
    EXPECT_EQ(o->Frame, -1);
    EXPECT_EQ(o->Flags, 0u);
    EXPECT_EQ(o->RefCount, 0);
    EXPECT_EQ(o->Type, nullptr);
  }
  for (int32_t kind : {int32_t(KIND_Base), int32_t(KIND_Weapon), 0x1700, -1})
    EXPECT_EQ(CreateObject(kind), nullptr) << std::hex << kind;
}

TEST_F(WorldObjects, InitTakesTheTypesBoxNameAndHiddenFlag) {
  world_object o;
  o.ID = 9;
  o.RefCount = 4;
  o.Side = 2;
  // Side and the effect list start out dirty so that the checks below show Init resetting them,
  // while ID and RefCount must survive.
  o.Effects.PushBack(effect_track());
  ASSERT_EQ(o.Init(&Type, fixed(1), fixed(2), fixed(3), &World), RES_Ok);
  EXPECT_EQ(o.Type, &Type);
  EXPECT_EQ(o.World, &World);
  EXPECT_EQ(o.X, fixed(1));
  EXPECT_EQ(o.Y, fixed(2));
  EXPECT_EQ(o.Z, fixed(3));
  EXPECT_EQ(o.SizeX, Type.SizeX);
  EXPECT_EQ(o.SizeY, Type.SizeY);
  EXPECT_EQ(o.SizeZ, Type.SizeZ);
  EXPECT_EQ(o.Frame, 0);
  EXPECT_EQ(o.Side, 0);
  EXPECT_TRUE(o.Effects.Empty());
  EXPECT_EQ(o.Flags, uint32_t(OF_Hidden)); // the type has TF_Hidden
  EXPECT_EQ(o.NameText, Type.NameText);
  EXPECT_EQ(o.ID, 9); // the table's business
  EXPECT_EQ(o.RefCount, 4);
  Type.Flags &= ~TF_Hidden;
  ASSERT_EQ(o.Init(&Type, fixed(1), fixed(2), fixed(3), &World), RES_Ok);
  EXPECT_EQ(o.Flags, 0u);
}

TEST_F(WorldObjects, ObjectsOfAnotherKindsTypeAreRefused) {
  item_kind_type items;
  items.TypeID = 50;
  World.Hold(items);
  world_object o;
  // The world does hold type 50, so it is the kind that gets it refused.
  EXPECT_EQ(o.Init(&items, fixed(1), fixed(2), fixed(3), &World), RES_Fail);
  EXPECT_EQ(o.Type, nullptr);
  EXPECT_EQ(o.Init(nullptr, fixed(1), fixed(2), fixed(3), &World), RES_Fail);
  // The same at load: a record naming the item type.
  world_object saved;
  Fill(saved);
  // Set directly, since Init would refuse this type and no such record could be written.
  saved.Type = &items;
  world_object back;
  EXPECT_EQ(Read(back, Bytes(saved)), RES_Fail);
  EXPECT_EQ(back.Type, nullptr);
}

TEST_F(WorldObjects, CloneCopiesEverythingButIdAndCount) {
  world_object o;
  Fill(o);
  std::unique_ptr<world_object> c(o.Clone());
  ASSERT_TRUE(c);
  ExpectSameObject(o, *c);
  EXPECT_EQ(c->ID, 0);
  EXPECT_EQ(c->RefCount, 0);
}

TEST_F(WorldObjects, RecordRoundTrip) {
  world_object o;
  Fill(o);
  world_object back;
  ASSERT_EQ(Read(back, Bytes(o)), RES_Ok);
  ExpectSameObject(o, back);
  EXPECT_EQ(back.ID, o.ID);
  EXPECT_EQ(back.RefCount, o.RefCount);
}

TEST_F(WorldObjects, VersionOneLoadsWithoutAName) {
  world_object o;
  Fill(o);
  std::vector<uint8_t> v2 = Bytes(o);
  // The name is the last word of the record, so version 1 is the same bytes less four, with the
  // version word at offset 0 set to 1.
  std::vector<uint8_t> v1 = WithWord(std::vector<uint8_t>(v2.begin(), v2.end() - 4), 0, 1);
  world_object back;
  ASSERT_EQ(Read(back, v1), RES_Ok);
  EXPECT_EQ(back.NameText, 0);
  EXPECT_EQ(back.Side, o.Side);
}

TEST_F(WorldObjects, BadRecordsAreRefused) {
  world_object o;
  Fill(o);
  std::vector<uint8_t> bytes = Bytes(o);
  // Thirteen words precede the effect list, so its version word is at byte 52 and its count at 56.
  std::size_t effects = 4 * 13;
  struct spoil_case {
    const char *What;
    std::vector<uint8_t> Bytes;
    int Result;
  } cases[] = {
      {"version 3", WithWord(bytes, 0, 3), RES_Version},
      {"version 0", WithWord(bytes, 0, 0), RES_Version},
      {"unknown type id", WithWord(bytes, 16, 43), RES_Fail},
      {"effect list version 2", WithWord(bytes, effects, 2), RES_Fail},
      {"huge effect count", WithWord(bytes, effects + 4, 0x7FFFFFFF), RES_Fail},
  };
  // A bad version of the record itself gives RES_Version, but one in the nested effect list gives
  // RES_Fail.
  for (const spoil_case &c : cases) {
    world_object back;
    EXPECT_EQ(Read(back, c.Bytes), c.Result) << c.What;
    EXPECT_EQ(back.Type, nullptr) << c.What;
  }
  // Without a world no type can be found.
  world_object lost;
  EXPECT_EQ(ReadBytes(bytes, [&](file_stream &f) { return lost.Read(f); }), RES_Fail);
  ExpectEveryTruncationFails(bytes, [&](file_stream &f) {
    world_object back;
    back.World = &World;
    return back.Read(f);
  });
}

TEST_F(WorldObjects, AStoredQueryMarkIsDropped) {
  world_object o;
  Fill(o);
  // OF_Hidden is set too, to show that one bit is dropped and not the whole word.
  o.Flags = OF_Queried | OF_Hidden;
  world_object back;
  ASSERT_EQ(Read(back, Bytes(o)), RES_Ok);
  EXPECT_EQ(back.Flags, uint32_t(OF_Hidden));
}

} // namespace
