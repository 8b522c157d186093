/*
 * Drives the effect cache with small solid pictures and counting effects, so that both the pixels
 * and the number of applied effects can be foretold. A request names a source picture and an
 * effect chain, and the answer is checked by its pixel value, its pointer and the shared counter
 * tint_effect::Applied: a hit leaves the counter as it was, a build raises it. The tests go from
 * plain hits and prefixes to eviction by slot count and by bytes, then to failure. The last one
 * compares the cache's lookup with a plain scan over random contents.
 */
#include "engine/result.h"
#include "graphics/effects/effect_cache.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/graphics/draw_fixtures.h"

using namespace draw_fixtures;

namespace {

// Builds a chain of tints in the given order. A tint of 0 counts as an effect that does not change
// the image.
effect_list Chain(std::initializer_list<int> tints) {
  effect_list list;
  for (int t : tints)
    list.PushBack(tint_effect(t));
  return list;
}

// Reads word i of the pixel data at two bytes per pixel, so it fits the plain pictures used here
// but not the three-byte alpha format.
uint16_t Pixel(const sprite *s, int i = 0) {
  uint16_t v;
  std::memcpy(&v, s->Data.get() + i * 2, 2);
  return v;
}

class EffectCache : public ::testing::Test {
protected:
  // The counter is static and outlives a test; without this reset the expected counts would depend
  // on which tests ran before.
  void SetUp() override { tint_effect::Applied = 0; }
  std::unique_ptr<sprite> Source = SolidSprite(4, 4, 100);
};

} // namespace

TEST_F(EffectCache, AChainThatChangesNothingAnswersTheSource) {
  effect_cache cache(8, 1 << 20);
  // Neither effect changes pixels: the tint adds 0 and the shift moves just the rectangle. The
  // chain is not empty, yet no new picture is needed.
  effect_list list = Chain({0});
  list.PushBack(shift_effect(3, 3));
  sprite *out = nullptr;
  ASSERT_EQ(cache.Get(Source.get(), &list, &out), RES_Ok);
  EXPECT_EQ(out, Source.get());
  EXPECT_EQ(cache.Get(Source.get(), nullptr, &out), RES_Ok);
  EXPECT_EQ(out, Source.get());
  // The clock and the byte count still stand at their start, so neither request took a slot.
  EXPECT_EQ(cache.Clock, 0u);
  EXPECT_EQ(cache.Used, 0);
}

TEST_F(EffectCache, AnExtendedChainStartsFromTheCachedPrefix) {
  effect_cache cache(8, 1 << 20);
  effect_list a = Chain({1}), ab = Chain({1, 10});
  sprite *pa = nullptr, *pab = nullptr, *again = nullptr;
  ASSERT_EQ(cache.Get(Source.get(), &a, &pa), RES_Ok);
  EXPECT_EQ(Pixel(pa), 101);
  EXPECT_EQ(tint_effect::Applied, 1);

  // The cached 101 is the starting point: 101 + 10 = 111 with one more Apply. Starting again from
  // the source would bring the counter to 3.
  ASSERT_EQ(cache.Get(Source.get(), &ab, &pab), RES_Ok);
  EXPECT_EQ(tint_effect::Applied, 2) << "only the second effect is applied";
  EXPECT_EQ(Pixel(pab), 111);
  EXPECT_NE(pab, pa);
  EXPECT_EQ(Pixel(Source.get()), 100) << "the source is never touched";

  ASSERT_EQ(cache.Get(Source.get(), &ab, &again), RES_Ok);
  EXPECT_EQ(again, pab);
  EXPECT_EQ(tint_effect::Applied, 2);
  // Every picture made has a stamp of its own.
  EXPECT_NE(pa->Version, pab->Version);
  EXPECT_NE(pa->Version, Source->Version);
}

TEST_F(EffectCache, ALongerCachedChainIsNoPrefix) {
  effect_cache cache(8, 1 << 20);
  effect_list ab = Chain({1, 10}), a = Chain({1});
  sprite *out = nullptr;
  ASSERT_EQ(cache.Get(Source.get(), &ab, &out), RES_Ok);
  ASSERT_EQ(tint_effect::Applied, 2);
  // The stored picture already has the 10 added, so the shorter chain is built from the source and
  // the counter goes from 2 to 3.
  ASSERT_EQ(cache.Get(Source.get(), &a, &out), RES_Ok);
  EXPECT_EQ(tint_effect::Applied, 3);
  EXPECT_EQ(Pixel(out), 101);
}

TEST_F(EffectCache, KeysAreSourceStampAndEveryParameter) {
  effect_cache cache(8, 1 << 20);
  effect_list one = Chain({1}), two = Chain({2});
  sprite *first = nullptr, *out = nullptr;
  ASSERT_EQ(cache.Get(Source.get(), &one, &first), RES_Ok);
  ASSERT_EQ(cache.Get(Source.get(), &two, &out), RES_Ok);
  EXPECT_EQ(Pixel(out), 102) << "another parameter is another key";

  // New pixels with a new stamp: the old picture is not served.
  std::memset(Source->Data.get(), 0, 4 * 4 * 2);
  // The stamp is what tells the cache that pixels changed. With it raised, the answer is 0 + 1 = 1
  // and not the stored 101.
  Source->RaiseVersion();
  ASSERT_EQ(cache.Get(Source.get(), &one, &out), RES_Ok);
  EXPECT_EQ(Pixel(out), 1);

  // Another sprite at another address with the same pixels and stamp.
  auto other = SolidSprite(4, 4, 7);
  ASSERT_EQ(cache.Get(other.get(), &one, &out), RES_Ok);
  EXPECT_EQ(Pixel(out), 8);
}

TEST_F(EffectCache, FullSlotsAreReusedInFillOrderEvenAfterAHit) {
  effect_cache cache(3, 1 << 20);
  effect_list chains[4] = {Chain({1}), Chain({2}), Chain({3}), Chain({4})};
  sprite *out = nullptr;
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(cache.Get(Source.get(), &chains[i], &out), RES_Ok);
  ASSERT_EQ(cache.Get(Source.get(), &chains[0], &out), RES_Ok); // a hit on the oldest
  ASSERT_EQ(tint_effect::Applied, 3);
  // All three slots are taken, so this fourth build must replace one. The hit just before did not
  // make chain 1 any younger.
  ASSERT_EQ(cache.Get(Source.get(), &chains[3], &out), RES_Ok);
  // The slot of chain 1 was filled first and is gone; 2 and 3 are still hits.
  ASSERT_EQ(cache.Get(Source.get(), &chains[1], &out), RES_Ok);
  ASSERT_EQ(cache.Get(Source.get(), &chains[2], &out), RES_Ok);
  EXPECT_EQ(tint_effect::Applied, 4);
  // Asked for last because this rebuild itself pushes out another entry, which would spoil the two
  // hits checked above.
  ASSERT_EQ(cache.Get(Source.get(), &chains[0], &out), RES_Ok);
  EXPECT_EQ(tint_effect::Applied, 5);
}

TEST_F(EffectCache, TheBudgetEvictsTheOldestAndRefusesWhatCannotFit) {
  effect_list chains[3] = {Chain({1}), Chain({2}), Chain({3})};
  sprite *out = nullptr;
  // The budget fits two entries with their margin, not three.
  unsigned cost;
  {
    // A throwaway cache measures what one entry costs, so the budget below does not rest on a
    // fixed byte count.
    effect_cache probe(8, 1 << 20);
    ASSERT_EQ(probe.Get(Source.get(), &chains[0], &out), RES_Ok);
    cost = static_cast<unsigned>(probe.Used);
    EXPECT_EQ(cost, effect_cache::SlotCost(probe.Slots[0]));
    EXPECT_EQ(cost, out->DataCapacity + 160 + sizeof(tint_effect) + 28);
  }
  // Room for two entries and 8 bytes more; the third insertion has to push out the first.
  effect_cache cache(8, 2 * cost + 8);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(cache.Get(Source.get(), &chains[i], &out), RES_Ok);
  EXPECT_EQ(cache.Used, static_cast<int32_t>(2 * cost));
  tint_effect::Applied = 0;
  // The two survivors are asked for before the lost entry, since rebuilding that one evicts again.
  ASSERT_EQ(cache.Get(Source.get(), &chains[2], &out), RES_Ok);
  ASSERT_EQ(cache.Get(Source.get(), &chains[1], &out), RES_Ok);
  EXPECT_EQ(tint_effect::Applied, 0);
  ASSERT_EQ(cache.Get(Source.get(), &chains[0], &out), RES_Ok);
  EXPECT_EQ(tint_effect::Applied, 1) << "the first entry went for the third";

  // A picture bigger than the whole budget empties the cache and is refused.
  auto huge = SolidSprite(64, 64, 5);
  // The pixels alone take 64 x 64 x 2 = 8192 bytes. The older entries are gone even though the
  // request fails.
  EXPECT_EQ(cache.Get(huge.get(), &chains[0], &out), RES_Fail);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(cache.Used, 0);
}

TEST_F(EffectCache, AFailedEffectAnswers255AndStoresNothing) {
  effect_cache cache(8, 1 << 20);
  effect_list list = Chain({1});
  list.PushBack(failing_effect());
  // Starts out non-null so that the null check below proves that Get cleared it.
  sprite *out = Source.get();
  EXPECT_EQ(cache.Get(Source.get(), &list, &out), RES_Fail);
  EXPECT_EQ(out, nullptr);
  // The picture after the first tint, which did succeed, is not kept either.
  EXPECT_EQ(cache.Used, 0);
}

// The index finds the slot a scan of every slot in slot order finds: the
// longest chain that is a whole prefix of the request, the first on a tie.
TEST_F(EffectCache, TheIndexAgreesWithAScanOfAllSlots) {
  // The fixed seed makes each run repeat the same rounds.
  std::mt19937 rng(3);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<std::unique_ptr<sprite>> sources;
  for (int i = 0; i < 3; ++i)
    sources.push_back(SolidSprite(2, 2, static_cast<uint16_t>(i)));
  effect_cache cache(16, 1 << 20);
  for (int round = 0; round < 2000; ++round) {
    sprite *source = sources[pick(3)].get();
    effect_list request;
    // Zero to three tints of 1 or 2 give just 15 different chains, so prefixes, exact matches and
    // ties come up often.
    for (int n = pick(4); n-- > 0;)
      request.PushBack(tint_effect(1 + pick(2)));
    // Now and then a source gets a new stamp, which makes its stored slots stale while they still
    // hold its address.
    if (pick(50) == 0) source->RaiseVersion();
    switch (pick(3)) {
    case 0: { // fill a slot directly, duplicates allowed
      effect_list stored;
      int keep = pick(static_cast<int>(request.Size()) + 1);
      for (auto e = request.Begin(); keep-- > 0; ++e)
        stored.PushBack(*e);
      auto result = std::make_unique<sprite>();
      // The pixels do not matter here, as the lookup compares sources, stamps and effects; an
      // unchanged copy will do.
      result->Copy(*source);
      cache.Insert(source, &stored, std::move(result));
      break;
    }
    case 1: {
      sprite *out = nullptr;
      cache.Get(source, &request, &out);
      break;
    }
    default: {
      cache_slot *want = nullptr;
      int wantPrefix = 0;
      for (cache_slot &slot : cache.Slots) {
        if (slot.Source != source || slot.SourceVersion != source->Version) continue;
        // Besides ruling out longer chains, this keeps the walk below from running past the end of
        // the request.
        if (slot.Effects.Size() > request.Size()) continue;
        int j = 0;
        bool whole = true;
        for (auto s = slot.Effects.Begin(), e = request.Begin(); s != slot.Effects.End(); ++s, ++e, ++j)
          if (!EffectsEqual(*s, *e)) whole = false;
        // Strictly greater keeps the first slot on a tie and passes over slots with an empty
        // chain, because wantPrefix starts at 0.
        if (whole && j > wantPrefix) want = &slot, wantPrefix = j;
      }
      // A start of -1 shows that FindBest sets the length even when it finds no slot and must
      // report 0.
      int prefix = -1;
      EXPECT_EQ(cache.FindBest(source, &request, &prefix), want) << "round " << round;
      EXPECT_EQ(prefix, wantPrefix);
    }
    }
  }
}
