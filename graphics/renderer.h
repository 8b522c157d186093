#pragma once
// The compositor between everything that draws and the screen. During a
// frame every drawable queues its sprites; at the end of the frame the
// queued items are compared with the previous frame's, the screen tiles
// (16 x 16) that changed are marked dirty, and only those are composed anew,
// back to front, in a memory work surface and copied to the target. A frame
// in which nothing changed draws nothing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/sprite.h"
#include "graphics/sprite_effect.h"
#include "platform/display.h"

class video_device;
class effect_track_list;

// One queued sprite.
struct draw_item {
  draw_item() = default;
  draw_item(const draw_item &) = delete;
  draw_item &operator=(const draw_item &) = delete;
  ~draw_item() { delete Effects; }

  // Number of effects of the item.
  std::size_t EffectCount() const { return Effects ? Effects->Size() : 0; }

  // The picture at its place: the sprite, where it is drawn, and the
  // sprite's size and version stamp when it was queued. Equal identities at
  // equal places mean equal pictures. These fields stay together, in this
  // order, so that they compare as one block.
  sprite *Image = nullptr; // not owned; lives until the frame is shown
  int32_t X = 0, Y = 0;    // the rectangle after the effects adjusted it
  int32_t ImageWidth = 0, ImageHeight = 0;
  uint32_t ImageVersion = 0;

  int32_t ID = 0;                // 0: a world item that Scroll moves; dialog items and text use 1
  int32_t Width = 0, Height = 0; // the rectangle's size after the effects
  // Hash of the identity, the place and the number of effects (set and
  // used by DiffLists).
  uint32_t Hash = 0;
  // Clones of the caller's effects, owned; null or empty without effects
  // (the list is kept for the next frame that uses this item).
  effect_list *Effects = nullptr;
};

// The bytes from Image to ImageVersion, compared as one.
constexpr std::size_t IDENTITY_Bytes = sizeof(sprite *) + 5 * sizeof(int32_t);

// The items of one frame in drawing order (later items cover earlier ones).
// Items live in blocks of CHUNK, one after the other in memory, and are
// kept for reuse past Count.
class draw_list {
public:
  static constexpr std::size_t CHUNK = 256;
  draw_list() = default;
  draw_list(const draw_list &) = delete;
  draw_list &operator=(const draw_list &) = delete;
  ~draw_list();

  std::size_t Size() const { return Count; }
  draw_item &operator[](std::size_t i) { return Chunks[i / CHUNK][i % CHUNK]; }
  const draw_item &operator[](std::size_t i) const { return Chunks[i / CHUNK][i % CHUNK]; }
  // A fresh item at the end (its effect list empty); null without memory.
  draw_item *Append() {
    if (Count == Chunks.size() * CHUNK && !Grow()) return nullptr;
    return &(*this)[Count++];
  }
  void Clear();
  // Takes back the item Append gave last.
  void Cancel() { --Count; }

private:
  bool Grow();
  std::vector<draw_item *> Chunks;
  std::size_t Count = 0;

public:
  // Items of this frame that carry effects (their lists are emptied by Clear).
  std::size_t WithEffects = 0;
};

class renderer {
public:
  renderer(platform::display_surface *target, int tileWidth, int tileHeight, video_device *video);
  ~renderer();
  renderer(const renderer &) = delete;
  renderer &operator=(const renderer &) = delete;

  // 0, or 4 for a position right of or below the screen. dirtyNow forces
  // the sprite's own rectangle (before the effects) to be composed.
  int DrawSprite(sprite *image, int x, int y, int id, const effect_list *effects, bool dirtyNow) {
    // Items without effects are the most; they are queued here.
    if ((effects && !effects->Empty()) || dirtyNow || x >= Width || y >= Height)
      return QueueItem(image, x, y, id, effects, dirtyNow);
    draw_item *item = Current->Append();
    if (!item) return QueueItem(image, x, y, id, effects, dirtyNow);
    Fill(*item, image, x, y, id);
    FollowPrefix(*item);
    return 0;
  }
  // The same with the current effect of each track, in list order (tracks
  // without an effect are passed over); tracks may be null.
  int DrawSpriteTracks(sprite *image, int x, int y, int id, const effect_track_list *tracks, bool dirtyNow);
  // Forces a screen rectangle to be composed at the end of the frame.
  void SetDirty(int x, int y, int w, int h);
  int EndFrame();
  // Marks the tiles of the items that appeared, changed or went.
  void DiffLists();
  // Composes the dirty tiles and copies them to the target; 0, or 2 when
  // there is no target or a surface cannot be locked (the tiles stay dirty).
  int Render();
  // The world view moved by (dx, dy) pixels.
  int Scroll(int dx, int dy);

  bool TileDirty(int col, int row) const { return DirtyMap[static_cast<std::size_t>(row) * TileCols + col] != 0; }
  bool AnyDirty() const;

  int32_t Width = 0, Height = 0;
  platform::display_surface *WorkSurface = nullptr; // owned
  // The surface of the last frame; the current one is asked of the video
  // device at every frame (the device may have made new surfaces).
  platform::display_surface *Target = nullptr;
  video_device *Video;
  int32_t TileWidth, TileHeight;
  int32_t TileCols = 0, TileRows = 0;
  std::vector<uint8_t> DirtyMap; // 255 dirty, 0 clean, row by row
  draw_list *Current;
  draw_list *Previous;

private:
  int QueueItem(sprite *image, int x, int y, int id, const effect_list *effects, bool dirtyNow);
  static void Fill(draw_item &item, sprite *image, int x, int y, int id) {
    item.Image = image;
    item.X = x;
    item.Y = y;
    item.Width = item.ImageWidth = image->Width;
    item.Height = item.ImageHeight = image->Height;
    item.ImageVersion = image->Version;
    item.ID = id;
  }
  // The common start of both lists, followed while the items come in.
  void FollowPrefix(const draw_item &item) {
    const std::size_t index = Current->Size() - 1;
    if (index < SamePrefix) SamePrefix = index; // the list was emptied and filled again
    if (index == SamePrefix && index < Previous->Size() && item.EffectCount() == 0) {
      // Both lists are walked in step: fetch the items a few places ahead.
      if (index + 8 < Previous->Size()) __builtin_prefetch(&(*Previous)[index + 8]);
      if ((index + 8) / draw_list::CHUNK == index / draw_list::CHUNK) __builtin_prefetch(&(*Current)[index + 8], 1);
      const draw_item &p = (*Previous)[index];
      if (p.EffectCount() == 0 && std::memcmp(&p.Image, &item.Image, IDENTITY_Bytes) == 0) SamePrefix = index + 1;
    }
  }
  void ComposeBlock(uint8_t *work, int workPitch, uint8_t *target, int targetPitch, int x0, int y0, int x1, int y1);
  void IndexTiles();
  bool ItemsOfBlock(int c0, int r0, int c1, int r1);

  // Queued items that equal the previous frame's item at their index, from
  // the first on (found as they are queued).
  std::size_t SamePrefix = 0;
  // The index of the previous frame's items by identity, rebuilt by
  // every DiffLists: chains of equal hashes in list order.
  std::vector<int32_t> HashHeads;
  std::vector<int32_t> HashNext;
  std::vector<uint8_t> Matched;
  // The items of this frame by tile, rebuilt by every Render.
  std::vector<int32_t> TileStart;
  std::vector<int32_t> TileItems;
  std::vector<int32_t> Candidates;
  std::vector<uint32_t> Seen;
  uint32_t SeenMark = 0;
};
