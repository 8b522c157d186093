#include "engine/result.h"
#include "graphics/effects/effect_track.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "graphics/effects/brightness_effect.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/scale_effect.h"
#include "graphics/effects/submerge_effect.h"
#include "graphics/effects/warp_effect.h"
#include "tests/graphics/memory_stream.h"

using sprite_fixtures::BytesWritten;
using sprite_fixtures::Put32;
using sprite_fixtures::StreamOf;

namespace {

brightness_key Key(int time, int value) {
  brightness_key k;
  k.Time = time;
  k.Value = value;
  return k;
}

// A brightness track with keys (time, value).
effect_track Track(std::initializer_list<std::pair<int, int>> keys, unsigned mode = TRACK_Clamp, int id = 0) {
  effect_track t;
  t.SetEffect(std::make_unique<brightness_effect>());
  t.SetFlags(mode << 1);
  t.ID = id;
  for (auto [time, value] : keys)
    t.AddKey(Key(time, value));
  return t;
}

int Value(const effect_track &t) {
  return static_cast<const brightness_effect *>(t.GetEffect())->Value;
}

// Closes the stream on success and failure alike. The list may hold part of the tracks after a
// failed read, and callers look at that part.
int ReadList(effect_track_list &list, const std::vector<uint8_t> &bytes) {
  file_stream *f = StreamOf(bytes);
  int r = list.Read(*f);
  FileClose(f);
  return r;
}

} // namespace

TEST(EffectTrack, KeyChoiceAndBlending) {
  effect_track t = Track({{0, 0}, {10, 5120}});
  struct row {
    int time, value;
  } rows[] = {{5, 2550}, {10, 5120}, {0, 0}, {-7, 0}, {99, 5120}, {1, 510}};
  for (const row &r : rows) {
    t.SetTime(r.time);
    t.Update();
    EXPECT_EQ(Value(t), r.value) << r.time;
  }
  // Keys far apart: 25600 x the time difference needs 64 bits.
  effect_track wide = Track({{-2000000000, 0}, {2000000000, 25600}});
  wide.SetTime(0);
  wide.Update();
  EXPECT_EQ(Value(wide), 12800);
  effect_track one = Track({{4, 777}});
  for (int time : {-100, 4, 100}) {
    one.SetTime(time);
    one.Update();
    EXPECT_EQ(Value(one), 777);
  }
}

TEST(EffectTrack, EvaluateKeyTakesTheTrackTimeOrTheCopiedKeys) {
  effect_track t = Track({{10, 0}, {20, 5120}});
  brightness_key k;
  t.SetTime(15);
  t.EvaluateKey(k);
  EXPECT_EQ(k.Time, 15);
  EXPECT_EQ(k.Value, 2550);
  t.SetTime(3);
  t.EvaluateKey(k);
  EXPECT_EQ(k.Time, 10) << "the first key copied whole";
  EXPECT_EQ(k.Value, 0);
}

TEST(EffectTrack, KeysStaySortedAndEqualTimesKeepTheirOrder) {
  effect_track t = Track({{10, 1000}, {0, 2000}, {5, 3000}, {5, 4000}});
  std::vector<int> times, values;
  for (const effect_key &k : t.Keys()) {
    times.push_back(k.Time);
    values.push_back(static_cast<const brightness_key &>(k).Value);
  }
  EXPECT_EQ(times, (std::vector<int>{0, 5, 5, 10}));
  EXPECT_EQ(values, (std::vector<int>{2000, 3000, 4000, 1000}));
  t.SetTime(5);
  t.Update();
  EXPECT_EQ(Value(t), 3000) << "the key added first is used at its time";
}

TEST(EffectTrack, LoopModesAsSequences) {
  struct row {
    const char *name;
    unsigned mode;
    bool backwards;
    std::vector<std::pair<int, int>> keys;
    int start, dt;
    std::vector<int> times; // -1000: the track ended
  } rows[] = {
      {"clamp", TRACK_Clamp, false, {{0, 0}, {10, 1}}, 0, 4, {4, 8, 10, 10}},
      {"clamp backwards", TRACK_Clamp, true, {{0, 0}, {10, 1}}, 10, 4, {6, 2, 0, 0}},
      {"ping-pong", TRACK_PingPong, false, {{0, 0}, {20, 1}}, 20, 5, {20, 15, 10, 5, 0, 0, 5}},
      {"once", TRACK_Once, false, {{0, 0}, {10, 1}}, 0, 5, {5, 10, -1000}},
      {"once backwards", TRACK_Once, true, {{0, 0}, {10, 1}}, 10, 10, {0, -1000}},
      {"wrap", TRACK_Wrap, false, {{0, 0}, {10, 1}}, 0, 4, {4, 8, 0, 4}},
      {"wrap after the first key", TRACK_Wrap, false, {{10, 0}, {20, 1}}, 0, 5, {0, 0, 0}},
      {"other modes clamp", 9, false, {{0, 0}, {10, 1}}, 8, 4, {10, 10}},
      {"no keys", TRACK_Once, false, {}, 0, 7, {7, 14}},
  };
  for (const row &r : rows) {
    effect_track t;
    t.SetEffect(std::make_unique<brightness_effect>());
    for (auto [time, value] : r.keys)
      t.AddKey(Key(time, value));
    t.SetFlags(r.mode << 1 | (r.backwards ? unsigned(TRACK_Backwards) : 0u));
    t.SetTime(r.start);
    std::vector<int> got;
    for (std::size_t i = 0; i < r.times.size(); ++i) {
      if (!t.Advance(r.dt)) {
        got.push_back(-1000);
        break;
      }
      got.push_back(t.GetTime());
    }
    EXPECT_EQ(got, r.times) << r.name;
  }
}

TEST(EffectTrack, CopiesAreDeep) {
  effect_track a = Track({{0, 100}, {10, 200}}, TRACK_Wrap, 3);
  a.SetTime(4);
  effect_track b = a;
  EXPECT_EQ(b.ID, 3);
  EXPECT_EQ(b.GetTime(), 4);
  EXPECT_EQ(b.GetFlags(), a.GetFlags());
  ASSERT_NE(b.GetEffect(), a.GetEffect());
  EXPECT_TRUE(b.GetEffect()->Equals(*a.GetEffect()));
  b.AddKey(Key(20, 300));
  EXPECT_EQ(a.Keys().Size(), 2u);
  EXPECT_EQ(b.Keys().Size(), 3u);
  effect_track empty;
  b = empty;
  EXPECT_EQ(b.GetEffect(), nullptr);
  EXPECT_TRUE(b.Keys().Empty());
}

TEST(EffectTrackList, AdvanceRemovesEndedTracksAndGoesOn) {
  effect_track_list list;
  list.PushBack(Track({{0, 0}, {10, 5120}}, TRACK_Clamp, 1));
  list.PushBack(Track({{0, 0}, {10, 5120}}, TRACK_Once, 2));
  list.PushBack(Track({{0, 0}, {20, 5120}}, TRACK_Clamp, 3));
  // The first two steps bring the times to 10, the last key of tracks 1 and 2; the third step then
  // ends the once track in the middle of the list.
  list.Advance(5);
  list.Advance(5);
  ASSERT_EQ(list.Size(), 3u) << "the step that reaches the end still shows it";
  EXPECT_EQ(Value(*list.Find(EFFECT_Brightness, 2)), 5120);
  list.Advance(5);
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.Find(EFFECT_Brightness, 2), nullptr);
  effect_track *third = list.Find(EFFECT_Brightness, 3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetTime(), 15) << "the track after the removed one was advanced";
  // Time 15 of 20 is 75 steps of 5120 / 100 = 51, so 51 x 75 = 3825.
  EXPECT_EQ(Value(*third), 3825);
}

TEST(EffectTrackList, FindMatchesTypeAndIdAndSkipsTracksWithoutEffect) {
  effect_track_list list;
  list.PushBack(effect_track()); // no effect
  list.PushBack(Track({}, TRACK_Clamp, 1));
  effect_track scale;
  scale.SetEffect(std::make_unique<scale_effect>());
  scale.ID = 1;
  list.PushBack(scale);
  EXPECT_EQ(list.Find(EFFECT_Brightness, 1), &*++list.Begin());
  EXPECT_EQ(list.Find(EFFECT_Scale, 1)->GetEffect()->GetType(), EFFECT_Scale);
  EXPECT_EQ(list.Find(EFFECT_Scale, 0), nullptr);
  EXPECT_EQ(list.Find(0, 0), nullptr);
  effect_list effects;
  list.CollectEffects(effects);
  EXPECT_EQ(effects.Size(), 2u);
}

namespace {

effect_track_list SampleList() {
  effect_track_list list;
  list.PushBack(Track({{0, 10}, {8, 5120}}, TRACK_PingPong, 1));
  effect_track sub;
  auto s = std::make_unique<submerge_effect>();
  s->Level = 2, s->Height = 30, s->Offset = 1;
  sub.SetEffect(std::move(s));
  submerge_key k;
  k.Time = 3, k.Level = 9;
  sub.AddKey(k);
  sub.SetTime(2);
  sub.SetFlags(TRACK_Backwards | TRACK_Wrap << 1);
  list.PushBack(sub);
  effect_track warp;
  auto w = std::make_unique<warp_effect>();
  w->Height1 = 2.5f, w->CellWidth = 64;
  warp.SetEffect(std::move(w));
  warp.ID = 7;
  list.PushBack(warp);
  return list;
}

} // namespace

// A settled track is passed over by the list's Advance; that must be the
// same as advancing and updating it. Random brightness tracks of every
// loop mode and direction, some with keys out of order (as a file may give
// them), go through steps of dt 5, 0 and -3 and random changes, beside
// copies stepped by hand with Advance and Update.
TEST(EffectTrack, PassingOverSettledTracksIsTheSameAsAdvancingThem) {
  std::mt19937 rng(3);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int settledSteps = 0;
  for (int round = 0; round < 200; ++round) {
    effect_track t = Track({{pick(20), pick(5000)}, {pick(20), pick(5000)}}, static_cast<unsigned>(pick(6)));
    if (pick(3) == 0) {
      // The two keys swapped in the record: read back out of order.
      auto bytes = BytesWritten([&](file_stream *f) { ASSERT_EQ(t.Write(*f), RES_Ok); });
      std::swap_ranges(bytes.end() - 16, bytes.end() - 8, bytes.end() - 8);
      file_stream *f = StreamOf(bytes);
      ASSERT_EQ(t.Read(*f), RES_Ok);
      FileClose(f);
    }
    if (pick(2)) t.SetFlags(t.GetFlags() | TRACK_Backwards);
    t.SetTime(pick(24) - 2);
    t.Update();
    effect_track_list list;
    list.PushBack(t);
    effect_track byHand = t;
    bool ended = false;
    for (int step = 0; step < 12 && !ended; ++step) {
      const int dt = pick(4) == 0 ? 0 : pick(4) == 0 ? -3 : 5;
      settledSteps += list.Begin()->Settled() && dt >= 0;
      list.Advance(dt);
      ended = !byHand.Advance(dt);
      if (!ended) byHand.Update();
      ASSERT_EQ(list.Empty(), ended) << round << " step " << step;
      if (ended) break;
      const effect_track &got = *list.Begin();
      ASSERT_EQ(got.GetTime(), byHand.GetTime()) << round << " step " << step;
      ASSERT_EQ(got.GetFlags(), byHand.GetFlags()) << round << " step " << step;
      ASSERT_EQ(Value(got), Value(byHand)) << round << " step " << step;
      // Now and then a change made to both, after which nothing is settled.
      effect_track &changed = *list.Begin();
      switch (pick(8)) {
      case 0:
        changed.SetTime(pick(20)), byHand.SetTime(changed.GetTime());
        break;
      case 1:
        changed.SetFlags(static_cast<uint32_t>(pick(12))), byHand.SetFlags(changed.GetFlags());
        break;
      case 2: {
        const brightness_key k = Key(pick(20), pick(5000));
        changed.AddKey(k), byHand.AddKey(k);
        continue;
      }
      case 3:
        changed.SetEffect(std::make_unique<brightness_effect>());
        byHand.SetEffect(std::make_unique<brightness_effect>());
        break;
      default:
        continue;
      }
      EXPECT_FALSE(changed.Settled()) << round << " step " << step;
    }
  }
  EXPECT_GT(settledSteps, 100) << "the settled tracks were passed over";
}

// Where a track is settled and where not.
TEST(EffectTrack, SettledAtTheEndItRunsTowardsInClampModeOnly) {
  struct row {
    const char *name;
    unsigned mode;
    bool backwards;
    int time;
    bool settled;
  } rows[] = {
      {"clamp at the last key", TRACK_Clamp, false, 10, true},
      {"clamp past the last key", TRACK_Clamp, false, 30, false},
      {"clamp between the keys", TRACK_Clamp, false, 5, false},
      {"clamp backwards at the first key", TRACK_Clamp, true, 0, true},
      {"clamp backwards at the last key", TRACK_Clamp, true, 10, false},
      {"other modes clamp", 9, false, 10, true},
      {"ping-pong", TRACK_PingPong, false, 10, false},
      {"once", TRACK_Once, false, 10, false},
      {"wrap", TRACK_Wrap, false, 10, false},
  };
  for (const row &r : rows) {
    effect_track t = Track({{0, 100}, {10, 200}}, r.mode);
    t.SetFlags(t.GetFlags() | (r.backwards ? unsigned(TRACK_Backwards) : 0u));
    t.SetTime(r.time);
    EXPECT_FALSE(t.Settled()) << r.name << ": the effect holds another time's values";
    t.Update();
    EXPECT_EQ(t.Settled(), r.settled) << r.name;
    effect_track copy = t;
    EXPECT_EQ(copy.Settled(), r.settled) << r.name << ", copied";
  }
  effect_track keyless;
  keyless.SetEffect(std::make_unique<brightness_effect>());
  keyless.Update();
  EXPECT_FALSE(keyless.Settled()) << "the time of a track without keys runs on";
  effect_track t = Track({{0, 100}, {10, 200}});
  t.SetTime(10);
  t.Update();
  ASSERT_TRUE(t.Settled());
  t.ClearKeys();
  EXPECT_FALSE(t.Settled());
}

TEST(EffectTrackRecords, RoundTrip) {
  effect_track_list list = SampleList();
  auto bytes = BytesWritten([&](file_stream *f) { EXPECT_EQ(list.Write(*f), RES_Ok); });
  // Header, then the first track: version, ID, time, flags, type, the
  // brightness record (8 bytes), the key count and two keys of 8 bytes.
  ASSERT_GE(bytes.size(), 8u + 48u);
  std::vector<uint8_t> head;
  for (uint32_t w : {1u, 3u, 1u, 1u, 0u, uint32_t(TRACK_PingPong << 1), 1u, 1u})
    Put32(head, w);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32), head);

  effect_track_list back;
  ASSERT_EQ(ReadList(back, bytes), RES_Ok);
  ASSERT_EQ(back.Size(), 3u);
  auto a = list.Begin(), b = back.Begin();
  for (; a != list.End(); ++a, ++b) {
    EXPECT_EQ(a->ID, b->ID);
    EXPECT_EQ(a->GetTime(), b->GetTime());
    EXPECT_EQ(a->GetFlags(), b->GetFlags());
    EXPECT_TRUE(EffectsEqual(*a->GetEffect(), *b->GetEffect()));
    EXPECT_EQ(a->Keys().Size(), b->Keys().Size());
  }
  EXPECT_EQ(static_cast<const submerge_effect *>((++back.Begin())->GetEffect())->Offset, 1);
  EXPECT_EQ(BytesWritten([&](file_stream *f) { back.Write(*f); }), bytes);
}

TEST(EffectTrackRecords, BadInputFailsCleanly) {
  effect_track_list list = SampleList();
  auto bytes = BytesWritten([&](file_stream *f) { list.Write(*f); });
  // Every truncation fails, and whatever was read can be copied and drawn.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    effect_track_list back;
    EXPECT_NE(ReadList(back, {bytes.begin(), bytes.begin() + static_cast<long>(n)}), RES_Ok) << n;
    effect_track_list copy = back;
    effect_list effects;
    copy.CollectEffects(effects);
    copy.Advance(5);
  }
  // Versions.
  auto wrongList = bytes;
  wrongList[0] = 2;
  effect_track_list back;
  EXPECT_EQ(ReadList(back, wrongList), RES_Version);
  effect_track track;
  std::vector<uint8_t> trackBytes(bytes.begin() + 8, bytes.end());
  trackBytes[0] = 0;
  file_stream *f = StreamOf(trackBytes);
  EXPECT_EQ(track.Read(*f), RES_Version);
  FileClose(f);

  // A warp track that claims a key.
  effect_track warp;
  warp.SetEffect(std::make_unique<warp_effect>());
  auto warpBytes = BytesWritten([&](file_stream *s) { warp.Write(*s); });
  warpBytes[warpBytes.size() - 4] = 1;
  f = StreamOf(warpBytes);
  EXPECT_EQ(warp.Read(*f), RES_Fail);
  FileClose(f);
  EXPECT_EQ(warp.GetEffect(), nullptr);

  // A track without an effect is not written.
  effect_track none;
  file_stream *out = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  EXPECT_EQ(none.Write(*out), RES_Fail);
  FileClose(out);
}

TEST(EffectTrackRecords, AListWhoseThirdTrackNamesAnUnknownTypeKeepsTwoTracks) {
  effect_track_list list;
  list.PushBack(Track({{0, 1}}, TRACK_Clamp, 1));
  list.PushBack(Track({{0, 2}}, TRACK_Clamp, 2));
  auto bytes = BytesWritten([&](file_stream *f) { list.Write(*f); });
  bytes[4] = 4; // four tracks
  for (uint32_t w : {1u, 3u, 0u, 0u, 10u, 1u, 5u, 0u})
    Put32(bytes, w);
  effect_track_list back;
  EXPECT_EQ(ReadList(back, bytes), RES_Fail);
  ASSERT_EQ(back.Size(), 3u);
  auto third = --back.End();
  EXPECT_EQ(third->GetEffect(), nullptr);
  EXPECT_TRUE(third->Keys().Empty());
  EXPECT_EQ(back.Begin()->Keys().Size(), 1u);
  // Copying, drawing and advancing such a list are safe.
  effect_track_list copy = back;
  effect_list effects;
  copy.CollectEffects(effects);
  EXPECT_EQ(effects.Size(), 2u);
  copy.Advance(3);
  EXPECT_EQ(copy.Size(), 3u);

  // The colour effect reads back.
  effect_track colour;
  colour.SetEffect(CreateEffect(EFFECT_Colour));
  colour_key k;
  k.Red = 5;
  colour.AddKey(k);
  auto colourBytes = BytesWritten([&](file_stream *f) { colour.Write(*f); });
  effect_track again;
  file_stream *f = StreamOf(colourBytes);
  EXPECT_EQ(again.Read(*f), RES_Ok);
  FileClose(f);
  ASSERT_NE(again.GetEffect(), nullptr);
  EXPECT_EQ(again.GetEffect()->GetType(), EFFECT_Colour);
}

TEST(EffectTrackRecords, DamagedBytesAreReadSafely) {
  effect_track_list list = SampleList();
  list.PushBack(Track({{0, 1}, {5, 2}, {9, 3}}, TRACK_Wrap, 4));
  const auto bytes = BytesWritten([&](file_stream *f) { list.Write(*f); });
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    auto damaged = bytes;
    // Overwrites one to four bytes. A write may hit the same place twice or put back the old
    // value, so some rounds can still read well.
    for (int k = 1 + static_cast<int>(rng() % 4); k-- > 0;)
      damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
    effect_track_list back;
    int r = ReadList(back, damaged);
    EXPECT_TRUE(r == RES_Ok || r == RES_Version || r == RES_Fail) << r;
    effect_track_list copy = back;
    copy.Advance(static_cast<int>(rng() % 50));
    effect_list effects;
    copy.CollectEffects(effects);
    // Just a list that was read in full must be writable; after a failure it may hold a track
    // without an effect, which Write refuses.
    if (r == RES_Ok) {
      auto again = BytesWritten([&](file_stream *f) { EXPECT_EQ(copy.Write(*f), RES_Ok); });
      EXPECT_FALSE(again.empty());
    }
  }
}
