/*
 * Checks the animation records of a type: how they are made, looked up, cloned, saved and read,
 * and how they turn a facing and a progress into a frame number. The saving tests pass the sample
 * list or handmade words through a stream and compare fields or result codes. The frame tests fill
 * records directly and need no stream. Progress runs from 0 to 25600 in them, and -1 stands for no
 * frame.
 */
#include "world/types/anim_record.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/result.h"
#include "tests/world/world_fixtures.h"

using namespace world_fixtures;

namespace {

// The list of FillType: one record of each kind.
anim_list SampleList() {
  object_type t;
  FillType(t);
  return t.Anims;
}

std::vector<uint8_t> ListBytes(const anim_list &list) {
  return BytesWritten([&](file_stream *f) { WriteAnimList(list, *f); });
}

int ReadList(anim_list &into, const std::vector<uint8_t> &bytes) {
  return ReadBytes(bytes, [&](file_stream &f) { return ReadAnimList(into, f); });
}

// The size check must come first and must leave the function: the loop tests the end of the first
// list alone and would run past the end of a shorter second one.
void ExpectSameList(const anim_list &a, const anim_list &b) {
  ASSERT_EQ(a.Size(), b.Size());
  for (auto i = a.Begin(), j = b.Begin(); i != a.End(); ++i, ++j)
    ExpectSameAnim(*i, *j);
}

TEST(AnimRecords, FactoryMakesEachKindWithItsDefaults) {
  // The id passed in reaches the directional record alone; the plain and the list record start
  // with ID 0.
  std::unique_ptr<anim_record> plain(CreateAnimRecord(ANIM_Plain, 9));
  std::unique_ptr<anim_record> dir(CreateAnimRecord(ANIM_Directional, 9));
  std::unique_ptr<anim_record> list(CreateAnimRecord(ANIM_List, 9));
  ASSERT_TRUE(plain && dir && list);
  EXPECT_EQ(plain->GetKind(), ANIM_Plain);
  EXPECT_EQ(plain->ID, 0);
  EXPECT_EQ(dir->GetKind(), ANIM_Directional);
  EXPECT_EQ(dir->ID, 9);
  EXPECT_EQ(static_cast<dir_anim_record &>(*dir).Directions, 8);
  EXPECT_EQ(static_cast<dir_anim_record &>(*dir).DirBias, 32);
  EXPECT_EQ(list->GetKind(), ANIM_List);
  EXPECT_EQ(list->ID, 0);
  EXPECT_TRUE(static_cast<anim_list_record &>(*list).Entries.Empty());
  for (int32_t kind : {0, 4, -1})
    EXPECT_EQ(CreateAnimRecord(kind, 1), nullptr) << kind;
}

// Ids may repeat in a list. Id 2 is there twice, and the record added first, with frame 10, is the
// one found.
TEST(AnimRecords, LookupFindsTheFirstOfAnIdInListOrder) {
  anim_list list;
  list.PushBack(anim_record(2, 10, 1, 0));
  list.PushBack(anim_record(1, 20, 1, 0));
  list.PushBack(anim_record(2, 30, 1, 0));
  ASSERT_NE(FindAnimRecord(list, 2), nullptr);
  EXPECT_EQ(FindAnimRecord(list, 2)->FirstFrame, 10);
  EXPECT_EQ(FindAnimRecord(list, 1)->FirstFrame, 20);
  EXPECT_EQ(FindAnimRecord(list, 3), nullptr);
  EXPECT_EQ(FindAnimRecord(anim_list(), 1), nullptr);
}

TEST(AnimRecords, ClonesAreDeepAndOutsideAnyList) {
  anim_list list = SampleList();
  anim_list copy = list;
  ExpectSameList(list, copy);
  auto &entries = static_cast<anim_list_record &>(*FindAnimRecord(list, 30)).Entries;
  // Changing an entry inside the source's list record tests the copy one level down: shared
  // entries would show 99 in the copy too.
  entries.Begin()->Values[0] = 99;
  EXPECT_EQ(static_cast<anim_list_record &>(*FindAnimRecord(copy, 30)).Entries.Begin()->Values[0], 1);
  // The source record sits in a list, but its clone must not carry those links, or it would point
  // into a list it is not part of.
  std::unique_ptr<anim_record> alone(list.Begin()->Clone());
  EXPECT_EQ(alone->Prev, nullptr);
  EXPECT_EQ(alone->Next, nullptr);
}

TEST(AnimRecords, ListRoundTripKeepsEveryKindAndField) {
  anim_list list = SampleList();
  anim_list back;
  back.PushBack(anim_record(5, 5, 5, 5)); // reading replaces what was there
  ASSERT_EQ(ReadList(back, ListBytes(list)), RES_Ok);
  ExpectSameList(list, back);
  // An empty list reads as empty.
  ASSERT_EQ(ReadList(back, ListBytes(anim_list())), RES_Ok);
  EXPECT_TRUE(back.Empty());
}

// Record bytes made by hand, for the versions the program no longer writes.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words, std::initializer_list<uint8_t> tail = {}) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    sprite_fixtures::Put32(out, w);
  // The tail takes single bytes that follow the words, such as the DirBias that ends a directional
  // record.
  out.insert(out.end(), tail);
  return out;
}

TEST(AnimRecords, OlderVersionsReadToTheSameFields) {
  // A plain record of version 2 is the version 1 layout.
  anim_record plain;
  // The words are the version, then ID 3, FirstFrame 4, FrameCount 5 and the fourth field, 6.
  ASSERT_EQ(ReadBytes(Words({2, 3, 4, 5, 6}), [&](file_stream &f) { return plain.Read(f); }), RES_Ok);
  ExpectSameAnim(plain, anim_record(3, 4, 5, 6));
  // A directional record of version 1 carries one byte more, dropped.
  dir_anim_record old, now;
  // A directional record holds a whole plain record. The first word is its own version, the second
  // the plain part's, then come four plain fields, Directions 4 and the DirBias byte 17.
  auto v1 = Words({1, 1, 7, 0, 16, 300, 4}, {17, 0xEE});
  auto v2 = Words({2, 1, 7, 0, 16, 300, 4}, {17});
  ASSERT_EQ(ReadBytes(v1, [&](file_stream &f) { return old.Read(f); }), RES_Ok);
  ASSERT_EQ(ReadBytes(v2, [&](file_stream &f) { return now.Read(f); }), RES_Ok);
  ExpectSameAnim(old, now);
  EXPECT_EQ(old.Directions, 4);
  EXPECT_EQ(old.DirBias, 17);
  // The list record written of the sample is the version 2 layout.
  EXPECT_EQ(v2, BytesWritten([&](file_stream *f) { now.Write(*f); }));
}

TEST(AnimRecords, UnknownVersionsAnswerSixAndFailTheirList) {
  struct version_case {
    const char *What;
    std::vector<uint8_t> Bytes;
    std::function<int(file_stream &)> Read;
  };
  anim_record plain;
  dir_anim_record dir;
  anim_list_record list;
  // Read directly, a record passes on the version failure of a part inside it, so a wrong plain
  // part or list entry also answers RES_Version.
  std::vector<version_case> cases = {
      {"plain 3", Words({3, 1, 2, 3, 4}), [&](file_stream &f) { return plain.Read(f); }},
      {"plain 0", Words({0, 1, 2, 3, 4}), [&](file_stream &f) { return plain.Read(f); }},
      {"dir 3", Words({3, 1, 1, 2, 3, 4, 8}, {32}), [&](file_stream &f) { return dir.Read(f); }},
      {"dir's plain 3", Words({2, 3, 1, 2, 3, 4, 8}, {32}), [&](file_stream &f) { return dir.Read(f); }},
      {"list 2", Words({2, 1, 1, 2, 3, 4, 0}), [&](file_stream &f) { return list.Read(f); }},
      {"list entry 2", Words({1, 1, 1, 2, 3, 4, 1, 2, 0, 0, 0, 0}),
       [&](file_stream &f) { return list.Read(f); }},
  };
  for (const version_case &c : cases)
    EXPECT_EQ(ReadBytes(c.Bytes, c.Read), RES_Version) << c.What;
  // A wrong version of the list itself is still told apart as RES_Version.
  anim_list into;
  EXPECT_EQ(ReadList(into, Words({2, 0})), RES_Version);
  // Inside a list the record's version failure is the list's failure.
  EXPECT_EQ(ReadList(into, Words({1, 1, ANIM_Plain, 1, 3, 1, 2, 3, 4})), RES_Fail);
}

TEST(AnimRecords, BrokenListsFailAndKeepTheRecordsReadBefore) {
  anim_list list = SampleList();
  std::vector<uint8_t> bytes = ListBytes(list);
  // The kind of the second record (after the list head and the first record).
  std::size_t second = 8 + 8 + 20;
  // Kept is the list's size after the failure. A record joins the list before its body is checked,
  // so bad directions in the second record leave 2, while an unknown kind there makes no record
  // and leaves 1. A count of 4 fails after three records are read; a count of 100 is refused
  // before the first. The entry count lies 44 bytes from the end, ahead of two entries of 20
  // bytes.
  struct spoil_case {
    const char *What;
    std::vector<uint8_t> Bytes;
    std::size_t Kept;
  } cases[] = {
      {"negative count", WithWord(bytes, 4, 0xFFFFFFFF), 0},
      {"one record more than the list holds", WithWord(bytes, 4, 4), 3},
      {"count beyond the stream", WithWord(bytes, 4, 100), 0},
      {"huge count", WithWord(bytes, 4, 0x7FFFFFFF), 0},
      {"kind 0", WithWord(bytes, second, 0), 1},
      {"kind 4", WithWord(bytes, second, 4), 1},
      {"no directions", WithWord(bytes, second + 8 + 4 + 20, 0), 2},
      {"negative directions", WithWord(bytes, second + 8 + 4 + 20, 0xFFFFFFF8), 2},
      {"more directions than facings", WithWord(bytes, second + 8 + 4 + 20, 257), 2},
      {"entry count beyond the stream", WithWord(bytes, bytes.size() - 44, 3), 3},
      {"huge entry count", WithWord(bytes, bytes.size() - 44, 0xFFFFFFFF), 3},
  };
  for (const spoil_case &c : cases) {
    anim_list into;
    EXPECT_EQ(ReadList(into, c.Bytes), RES_Fail) << c.What;
    EXPECT_EQ(into.Size(), c.Kept) << c.What;
  }
  ExpectEveryTruncationFails(bytes, [](file_stream &f) {
    anim_list into;
    return ReadAnimList(into, f);
  });
}

TEST(AnimRecords, DirectionZeroIsCentredOnFacing32) {
  for (int32_t d : {1, 2, 3, 4, 8, 16, 256}) {
    dir_anim_record r(7);
    r.Directions = d;
    // With one frame for each direction and FirstFrame 0, the frame number is the direction
    // itself.
    r.FrameCount = d;
    EXPECT_EQ(r.DirectionalFrame(32, 0), 0) << d;
  }
  dir_anim_record eight(7);
  eight.FrameCount = 8;
  for (int f = 0; f < 256; ++f) {
    // Each of eight directions takes 32 facings, half of them on either side of its centre. Facing
    // 48 gives 48 + 16 - 32 = 32, direction 1; facing 15 gives -1, which the mask wraps to 255,
    // direction 7.
    int expected = f >= 16 && f < 48 ? 0 : (((f + 16 - 32) & 255) / 32);
    EXPECT_EQ(eight.DirectionalFrame(f, 0), expected) << f;
  }
  EXPECT_EQ(eight.DirectionalFrame(48, 0), 1);
  EXPECT_EQ(eight.DirectionalFrame(15, 0), 7);
  // Three directions leave a sliver of the turn past the last share: it is
  // direction 0's neighbourhood, not a fourth direction.
  dir_anim_record three(7);
  // 256 / 3 is 85, and three shares of 85 cover 255 facings, so one is left over.
  three.Directions = 3;
  three.FrameCount = 3;
  EXPECT_EQ(three.DirectionalFrame(32 + 85, 0), 1);
  EXPECT_EQ(three.DirectionalFrame(32 + 170, 0), 2);
  EXPECT_EQ(three.DirectionalFrame(31, 0), 0);
  for (int f = 0; f < 256; ++f)
    EXPECT_LT(three.DirectionalFrame(f, 0), 3) << f;
}

TEST(AnimRecords, ProgressWalksADirectionsFramesAndShowsTheLastOnlyAtTheEnd) {
  dir_anim_record r(7);
  r.FirstFrame = 10;
  r.FrameCount = 32; // 4 per direction
  // Facing 96 is the centre of direction 2, whose four frames start at 10 + 2 * 4 = 18. The first
  // three split the progress, 25600 / 3 = 8533.3 each, so 8534 is the first value to show 19.
  // Frame 21 waits for exactly 25600.
  int dir2 = 32 + 2 * 32;
  struct step {
    int32_t P, Frame;
  } steps[] = {{0, 18}, {8533, 18}, {8534, 19}, {17067, 20}, {25599, 20}, {25600, 21}};
  for (const step &s : steps)
    EXPECT_EQ(r.DirectionalFrame(dir2, s.P), s.Frame) << s.P;
  // Fewer frames than directions: the data is short, the frame falls
  // before the record's block and the caller must not draw it.
  dir_anim_record short_(7);
  // 4 frames over 8 directions is 0 frames each, so direction 2 also starts at 10. At the end the
  // last of no frames is 10 + 0 - 1 = 9.
  short_.FirstFrame = 10;
  short_.FrameCount = 4;
  EXPECT_EQ(short_.DirectionalFrame(dir2, 0), 10);
  EXPECT_EQ(short_.DirectionalFrame(dir2, 25600), 9);
  // A record filled by hand without directions gives no frame.
  dir_anim_record none(7);
  // Zero directions cannot divide the turn or the frames, so the answer is -1.
  none.Directions = 0;
  EXPECT_EQ(none.DirectionalFrame(32, 0), -1);
}

TEST(AnimRecords, CyclicFrameTakesEqualShares) {
  // Five frames have four steps between them, and 25600 / 4 = 6400 is the length of each. The last
  // frame, 14, is reached only at full progress.
  anim_record r(1, 10, 5, 1000);
  struct step {
    int32_t P, Frame;
  } steps[] = {{0, 10}, {6399, 10}, {6400, 11}, {12800, 12}, {25599, 13}, {25600, 14}};
  for (const step &s : steps)
    EXPECT_EQ(r.CyclicFrame(s.P), s.Frame) << s.P;
  // A long run does not wrap.
  anim_record longRun(1, 0, 200000, 0);
  // 25600 * 199999 is about 5.1 billion, more than 32 bits hold, so the product has to be formed
  // in a wider type.
  EXPECT_EQ(longRun.CyclicFrame(25600), 199999);
}

TEST(AnimRecords, FrameNumbersBeyondEveryArrayAreNoFrame) {
  // The first frame still fits, but the fifth would be INT32_MAX + 3. A sum past the range must
  // answer -1 and not wrap to some other number.
  anim_record far(1, INT32_MAX - 1, 5, 0);
  EXPECT_EQ(far.CyclicFrame(0), INT32_MAX - 1);
  EXPECT_EQ(far.CyclicFrame(25600), -1);
  EXPECT_EQ(far.LoopFrame(1), INT32_MAX);
  EXPECT_EQ(far.LoopFrame(2), -1);
  anim_record low(1, INT32_MIN, 3, 0);
  // The tick count is taken as unsigned. 4294967295 is 3 * 1431655765, so the loop is at its first
  // frame, and that number comes back as it is although it is negative.
  EXPECT_EQ(low.LoopFrame(-1), INT32_MIN); // 2^32 - 1 ticks: a multiple of 3
  dir_anim_record dir(7);
  // 16 frames over 8 directions is 2 each. Direction 7 starts 14 frames in, which is 6 past
  // INT32_MAX.
  dir.FirstFrame = INT32_MAX - 8;
  dir.FrameCount = 16;
  EXPECT_EQ(dir.DirectionalFrame(32, 0), INT32_MAX - 8);
  EXPECT_EQ(dir.DirectionalFrame(32 + 7 * 32, 0), -1);
}

} // namespace
