#include "graphics/renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "engine/result.h"
#include "graphics/effects/effect_cache.h"
#include "graphics/sprites/sprite.h"
#include "graphics/video_device.h"

using namespace platform;

bool draw_list::Grow() {
  const std::size_t count = Size(),
                    capacity = Limit > Items.get() ? static_cast<std::size_t>(Limit - Items.get()) * 2 : 1024;
  std::unique_ptr<draw_item[]> items(new (std::nothrow) draw_item[capacity]);
  if (!items) return false;
  std::copy(Items.get(), Next, items.get());
  Items = std::move(items);
  Next = Items.get() + count;
  Limit = Items.get() + capacity;
  return true;
}

draw_effects *draw_list::TakeEffects() {
  if (ListsUsed == Lists.size()) {
    std::unique_ptr<draw_effects> list(new (std::nothrow) draw_effects);
    if (!list) return nullptr;
    list->Owner = this;
    list->Slot = Lists.size();
    Lists.push_back(std::move(list));
  }
  return Next[-1].Effects = Lists[ListsUsed++].get();
}

bool draw_list::Reserve(std::size_t count) {
  while (static_cast<std::size_t>(Limit - Next) < count)
    if (!Grow()) return false;
  return true;
}

bool draw_list::ReserveLists(std::size_t count) {
  while (Lists.size() - ListsUsed < count) {
    std::unique_ptr<draw_effects> list(new (std::nothrow) draw_effects);
    if (!list) return false;
    list->Owner = this;
    list->Slot = Lists.size();
    Lists.push_back(std::move(list));
  }
  return true;
}

bool draw_list::AppendTakingEffects(draw_list &other, std::size_t start, std::size_t count,
                                    std::size_t lists) {
  if (!Reserve(count) || (lists && !ReserveLists(lists))) return false;
  const draw_item *from = other.Items.get() + start;
  std::copy(from, from + count, Next);
  for (draw_item *item = Next, *end = lists ? Next + count : Next; item != end; ++item) {
    draw_effects *list = item->Effects;
    if (!list) continue;
    // This list's next unused list goes to the other at the taken one's place.
    draw_effects *spare = Lists[ListsUsed].get();
    spare->Owner = &other;
    spare->Slot = list->Slot;
    list->Owner = this;
    list->Slot = ListsUsed;
    std::swap(other.Lists[spare->Slot], Lists[ListsUsed++]);
  }
  Next += count;
  return true;
}

void draw_list::Clear() {
  // The lists keep their effects: the next frame's items take them over.
  ListsUsed = 0;
  Next = Items.get();
}

void draw_list::Cancel() {
  if (Next[-1].Effects) --ListsUsed;
  --Next;
}

renderer::renderer(display_surface *target, int tileWidth, int tileHeight, video_device *video)
    : Target(target), Video(video), TileWidth(tileWidth), TileHeight(tileHeight), Current(new draw_list),
      Previous(new draw_list) {
  surface_desc desc;
  if (target && video && video->GetSurfaceDesc(target, &desc) == DISPLAY_Ok) {
    Width = desc.Width;
    Height = desc.Height;
  } else if (video) {
    // No surface yet: the screen size the device was asked for.
    Width = video->Width;
    Height = video->Height;
  }
  if (Width < 0) Width = 0;
  if (Height < 0) Height = 0;
  if (video && video->Display && Width > 0 && Height > 0)
    video->Display->CreateOffscreen(Width, Height, WorkSurface);
  for (int shift = 0; shift < 16; ++shift) {
    if (TileWidth == 1 << shift) TileShiftX = shift;
    if (TileHeight == 1 << shift) TileShiftY = shift;
  }
  TileCols = (Width + TileWidth - 1) / TileWidth;
  TileRows = (Height + TileHeight - 1) / TileHeight;
  // The whole screen is composed by the first frame.
  DirtyMap.assign(static_cast<std::size_t>(TileCols) * TileRows, 255);
}

renderer::~renderer() = default;

namespace {

uint32_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

// Hash of everything two items must share to be the same picture at the
// same place, apart from the effect parameters (compared on a hit).
uint32_t IdentityHash(const draw_item &item) {
  uint64_t h = reinterpret_cast<uintptr_t>(item.Image);
  h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(item.ImageWidth);
  h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(item.ImageHeight);
  h = h * 0x9E3779B97F4A7C15ull + item.ImageVersion;
  h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(item.X);
  h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(item.Y);
  h = h * 0x9E3779B97F4A7C15ull + item.EffectCount();
  return Mix(h);
}

static_assert(offsetof(draw_item, ImageVersion) + sizeof(uint32_t) - offsetof(draw_item, Image) ==
                  IDENTITY_Bytes,
              "the identity fields have no gaps");
// Items are compared a run at a time as bytes: every byte is a field.
static_assert(sizeof(draw_item) == sizeof(sprite *) * 2 + 6 * sizeof(int32_t), "draw_item has no padding");
static_assert(std::has_unique_object_representations_v<draw_item>, "draw_item has no padding");

__attribute__((always_inline)) inline bool SameItem(const draw_item &p, const draw_item &c) {
  if (std::memcmp(&p.Image, &c.Image, IDENTITY_Bytes) != 0) return false;
  if (p.Effects == c.Effects) return true; // none, or one list queued again
  if (p.EffectCount() != c.EffectCount()) return false;
  return p.EffectCount() == 0 || EffectListsEqual(*p.Effects, *c.Effects);
}

// No dirty tile among n, looked at eight at a time.
bool AllClean(const uint8_t *tiles, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, tiles + i, 8);
    if (word) return false;
  }
  for (; i < n; ++i)
    if (tiles[i]) return false;
  return true;
}

} // namespace

int renderer::QueueItem(sprite *image, int x, int y, int id, const effect_list *effects, bool dirtyNow) {
  if (x >= Width || y >= Height) return RES_Bounds;
  draw_item *item = Current->Append();
  if (!item) return RES_NoMemory;
  *item = draw_item{image, x, y, image->Width, image->Height, image->Version, id, nullptr};
  if (effects && !effects->Empty()) {
    draw_effects *list = Current->TakeEffects();
    if (!list) {
      Current->Cancel();
      return RES_NoMemory;
    }
    list->Width = image->Width;
    list->Height = image->Height;
    // The list holds the effects of the item it was last given to; an effect
    // of the same class takes the new values, others make way for clones.
    auto slot = list->Begin();
    auto sameClass = [](const sprite_effect &held, const sprite_effect &given) {
      return typeid(held) == typeid(given);
    };
    for (const sprite_effect &effect : *effects) {
      if (slot != list->End() && sameClass(*slot, effect)) {
        slot->CopyFrom(effect);
      } else if ((slot = list->Insert(slot, effect)) == list->End()) {
        Current->Cancel();
        return RES_NoMemory;
      }
      ++slot;
      effect.AdjustRect(&item->X, &item->Y, &list->Width, &list->Height);
    }
    list->Erase(slot, list->End());
  }
  if (dirtyNow) SetDirty(x, y, image->Width, image->Height);
  return RES_Ok;
}

void renderer::SetDirty(int x, int y, int w, int h) {
  if (x < 0) {
    w += x;
    x = 0;
    if (w < 0) return;
  }
  if (x >= Width) return;
  if (y < 0) {
    h += y;
    y = 0;
    if (h < 0) return;
  }
  if (y >= Height) return;
  w = std::min(w, Width - x);
  h = std::min(h, Height - y);
  int c0 = ColumnOf(x), c1 = ColumnOf(x + w + TileWidth - 1);
  int r0 = RowOf(y), r1 = RowOf(y + h + TileHeight - 1);
  for (int r = r0; r < r1; ++r)
    std::memset(&DirtyMap[static_cast<std::size_t>(r) * TileCols + c0], 255,
                static_cast<std::size_t>(c1 - c0));
}

bool renderer::AnyDirty() const {
  return !AllClean(DirtyMap.data(), DirtyMap.size());
}

int renderer::EndFrame() {
  DiffLists();
  Render();
  Previous->Clear();
  std::swap(Current, Previous);
  ++Frames;
  return RES_Ok;
}

bool renderer::QueueAgain(uint64_t frame, std::size_t start, std::size_t count) {
  if (frame + 1 != Frames || start > Previous->Size() || count > Previous->Size() - start) return false;
  std::size_t lists = 0;
  for (std::size_t i = start; i < start + count; ++i) {
    const draw_item &item = (*Previous)[i];
    if (item.ID == 0 || item.Image->Width != item.ImageWidth || item.Image->Height != item.ImageHeight ||
        item.Image->Version != item.ImageVersion)
      return false;
    if (item.Effects) {
      if (!Previous->Holds(item.Effects)) return false;
      ++lists;
    }
  }
  return Current->AppendTakingEffects(*Previous, start, count, lists);
}

// Every item of this frame takes the first still unmatched item of the
// previous frame that shows the same picture at the same place; items left
// over on either side are dirty, and so are items whose drawing order
// changed against an earlier one.
//
// While both lists agree item by item from the start, each item's first
// unmatched equal is the previous item at its own index. From the first
// difference on, the previous items are indexed by hash, each chain in list
// order, so the first match is the one a walk over the whole previous list
// would find.
void renderer::DiffLists() {
  const std::size_t previousCount = Previous->Size();
  const std::size_t currentCount = Current->Size();
  const std::size_t common = std::min(previousCount, currentCount);
  // Runs of items equal byte for byte (same identity, id, rectangle and
  // no effects; effect lists are never shared) are passed over whole; a run
  // that differs is compared item by item.
  constexpr std::size_t run = 16;
  std::size_t same = 0;
  while (same < common) {
    if (same % run == 0 && same + run <= common &&
        std::memcmp(&(*Previous)[same], &(*Current)[same], run * sizeof(draw_item)) == 0) {
      same += run;
      continue;
    }
    if (!SameItem((*Previous)[same], (*Current)[same])) break;
    ++same;
  }
  if (same == previousCount && same == currentCount) return;

  std::size_t buckets = 16;
  while (buckets < (previousCount - same) * 2)
    buckets <<= 1;
  const uint32_t mask = static_cast<uint32_t>(buckets - 1);
  HashHeads.assign(buckets, -1);
  HashNext.resize(previousCount);
  PreviousHash.resize(previousCount);
  Matched.assign(previousCount, 0);
  // Built back to front, so that each chain runs in list order.
  for (std::size_t i = previousCount; i-- > same;) {
    const uint32_t hash = IdentityHash((*Previous)[i]);
    PreviousHash[i] = hash;
    HashNext[i] = HashHeads[hash & mask];
    HashHeads[hash & mask] = static_cast<int32_t>(i);
  }

  int32_t latest = static_cast<int32_t>(same) - 1;
  for (std::size_t ci = same; ci < currentCount; ++ci) {
    const draw_item &c = (*Current)[ci];
    const uint32_t hash = IdentityHash(c);
    int32_t match = -1;
    for (int32_t pi = HashHeads[hash & mask]; pi >= 0; pi = HashNext[pi]) {
      if (Matched[pi] || PreviousHash[pi] != hash || !SameItem((*Previous)[pi], c)) continue;
      Matched[pi] = 1;
      match = pi;
      break;
    }
    // An unchanged item now drawn after one that it came before may now be
    // covered differently: its rectangle is composed again.
    if (match < 0 || match < latest)
      SetDirty(c.X, c.Y, c.Width(), c.Height());
    else
      latest = match;
  }
  for (std::size_t pi = same; pi < previousCount; ++pi) {
    if (Matched[pi]) continue;
    const draw_item &p = (*Previous)[pi];
    SetDirty(p.X, p.Y, p.Width(), p.Height());
  }
}

// The tiles each item of this frame overlaps, as lists of item indices in
// drawing order, one list per tile, all in one array.
void renderer::IndexTiles() {
  TilesIndexed = true;
  const std::size_t tiles = static_cast<std::size_t>(TileCols) * TileRows;
  const std::size_t count = Current->Size();
  TileStart.assign(tiles + 1, 0);
  Spans.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const draw_item &item = (*Current)[i];
    tile_span &s = Spans[i];
    const int32_t w = item.Width(), h = item.Height();
    if (w <= 0 || h <= 0 || item.X + w <= 0 || item.Y + h <= 0 || item.X >= Width || item.Y >= Height) {
      s = tile_span{0, 0, 0, 0};
      continue;
    }
    s.C0 = ColumnOf(std::max(item.X, 0));
    s.R0 = RowOf(std::max(item.Y, 0));
    s.C1 = ColumnOf(std::min(item.X + w, Width) - 1) + 1;
    s.R1 = RowOf(std::min(item.Y + h, Height) - 1) + 1;
    for (int r = s.R0; r < s.R1; ++r)
      for (int c = s.C0; c < s.C1; ++c)
        ++TileStart[static_cast<std::size_t>(r) * TileCols + c + 1];
  }
  for (std::size_t t = 0; t < tiles; ++t)
    TileStart[t + 1] += TileStart[t];
  TileItems.resize(TileStart[tiles]);
  std::vector<int32_t> &fill = Candidates;
  fill.assign(TileStart.begin(), TileStart.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const tile_span &s = Spans[i];
    for (int r = s.R0; r < s.R1; ++r)
      for (int c = s.C0; c < s.C1; ++c)
        TileItems[static_cast<std::size_t>(fill[static_cast<std::size_t>(r) * TileCols + c]++)] =
            static_cast<int32_t>(i);
  }
  Seen.assign(count, 0);
  SeenMark = 0;
}

// The items that may overlap the tiles [c0, c1) x [r0, r1), in drawing
// order, into Candidates; false when walking all items is cheaper.
bool renderer::ItemsOfBlock(int c0, int r0, int c1, int r1) {
  const std::size_t tiles = static_cast<std::size_t>(c1 - c0) * static_cast<std::size_t>(r1 - r0);
  if (tiles * 4 > static_cast<std::size_t>(TileCols) * TileRows) return false;
  if (!TilesIndexed) IndexTiles();
  if (++SeenMark == 0) {
    std::fill(Seen.begin(), Seen.end(), 0);
    SeenMark = 1;
  }
  Candidates.clear();
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      std::size_t t = static_cast<std::size_t>(r) * TileCols + c;
      for (int32_t k = TileStart[t]; k < TileStart[t + 1]; ++k) {
        int32_t i = TileItems[static_cast<std::size_t>(k)];
        if (Seen[static_cast<std::size_t>(i)] == SeenMark) continue;
        Seen[static_cast<std::size_t>(i)] = SeenMark;
        Candidates.push_back(i);
      }
    }
  if (tiles > 1) std::sort(Candidates.begin(), Candidates.end());
  return true;
}

// Composes [x0, x1) x [y0, y1): cleared, then every item over it back to
// front. A block of a quarter of the screen or more is composed on the
// target itself, a smaller one in the work surface and copied.
void renderer::ComposeBlock(uint8_t *work, int workPitch, uint8_t *target, int targetPitch, int x0, int y0,
                            int x1, int y1) {
  const int w = x1 - x0, h = y1 - y0;
  const bool direct = static_cast<int64_t>(w) * h * 4 >= static_cast<int64_t>(Width) * Height;
  uint8_t *out = target + static_cast<std::size_t>(y0) * targetPitch + static_cast<std::size_t>(x0) * 2;
  const int pitch = direct ? targetPitch : workPitch;
  uint8_t *block =
      direct ? out : work + static_cast<std::size_t>(y0) * workPitch + static_cast<std::size_t>(x0) * 2;
  for (int y = 0; y < h; ++y)
    std::memset(block + static_cast<std::size_t>(y) * pitch, 0, static_cast<std::size_t>(w) * 2);

  effect_cache *cache = Video ? Video->Cache.get() : nullptr;
  const bool all =
      !ItemsOfBlock(ColumnOf(x0), RowOf(y0), ColumnOf(x1 + TileWidth - 1), RowOf(y1 + TileHeight - 1));
  const std::size_t count = all ? Current->Size() : Candidates.size();
  for (std::size_t k = 0; k < count; ++k) {
    const draw_item &item = (*Current)[all ? k : static_cast<std::size_t>(Candidates[k])];
    if (item.X >= x1 || item.Y >= y1 || item.X + item.Width() <= x0 || item.Y + item.Height() <= y0) continue;
    sprite *picture = item.Image;
    if (item.Effects && !item.Effects->Empty()) {
      if (!cache || cache->Get(item.Image, item.Effects, &picture) != RES_Ok) continue;
    }
    picture->Blit(item.X - x0, item.Y - y0, block, pitch, w, h, 0, 255);
  }

  if (direct) return;
  for (int y = 0; y < h; ++y)
    std::memcpy(out + static_cast<std::size_t>(y) * targetPitch,
                block + static_cast<std::size_t>(y) * workPitch, static_cast<std::size_t>(w) * 2);
}

int renderer::Render() {
  if (!Video || Width <= 0 || Height <= 0) return RES_DirectX;
  surface_desc target, work;
  for (int attempt = 0;; ++attempt) {
    Target = Video->RenderTarget();
    if (!Target) return RES_DirectX;
    if (!WorkSurface && Video->Display) Video->Display->CreateOffscreen(Width, Height, WorkSurface);
    if (!WorkSurface) return RES_DirectX;
    unsigned generation = Video->Generation();
    if (Video->LockSurface(Target, &target) == DISPLAY_Ok) break;
    // The device made new surfaces while recovering: compose on the new
    // target (the recovery made every tile dirty).
    if (Video->Generation() == generation || attempt > 0) return RES_DirectX;
  }
  if (Video->LockSurface(WorkSurface.get(), &work) != DISPLAY_Ok) {
    Video->UnlockSurface(Target);
    return RES_DirectX;
  }
  TilesIndexed = false;
  // Never outside either surface, whatever size they have now.
  const int width = std::min({Width, target.Width, work.Width});
  const int height = std::min({Height, target.Height, work.Height});
  auto *targetPixels = static_cast<uint8_t *>(target.Pixels);
  auto *workPixels = static_cast<uint8_t *>(work.Pixels);

  for (int row = 0; row < TileRows; ++row) {
    uint8_t *line = &DirtyMap[static_cast<std::size_t>(row) * TileCols];
    if (AllClean(line, static_cast<std::size_t>(TileCols))) continue;
    int col = 0;
    while (col < TileCols) {
      if (!line[col]) {
        ++col;
        continue;
      }
      int len = 0;
      while (col + len < TileCols && line[col + len]) {
        line[col + len] = 0;
        ++len;
      }
      // The block grows downward while the row added last was dirty over
      // the whole run; the row added is composed over the whole run, its
      // tiles are cleared up to its first clean one (the rest are found
      // later).
      int rows = 1;
      bool whole = true;
      while (whole && row + rows < TileRows) {
        uint8_t *next = &DirtyMap[static_cast<std::size_t>(row + rows) * TileCols + col];
        int i = 0;
        while (i < len && next[i]) {
          next[i] = 0;
          ++i;
        }
        whole = i == len;
        ++rows;
      }
      int x0 = col * TileWidth, x1 = std::min((col + len) * TileWidth, width);
      int y0 = row * TileHeight, y1 = std::min((row + rows) * TileHeight, height);
      if (x0 < x1 && y0 < y1)
        ComposeBlock(workPixels, work.Pitch, targetPixels, target.Pitch, x0, y0, x1, y1);
      col += len;
    }
  }

  Video->UnlockSurface(WorkSurface.get());
  Video->UnlockSurface(Target);
  return RES_Ok;
}

int renderer::Scroll(int dx, int dy) {
  for (std::size_t i = 0; i < Previous->Size(); ++i) {
    draw_item &item = (*Previous)[i];
    if (item.ID != 0) continue;
    item.X += dx;
    item.Y += dy;
  }
  SetDirty(0, 0, Width, Height - 160);
  return RES_Ok;
}
