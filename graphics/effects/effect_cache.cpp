#include "graphics/effects/effect_cache.h"

#include <algorithm>
#include <new>

#include "engine/result.h"
#include "graphics/sprites/sprite.h"

std::size_t effect_cache::key_hash::operator()(const key &k) const {
  uint64_t h = reinterpret_cast<uintptr_t>(k.Source) * 0x9E3779B97F4A7C15ull ^ k.Version;
  // Multiplying an aligned address by an odd number keeps its low zero bits, so high bits are
  // folded down into them.
  return static_cast<std::size_t>(h ^ (h >> 29));
}

effect_cache::effect_cache(int slotCount, unsigned budget, texture_source *textures)
    : SlotCount(slotCount > 0 ? slotCount : 0), Budget(budget), Slots(static_cast<std::size_t>(SlotCount)),
      Textures(textures) {}

effect_cache::~effect_cache() {
  Clear();
}

void effect_cache::Clear() {
  for (cache_slot &slot : Slots)
    FreeSlot(&slot);
}

namespace {

unsigned PictureCost(const sprite *picture) {
  if (!picture) return 0;
  return static_cast<unsigned>(picture->DataCapacity) + 160;
}

unsigned EffectsCost(const effect_list &effects) {
  unsigned total = 0;
  for (const sprite_effect &effect : effects)
    total += effect.GetSize();
  return total;
}

} // namespace

unsigned effect_cache::SlotCost(const cache_slot &slot) {
  return PictureCost(slot.Result.get()) + EffectsCost(slot.Effects) + 28;
}

int effect_cache::Get(sprite *source, const effect_list *effects, sprite **out) {
  *out = source;
  bool changes = false;
  if (effects) {
    for (const sprite_effect &effect : *effects)
      if (effect.ChangesImage(*source)) {
        changes = true;
        break;
      }
  }
  if (!changes) return RES_Ok;

  int prefix = 0;
  cache_slot *best = FindBest(source, effects, &prefix);
  if (static_cast<std::size_t>(prefix) == effects->Size()) {
    *out = best->Result.get();
    return RES_Ok;
  }

  std::unique_ptr<sprite> picture(new (std::nothrow) sprite);
  if (!picture) return RES_Fail;
  picture->Copy(best ? *best->Result : *source);
  picture->Version = NewSpriteVersion();
  int position = 0;
  for (sprite_effect &effect : *effects) {
    if (position++ < prefix) continue;
    if (effect.ApplyWith(*picture, Textures) != RES_Ok) {
      *out = nullptr;
      return RES_Fail;
    }
  }
  sprite *shown = picture.get();
  if (!Insert(source, effects, std::move(picture))) {
    *out = nullptr;
    return RES_Fail;
  }
  *out = shown;
  return RES_Ok;
}

cache_slot *effect_cache::FindBest(sprite *source, const effect_list *effects, int *prefix) {
  *prefix = 0;
  ++Clock;
  // Pictures made from an older version are no longer found, but hold their slots until evicted or
  // cleared.
  auto found = Index.find(key{source, source->Version});
  if (found == Index.end()) return nullptr;
  cache_slot *best = nullptr;
  for (int index : found->second) {
    cache_slot &slot = Slots[static_cast<std::size_t>(index)];
    int matched = 0;
    auto s = slot.Effects.Begin();
    if (effects) {
      for (auto e = effects->Begin(); s != slot.Effects.End() && e != effects->End(); ++s, ++e, ++matched)
        if (!EffectsEqual(*s, *e)) break;
    }
    if (s != slot.Effects.End()) continue; // the slot's chain goes beyond the request
    // For a request A, B, C with cached chains A, then A B, then A B D, the last is skipped and A
    // B wins with 2.
    if (matched > *prefix) {
      best = &slot;
      *prefix = matched;
    }
  }
  return best;
}

cache_slot *effect_cache::Insert(sprite *source, const effect_list *effects, std::unique_ptr<sprite> result) {
  unsigned need = PictureCost(result.get()) + (effects ? EffectsCost(*effects) : 0);
  // Eviction may free the slot Get started from, so Get copies that picture beforehand. A picture
  // too large for the budget empties the cache and then fails.
  while (static_cast<uint64_t>(Budget) < static_cast<uint64_t>(static_cast<uint32_t>(Used)) + need + 36)
    if (!EvictOldest()) return nullptr;
  cache_slot *slot = FindSlot();
  if (!slot) return nullptr;
  if (slot->Source) FreeSlot(slot);
  slot->Effects.Clear();
  if (effects)
    for (const sprite_effect &effect : *effects)
      AddEffect(slot, effect);
  slot->Source = source;
  slot->SourceVersion = source->Version;
  slot->Result = std::move(result);
  slot->LastUse = Clock;
  // SlotCost reads Effects and Result, and IndexAdd reads Source and SourceVersion, so all four
  // must be set by now.
  Used += static_cast<int32_t>(SlotCost(*slot));
  IndexAdd(static_cast<int>(slot - Slots.data()));
  return slot;
}

cache_slot *effect_cache::FindSlot() {
  cache_slot *oldest = nullptr;
  uint32_t oldestAge = 0;
  for (cache_slot &slot : Slots) {
    if (!slot.Source) return &slot;
    // Unsigned subtraction keeps ages right when Clock wraps: 3 minus 0xFFFFFFFE is 5.
    uint32_t age = Clock - slot.LastUse;
    if (!oldest || age >= oldestAge) {
      oldest = &slot;
      oldestAge = age;
    }
  }
  return oldest;
}

bool effect_cache::EvictOldest() {
  cache_slot *oldest = nullptr;
  uint32_t oldestAge = 0;
  for (cache_slot &slot : Slots) {
    if (!slot.Source) continue;
    uint32_t age = Clock - slot.LastUse;
    if (!oldest || age >= oldestAge) {
      oldest = &slot;
      oldestAge = age;
    }
  }
  if (!oldest) return false;
  FreeSlot(oldest);
  return true;
}

void effect_cache::FreeSlot(cache_slot *slot) {
  if (!slot->Source) return;
  Used -= static_cast<int32_t>(SlotCost(*slot));
  IndexRemove(static_cast<int>(slot - Slots.data()));
  slot->Result.reset();
  slot->Effects.Clear();
  // Cleared last, since IndexRemove looks the entry up by Source.
  slot->Source = nullptr;
}

void effect_cache::AddEffect(cache_slot *slot, const sprite_effect &effect) {
  slot->Effects.PushBack(effect);
}

void effect_cache::IndexAdd(int index) {
  const cache_slot &slot = Slots[static_cast<std::size_t>(index)];
  std::vector<int> &slots = Index[key{slot.Source, slot.SourceVersion}];
  // Keeping the numbers sorted gives FindBest its slot order, whatever order the slots were filled
  // in.
  slots.insert(std::lower_bound(slots.begin(), slots.end(), index), index);
}

void effect_cache::IndexRemove(int index) {
  const cache_slot &slot = Slots[static_cast<std::size_t>(index)];
  auto found = Index.find(key{slot.Source, slot.SourceVersion});
  if (found == Index.end()) return;
  std::vector<int> &slots = found->second;
  slots.erase(std::remove(slots.begin(), slots.end(), index), slots.end());
  // Without this, past sprite versions would leave empty lists behind in the index.
  if (slots.empty()) Index.erase(found);
}
