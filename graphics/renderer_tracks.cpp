// The renderer's and the effect cache's entries for effect track lists.
#include "graphics/effects/effect_cache.h"
#include "graphics/effects/effect_track.h"
#include "graphics/renderer.h"

int renderer::DrawSpriteTracks(sprite *image, int x, int y, int id, const effect_track_list *tracks,
                               bool dirtyNow) {
  // No tracks: no effects, without building a list.
  if (!tracks || tracks->Empty()) return DrawSprite(image, x, y, id, nullptr, dirtyNow);
  effect_list effects;
  tracks->CollectEffects(effects);
  return DrawSprite(image, x, y, id, &effects, dirtyNow);
}

int effect_cache::GetForTracks(sprite *source, const effect_track_list *tracks, sprite **out) {
  if (!tracks) return Get(source, nullptr, out);
  effect_list effects;
  tracks->CollectEffects(effects);
  return Get(source, &effects, out);
}
