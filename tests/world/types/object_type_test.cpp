#include "world/types/object_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/memory/memory_manager.h"
#include "engine/result.h"
#include "graphics/sprites/sprite.h"
#include "tests/graphics/sprites/sprite_fixtures.h"
#include "tests/world/world_fixtures.h"

using namespace world_fixtures;

namespace {

std::vector<uint8_t> TypeBytes(const base_type &t) {
  return BytesWritten([&](file_stream *f) { t.Write(*f); });
}

// A type of the kind read from bytes, as the type library reads one.
std::unique_ptr<base_type> ReadType(int32_t kind, const std::vector<uint8_t> &bytes, int *result) {
  // An unknown kind gives a null type and RES_Fail. After a failed read the half-filled type is
  // still returned, so callers look at the result before they use it.
  std::unique_ptr<base_type> t(CreateType(kind));
  *result = t ? ReadBytes(bytes, [&](file_stream &f) { return t->Read(f); }) : RES_Fail;
  return t;
}

// The cast is unchecked: the pointer must hold an object type, and the reference lasts only as
// long as it does.
object_type &AsObjectType(std::unique_ptr<base_type> &t) {
  return static_cast<object_type &>(*t);
}

TEST(ObjectTypes, FactoryMakesTheClassOfTheKind) {
  std::unique_ptr<base_type> base(CreateType(KIND_Base));
  std::unique_ptr<base_type> object(CreateType(KIND_Object));
  ASSERT_TRUE(base && object);
  EXPECT_EQ(base->GetKind(), KIND_Base);
  EXPECT_EQ(object->GetKind(), KIND_Object);
  EXPECT_NE(dynamic_cast<object_type *>(object.get()), nullptr);
  EXPECT_EQ(dynamic_cast<object_type *>(base.get()), nullptr);
  for (int32_t kind : {0x1700, 0x1001, 0x2000, -1})
    EXPECT_EQ(CreateType(kind), nullptr) << std::hex << kind;
  // A base type has no graphics and nothing to preview.
  EXPECT_EQ(base->CreateBitData(nullptr, {}), RES_Ok);
  EXPECT_EQ(base->GetPreviewSprite(), nullptr);
}

TEST(ObjectTypes, EveryTypeTakesANewHandleThatPointsAtIt) {
  // Handles count from 1, so handle h has slot h - 1. The slot holds the address of the type's
  // Handle field.
  memory_manager &heap = TheMemory();
  auto first = std::make_unique<object_type>();
  int32_t h1 = first->Handle;
  ASSERT_GT(h1, 0);
  EXPECT_EQ(heap.Handles[std::size_t(h1) - 1], reinterpret_cast<intptr_t>(&first->Handle));
  std::unique_ptr<base_type> clone = first->Clone();
  // Handles are given in rising order, so this holds only while nothing else takes one between the
  // two types.
  EXPECT_EQ(clone->Handle, h1 + 1);
  first.reset();
  // Destroying the type puts the manager's stamp in its slot, so no address of a dead type stays
  // behind.
  EXPECT_EQ(heap.Handles[std::size_t(h1) - 1], heap.Stamp);
  // The freed handle is not taken again.
  object_type next;
  EXPECT_EQ(next.Handle, h1 + 2);
}

TEST(ObjectTypes, DefaultsOfANewType) {
  object_type t;
  t.SetDefaults();
  EXPECT_STREQ(t.Name, "\xCD\xEE\xE2\xFB\xE9 \xF2\xE8\xEF");
  EXPECT_EQ(t.SizeX, fixed(32));
  EXPECT_EQ(t.SizeY, fixed(32));
  EXPECT_EQ(t.SizeZ, fixed(64));
  EXPECT_EQ(t.Flags, uint32_t(TF_Defaults));
  ASSERT_EQ(t.Anims.Size(), 1u);
  ExpectSameAnim(*t.Anims.Begin(), anim_record(1, 0, 0, ANIM_Cycle));
  // Its only animation 1 has no frames: nothing to preview.
  EXPECT_EQ(t.GetPreviewSprite(), nullptr);
}

TEST(ObjectTypes, PreviewIsTheFirstFrameOfTheFirstAnimationOneWithFrames) {
  object_type t;
  for (int i = 0; i < 3; ++i)
    t.Frames.Add("f.bmp", SPR_FormatKeyed, 0, 0, 1, 1, 0);
  // The first record has another id and the second has no frames. The third is the first that fits
  // and picks frame 2; the fourth would pick frame 1 and shows that order decides.
  t.Anims.PushBack(anim_record(2, 0, 3, 0));
  t.Anims.PushBack(anim_record(1, 0, 0, 0));
  t.Anims.PushBack(anim_record(1, 2, 1, 0));
  t.Anims.PushBack(anim_record(1, 1, 1, 0));
  EXPECT_EQ(t.GetPreviewSprite(), &t.Frames[2]);
  // When that record's first frame lies outside the frames, nothing is
  // previewed (the later record does not stand in).
  auto it = t.Anims.Begin();
  ++it;
  ++it;
  // There are three frames, so 3 is the first index past the end.
  it->FirstFrame = 3;
  EXPECT_EQ(t.GetPreviewSprite(), nullptr);
}

TEST(ObjectTypes, RecordRoundTripOfEveryClassLevel) {
  base_type base;
  base.TypeID = 77;
  base.SetName("base");
  base.Tag = 3;
  base.NameText = 4;
  int r;
  auto readBase = ReadType(KIND_Base, TypeBytes(base), &r);
  ASSERT_EQ(r, RES_Ok);
  EXPECT_EQ(readBase->TypeID, 77);
  EXPECT_STREQ(readBase->Name, "base");
  EXPECT_EQ(readBase->Tag, 3);
  EXPECT_EQ(readBase->NameText, 4);
  EXPECT_NE(readBase->Handle, base.Handle); // the saved handle is not taken over

  object_type t;
  FillType(t);
  auto back = ReadType(KIND_Object, TypeBytes(t), &r);
  ASSERT_EQ(r, RES_Ok);
  ExpectSameType(t, AsObjectType(back));
  // A record carries no loaded state; a type that was read still has to load its graphics.
  EXPECT_EQ(back->GraphicsLoaded, 0);
  // No worker is written as length 0 and read as none.
  t.SetWorker(nullptr);
  back = ReadType(KIND_Object, TypeBytes(t), &r);
  ASSERT_EQ(r, RES_Ok);
  EXPECT_EQ(AsObjectType(back).WorkerName(), nullptr);
}

TEST(ObjectTypes, VersionOneRecordReadsWithoutAWorker) {
  object_type t;
  FillType(t);
  std::vector<uint8_t> v2 = TypeBytes(t);
  // The worker's length word and its name with the terminator end the record and are what version
  // 2 adds. Cutting them off and setting the first word to 1 makes a version 1 record.
  std::size_t workerFields = 4 + std::strlen(t.WorkerName()) + 1;
  std::vector<uint8_t> v1 = WithWord(std::vector<uint8_t>(v2.begin(), v2.end() - workerFields), 0, 1);
  int r;
  auto back = ReadType(KIND_Object, v1, &r);
  ASSERT_EQ(r, RES_Ok);
  EXPECT_EQ(AsObjectType(back).WorkerName(), nullptr);
  // Version 1 cannot carry the worker, so it is taken from the original before the two are
  // compared.
  t.SetWorker(nullptr);
  ExpectSameType(t, AsObjectType(back));
}

// Where the fields of FillType's record lie.
struct type_layout {
  std::vector<uint8_t> Bytes;
  std::size_t Anims, Frames, Sounds, Worker;
};

type_layout Layout() {
  object_type t;
  FillType(t);
  type_layout l;
  l.Bytes = TypeBytes(t);
  // The fields before the animation list have a fixed size, 68 bytes. The frame list follows the
  // animations, whose size is measured by writing them alone.
  l.Anims = 68;
  l.Frames = l.Anims + BytesWritten([&](file_stream *f) { WriteAnimList(t.Anims, *f); }).size();
  std::size_t worker = std::strlen(t.WorkerName()) + 1;
  // Worker and sounds are counted back from the end, which avoids measuring the frame list. Sounds
  // needs Worker, so the order matters. Both point at the word that holds the length or count.
  l.Worker = l.Bytes.size() - worker - 4;
  l.Sounds = l.Worker - 4 * t.Sounds.Size() - 4;
  return l;
}

TEST(ObjectTypes, UnknownVersionsAnswerSixBrokenNestedRecords255) {
  type_layout l = Layout();
  // A wrong version of the type or of its base part answers RES_Version, but one inside a nested
  // list comes out as RES_Fail. Byte 16 of the animation list is the first record's version, after
  // the 8-byte head and the 8 bytes before its body.
  struct spoil_case {
    const char *What;
    std::vector<uint8_t> Bytes;
    int Result;
  } cases[] = {
      {"type version 3", WithWord(l.Bytes, 0, 3), RES_Version},
      {"type version 0", WithWord(l.Bytes, 0, 0), RES_Version},
      {"base version 2", WithWord(l.Bytes, 4, 2), RES_Version},
      {"animation list version 2", WithWord(l.Bytes, l.Anims, 2), RES_Fail},
      {"animation record version 9", WithWord(l.Bytes, l.Anims + 16, 9), RES_Fail},
      {"frame list version 2", WithWord(l.Bytes, l.Frames, 2), RES_Fail},
      {"animation count beyond the stream", WithWord(l.Bytes, l.Anims + 4, 1000), RES_Fail},
      {"frame count beyond the stream", WithWord(l.Bytes, l.Frames + 4, 1000), RES_Fail},
      {"huge frame count", WithWord(l.Bytes, l.Frames + 4, 0xFFFFFFFF), RES_Fail},
      {"sound count beyond the stream", WithWord(l.Bytes, l.Sounds, 1000), RES_Fail},
      {"huge sound count", WithWord(l.Bytes, l.Sounds, 0xFFFFFFFF), RES_Fail},
      {"worker length beyond the stream", WithWord(l.Bytes, l.Worker, 14), RES_Fail},
      {"worker name without its terminator", WithWord(l.Bytes, l.Worker, 12), RES_Fail},
      {"huge worker length", WithWord(l.Bytes, l.Worker, 0xFFFFFFFF), RES_Fail},
  };
  // The sample's worker name has 12 letters and takes 13 bytes with its terminator. Length 14 asks
  // for one byte too many, and length 12 leaves the terminator outside the name.
  for (const spoil_case &c : cases) {
    int r;
    ReadType(KIND_Object, c.Bytes, &r);
    EXPECT_EQ(r, c.Result) << c.What;
  }
  // A worker name longer than any function name is refused even when the
  // stream holds it.
  object_type t;
  FillType(t);
  // With its terminator this name takes TYPE_MaxWorkerName + 1 bytes.
  t.SetWorker(std::string(TYPE_MaxWorkerName, 'w').c_str());
  int r;
  ReadType(KIND_Object, TypeBytes(t), &r);
  EXPECT_EQ(r, RES_Fail);
  // A name that fills its field without a terminator.
  std::vector<uint8_t> bytes = l.Bytes;
  // The name field starts at byte 16. With no zero in its TYPE_NameSize bytes the name would run
  // on into the next field.
  std::memset(&bytes[16], 'n', TYPE_NameSize);
  ReadType(KIND_Object, bytes, &r);
  EXPECT_EQ(r, RES_Fail);
}

TEST(ObjectTypes, EveryTruncatedRecordFails) {
  type_layout l = Layout();
  ExpectEveryTruncationFails(l.Bytes, [](file_stream &f) {
    object_type t;
    return t.Read(f);
  });
}

TEST(ObjectTypes, CloneIsDeepWithAHandleOfItsOwnAndNoGraphics) {
  object_type t;
  FillType(t);
  // Only a frame with pixels can show whether Clone copies them or shares them, and the flag is
  // set by hand so that a copied flag would be seen.
  sprite_fixtures::MakeRandom(t.Frames[0], 3, 4, SPR_FormatRle, 5);
  t.GraphicsLoaded = 1;
  std::unique_ptr<base_type> made = t.Clone();
  auto *c = dynamic_cast<object_type *>(made.get());
  ASSERT_NE(c, nullptr);
  ExpectSameType(t, *c);
  EXPECT_NE(c->Handle, t.Handle);
  // The clone counts as not loaded although the pixels are copied, into a buffer of its own.
  EXPECT_EQ(c->GraphicsLoaded, 0);
  ASSERT_NE(c->Frames[0].Data.get(), nullptr);
  EXPECT_NE(c->Frames[0].Data.get(), t.Frames[0].Data.get());
  EXPECT_EQ(std::memcmp(c->Frames[0].Data.get(), t.Frames[0].Data.get(), t.Frames[0].GetDataSize()), 0);
  // Different addresses show that the name is a copy; with a shared string SetWorker below could
  // change the clone's name as well.
  EXPECT_NE(c->WorkerName(), t.WorkerName());
  // Changing the original leaves the clone alone.
  t.SetWorker("other");
  FindAnimRecord(t.Anims, 1)->FrameCount = 9;
  t.Sounds[0] = 100;
  EXPECT_STREQ(c->WorkerName(), "crate_worker");
  EXPECT_EQ(c->FindAnimRecord(1)->FrameCount, 2);
  EXPECT_EQ(c->Sounds[0], 4);
  // A base type's clone copies its fields too.
  base_type b;
  b.TypeID = 5;
  b.SetName("b");
  b.Tag = 6;
  b.NameText = 7;
  std::unique_ptr<base_type> bc(b.Clone());
  EXPECT_EQ(bc->TypeID, 5);
  EXPECT_STREQ(bc->Name, "b");
  EXPECT_EQ(bc->Tag, 6);
  EXPECT_EQ(bc->NameText, 7);
  EXPECT_NE(bc->Handle, b.Handle);
}

TEST(ObjectTypes, ATypeGivenAnothersFieldsKeepsItsOwnHandleAndLoadedState) {
  object_type t;
  FillType(t);
  object_type u;
  u.GraphicsLoaded = 1;
  const int32_t handle = u.Handle;
  u = t;
  ExpectSameType(t, u);
  EXPECT_EQ(u.Handle, handle);
  EXPECT_EQ(u.GraphicsLoaded, 1);
  EXPECT_NE(u.WorkerName(), t.WorkerName());
  t.SetWorker(nullptr);
  u = t;
  EXPECT_EQ(u.WorkerName(), nullptr);
}

TEST(ObjectTypes, FramesOutsideTheArrayAreNotThere) {
  object_type t;
  t.Frames.Add("a.bmp", SPR_FormatKeyed, 0, 0, 1, 1, 0);
  // One frame makes 0 the only valid index; both neighbours answer null and no memory outside the
  // array is read.
  EXPECT_EQ(t.FrameSprite(0), &t.Frames[0]);
  EXPECT_EQ(t.FrameSprite(1), nullptr);
  EXPECT_EQ(t.FrameSprite(-1), nullptr);
}

} // namespace
