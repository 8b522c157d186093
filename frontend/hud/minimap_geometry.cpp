#include "frontend/hud/minimap_geometry.h"

#include <bit>
#include <cstring>

#include "graphics/display_format.h"
#include "graphics/sprites/sprite.h"
#include "world/combat/combat_rules.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/world.h"

namespace {

// The projection constant of the isometric view, in the single precision
// the world draws with, so that the minimap and the view agree.
float ProjectionK() {
  return std::bit_cast<float>(0x3B5DF3B6u); // 0.0033867187
}

int32_t Across(fixed x, fixed y) {
  return static_cast<int32_t>(static_cast<float>((x - y).Raw) * ProjectionK());
}

// The pixels of a raw 16-bit picture, or null when it holds none of its
// whole size.
uint16_t *RawPixels(sprite &s) {
  const uint8_t format = s.Format();
  if ((format != SPR_FormatPlain && format != SPR_FormatKeyed) || !s.HasDrawablePixels() ||
      s.PixelCount() == 0)
    return nullptr;
  return reinterpret_cast<uint16_t *>(s.Data.get());
}

bool TakesDot(const world_object *obj, int32_t side) {
  if (!obj || (obj->Flags & (OF_Removed | OF_Hidden)) || !obj->Type) return false;
  const uint32_t c = Class(obj->Type->Flags);
  if (c != CLASS_Infantry && c != CLASS_Building && c != CLASS_Vehicle) return false;
  return obj->Side == side && !IsDead(obj);
}

} // namespace

minimap_scale MinimapScale(const box3d &bounds, int32_t w, int32_t h) {
  minimap_scale s;
  const int64_t dx = int64_t(bounds.x1.Raw) - bounds.x0.Raw, dy = int64_t(bounds.y1.Raw) - bounds.y0.Raw;
  s.A = static_cast<int32_t>((((dx * 221) >> 8) + ((dy * 221) >> 8)) / 256);
  s.B = static_cast<int32_t>((((dx * 128) >> 8) + ((dy * 128) >> 8)) / 256);
  s.W = w > 0 ? w : 0;
  s.H = h > 0 ? h : 0;
  if (s.A > 0 && s.W > 0) s.SX = static_cast<int32_t>(uint32_t(s.A) / uint32_t(s.W));
  if (s.B > 0 && s.H > 0) s.SY = static_cast<int32_t>(uint32_t(s.B) / uint32_t(s.H));
  return s;
}

point2d MinimapToWorld(const minimap_scale &s, int a, int b) {
  const int64_t u = int64_t(s.SX) * a - (s.A >> 1), v = int64_t(s.SY) * b - (s.B >> 1);
  return point2d(fixed::FromRaw(static_cast<int32_t>(256 * v + 147 * u)),
                 fixed::FromRaw(static_cast<int32_t>(256 * v - 147 * u)));
}

minimap_pixel WorldToMinimap(const minimap_scale &s, fixed x, fixed y, fixed z) {
  const int32_t down = (((x + y) >> 1) - z).Raw / 256;
  return {Across(x, y) / s.SX + (s.W >> 1), down / s.SY + (s.H >> 1)};
}

minimap_extent ViewRectSize(const minimap_scale &s, int displayWidth, int displayHeight) {
  if (!s.Valid() || displayWidth <= 0 || displayHeight <= 0) return {};
  return {static_cast<int>(uint64_t(displayWidth) * uint64_t(s.W) / uint64_t(s.A)),
          static_cast<int>(uint64_t(displayHeight) * uint64_t(s.H) / uint64_t(s.B))};
}

minimap_pixel ViewRectPlace(const minimap_scale &s, const minimap_extent &rect, fixed cameraX,
                            fixed cameraY) {
  const int32_t down = ((cameraX + cameraY) >> 1).Raw / 256;
  return {Across(cameraX, cameraY) / s.SX - (rect.W >> 1) + (s.W >> 1),
          down / s.SY - (rect.H >> 1) + (s.H >> 1)};
}

bool DrawMiniMap(sprite &picture, world &w) {
  if (!w.Sides.FindSide(w.OwnSide)) return false;
  const uint16_t *stored = RawPixels(w.MiniMap);
  uint16_t *out = RawPixels(picture);
  if (!stored || !out || picture.Width != w.MiniMap.Width || picture.Height != w.MiniMap.Height) return false;
  const minimap_scale s = MinimapScale(w.Bounds, picture.Width, picture.Height);
  if (!s.Valid()) return false;

  const box3d &b = w.Bounds;
  for (int i = 0; i < s.H; ++i) {
    const int64_t g = 256 * (int64_t(i) * s.SY - (s.B >> 1));
    for (int j = 0; j < s.W; ++j) {
      const std::size_t at = std::size_t(i) * std::size_t(s.W) + std::size_t(j);
      if (!stored[at]) continue;
      const int64_t h = 147 * (int64_t(j) * s.SX - (s.A >> 1));
      const int64_t x = g + h, y = g - h;
      if (x >= b.x0.Raw && x <= b.x1.Raw && y >= b.y0.Raw && y <= b.y1.Raw) out[at] = stored[at];
    }
  }

  const uint16_t yellow = DisplayFormat().Color(255, 255, 0);
  for (std::size_t slot = 0; slot < w.Objects.ActiveSlots(); ++slot) {
    const world_object *obj = w.Objects.ActiveSlot(slot);
    if (!TakesDot(obj, w.OwnSide)) continue;
    const minimap_pixel p = WorldToMinimap(s, obj->X, obj->Y, obj->Z);
    const int dots[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto &d : dots) {
      const int c = p.Column + d[0], r = p.Row + d[1];
      if (c < 0 || r < 0 || c >= s.W || r >= s.H) continue;
      uint16_t &px = out[std::size_t(r) * std::size_t(s.W) + std::size_t(c)];
      if (px) px = yellow;
    }
  }
  picture.RaiseVersion();
  return true;
}
