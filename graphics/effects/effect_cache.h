#pragma once
// Processed pictures of sprites under effect chains, kept across frames.
// An entry is keyed by the source sprite, its version stamp and the exact
// chain; a request whose chain extends a cached chain starts from the cached
// picture and applies only the rest. The cache holds a fixed number of slots
// and a byte budget; it evicts the entries filled longest ago (a hit does
// not renew an entry).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "graphics/effects/sprite_effect.h"
#include "graphics/sprites/sprite.h"

class effect_track_list;

struct cache_slot {
  sprite *Source = nullptr; // compared by address; null = free slot
  uint32_t SourceVersion = 0;
  effect_list Effects;  // clones of the effects applied, in order
  uint32_t LastUse = 0; // Clock when the slot was filled
  std::unique_ptr<sprite> Result;
};

class effect_cache {
public:
  // Effects are applied with the running level's textures (null: none).
  effect_cache(int slotCount, unsigned budget, texture_source *textures = nullptr);
  ~effect_cache();
  effect_cache(const effect_cache &) = delete;
  effect_cache &operator=(const effect_cache &) = delete;

  void Clear();
  // *out: the source itself or a picture owned by the cache, valid until
  // its slot is freed (draw it at once). RES_Ok, or RES_Fail when an effect
  // failed or the picture cannot be stored.
  int Get(sprite *source, const effect_list *effects, sprite **out);
  // Get with the current effect of each track in list order.
  int GetForTracks(sprite *source, const effect_track_list *tracks, sprite **out);
  // The slot whose whole chain is the longest prefix of effects (the first
  // slot in slot order wins a tie); *prefix its length.
  cache_slot *FindBest(sprite *source, const effect_list *effects, int *prefix);
  // Takes the result whether it is stored (its slot) or not (null).
  cache_slot *Insert(sprite *source, const effect_list *effects, std::unique_ptr<sprite> result);
  cache_slot *FindSlot();
  bool EvictOldest();
  void FreeSlot(cache_slot *slot);
  void AddEffect(cache_slot *slot, const sprite_effect &effect);

  // Bytes a slot is counted for.
  static unsigned SlotCost(const cache_slot &slot);

  int32_t SlotCount;
  uint32_t Budget;
  int32_t Used = 0;
  uint32_t Clock = 0;
  std::vector<cache_slot> Slots;

private:
  // The slots in use by source and version, each set in slot order.
  struct key {
    const sprite *Source;
    uint32_t Version;
    bool operator==(const key &o) const { return Source == o.Source && Version == o.Version; }
  };
  struct key_hash {
    std::size_t operator()(const key &k) const;
  };
  std::unordered_map<key, std::vector<int>, key_hash> Index;
  void IndexAdd(int slot);
  void IndexRemove(int slot);
  texture_source *Textures;
};
