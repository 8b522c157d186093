#pragma once
// The compositor between everything that draws and the screen. During a
// frame every drawable queues its sprites; at the end of the frame the
// queued items are compared with the previous frame's, the screen tiles
// (16 x 16) that changed are marked dirty, and only those are composed anew,
// back to front, in a memory work surface and copied to the target; a block
// of dirty tiles that covers a quarter of the screen or more is composed on
// the target itself (the same pixels without the copy). A frame in which
// nothing changed draws nothing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/result.h"
#include "graphics/effects/sprite_effect.h"
#include "graphics/sprites/sprite.h"
#include "platform/display.h"

class video_device;
class effect_track_list;

// The effects of a queued item: clones of the caller's effects, and the
// rectangle's size after them.
struct draw_effects : effect_list {
  int32_t Width = 0, Height = 0;
  // The draw list whose pool holds this list, and its place there.
  const class draw_list *Owner = nullptr;
  std::size_t Slot = 0;
};

// One queued sprite: plain data, kept in one array per frame; the effects
// it points to belong to the draw list.
struct draw_item {
  // Number of effects of the item.
  std::size_t EffectCount() const { return Effects ? Effects->Size() : 0; }
  // The rectangle's size after the effects.
  int32_t Width() const { return Effects ? Effects->Width : ImageWidth; }
  int32_t Height() const { return Effects ? Effects->Height : ImageHeight; }

  // The picture at its place: the sprite, where it is drawn, and the
  // sprite's size and version stamp when it was queued. Equal identities at
  // equal places mean equal pictures. These fields stay together, in this
  // order, so that they compare as one block.
  sprite *Image; // not owned; lives until the frame is shown
  int32_t X, Y;  // the rectangle after the effects adjusted it
  int32_t ImageWidth, ImageHeight;
  uint32_t ImageVersion;

  int32_t ID; // 0: a world item that Scroll moves; dialog items and text use 1
  // Owned by the draw list; null without effects.
  draw_effects *Effects;
};

// The bytes from Image to ImageVersion, compared as one.
constexpr std::size_t IDENTITY_Bytes = sizeof(sprite *) + 5 * sizeof(int32_t);

// The items of one frame in drawing order (later items cover earlier ones),
// one after the other in one array that keeps the largest size a frame
// needed; the effect lists are kept for reuse as well, with the effects
// they held, which later items of the same effect classes take over.
class draw_list {
public:
  draw_list() = default;
  draw_list(const draw_list &) = delete;
  draw_list &operator=(const draw_list &) = delete;
  std::size_t Size() const { return static_cast<std::size_t>(Next - Items.get()); }
  draw_item &operator[](std::size_t i) { return Items[i]; }
  const draw_item &operator[](std::size_t i) const { return Items[i]; }
  // Room for one more item at the end (its fields unset); null without
  // memory.
  draw_item *Append() {
    if (Next == Limit && !Grow()) return nullptr;
    return Next++;
  }
  // Append when the room is known to be there.
  bool Full() const { return Next == Limit; }
  draw_item *AppendUnchecked() { return Next++; }
  // Empty effects for the item Append gave last; null without memory.
  draw_effects *TakeEffects();
  void Clear();
  // Takes back the item Append gave last (and the effect list it took).
  void Cancel();
  // Appends copies of the other list's items [start, start + count), whose
  // effect lists (lists of them) all belong to the other list's pool, and
  // takes those lists over: the other list gets an unused list of this one
  // at each one's place, so both items share one list until the other list
  // is cleared. False, and nothing changes, without memory.
  bool AppendTakingEffects(draw_list &other, std::size_t start, std::size_t count, std::size_t lists);
  // Whether the effect list is one of this list's pool.
  bool Holds(const draw_effects *list) const {
    return list->Owner == this && list->Slot < Lists.size() && Lists[list->Slot].get() == list;
  }

private:
  bool Grow();
  // Room for count more items, and count more unused effect lists.
  bool Reserve(std::size_t count);
  bool ReserveLists(std::size_t count);
  std::unique_ptr<draw_item[]> Items; // [Items, Next) in use, room up to Limit
  draw_item *Next = nullptr, *Limit = nullptr;
  std::vector<std::unique_ptr<draw_effects>> Lists; // the first ListsUsed are this frame's
  std::size_t ListsUsed = 0;
};

class renderer {
public:
  renderer(platform::display_surface *target, int tileWidth, int tileHeight, video_device *video);
  ~renderer();
  renderer(const renderer &) = delete;
  renderer &operator=(const renderer &) = delete;

  // RES_Ok, RES_Bounds for a position right of or below the screen,
  // RES_NoMemory when the item cannot be queued. dirtyNow forces
  // the sprite's own rectangle (before the effects) to be composed.
  int DrawSprite(sprite *image, int x, int y, int id, const effect_list *effects, bool dirtyNow) {
    // Items without effects are the most; they are queued here.
    if ((effects && !effects->Empty()) || dirtyNow || x >= Width || y >= Height)
      return QueueItem(image, x, y, id, effects, dirtyNow);
    draw_list &list = *Current;
    if (__builtin_expect(list.Full(), 0)) return QueueItem(image, x, y, id, effects, dirtyNow);
    *list.AppendUnchecked() =
        draw_item{image, x, y, image->Width, image->Height, image->Version, id, nullptr};
    return RES_Ok;
  }
  // The same with the current effect of each track, in list order (tracks
  // without an effect are passed over); tracks may be null.
  int DrawSpriteTracks(sprite *image, int x, int y, int id, const effect_track_list *tracks, bool dirtyNow);
  // The items queued so far in this frame, and the frame's number (raised
  // by every EndFrame).
  std::size_t QueuedCount() const { return Current->Size(); }
  uint64_t FrameNumber() const { return Frames; }
  // Queues again, at the end of this frame's items, the items
  // [start, start + count) that the previous frame (number frame) queued,
  // with their effects: for a drawable that knows it would queue the same
  // again. False, and nothing queued, when frame is not the previous
  // frame, the range is not in it, a sprite changed its size or pixels
  // since (its version), an item is a world item (Scroll may have moved
  // it), or its effects were queued again already.
  bool QueueAgain(uint64_t frame, std::size_t start, std::size_t count);
  // Forces a screen rectangle to be composed at the end of the frame.
  void SetDirty(int x, int y, int w, int h);
  int EndFrame();
  // Marks the tiles of the items that appeared, changed or went.
  void DiffLists();
  // Composes the dirty tiles and copies them to the target; RES_Ok, or
  // RES_DirectX when there is no target or a surface cannot be locked (the tiles stay dirty).
  int Render();
  // The world view moved by (dx, dy) pixels.
  int Scroll(int dx, int dy);

  bool TileDirty(int col, int row) const {
    return DirtyMap[static_cast<std::size_t>(row) * TileCols + col] != 0;
  }
  bool AnyDirty() const;

  int32_t Width = 0, Height = 0;
  std::unique_ptr<platform::display_surface> WorkSurface;
  // The surface of the last frame; the current one is asked of the video
  // device at every frame (the device may have made new surfaces).
  platform::display_surface *Target = nullptr;
  video_device *Video;
  int32_t TileWidth, TileHeight;
  int32_t TileCols = 0, TileRows = 0;
  std::vector<uint8_t> DirtyMap; // 255 dirty, 0 clean, row by row
  std::unique_ptr<draw_list> Current;
  std::unique_ptr<draw_list> Previous;

private:
  int QueueItem(sprite *image, int x, int y, int id, const effect_list *effects, bool dirtyNow);
  void ComposeBlock(uint8_t *work, int workPitch, uint8_t *target, int targetPitch, int x0, int y0, int x1,
                    int y1);
  void IndexTiles();
  bool ItemsOfBlock(int c0, int r0, int c1, int r1);
  // Tile column and row of a screen position (x, y >= 0).
  int ColumnOf(int x) const { return TileShiftX >= 0 ? x >> TileShiftX : x / TileWidth; }
  int RowOf(int y) const { return TileShiftY >= 0 ? y >> TileShiftY : y / TileHeight; }

  uint64_t Frames = 0;
  // log2 of the tile size, -1 when it is not a power of two.
  int TileShiftX = -1, TileShiftY = -1;
  // The index of the previous frame's items by identity, rebuilt by
  // every DiffLists: chains of equal hashes in list order.
  std::vector<int32_t> HashHeads;
  std::vector<int32_t> HashNext;
  std::vector<uint32_t> PreviousHash;
  std::vector<uint8_t> Matched;
  // The items of this frame by tile, built by a Render when a block first
  // needs it.
  bool TilesIndexed = false;
  struct tile_span {
    int32_t C0, R0, C1, R1; // [C0, C1) x [R0, R1); empty when C0 == C1
  };
  std::vector<tile_span> Spans;
  std::vector<int32_t> TileStart;
  std::vector<int32_t> TileItems;
  std::vector<int32_t> Candidates;
  std::vector<uint32_t> Seen;
  uint32_t SeenMark = 0;
};
