// The minimap of the in-game panel.
#include <cstring>

#include "dialogs/dialog_system.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_access.h"
#include "frontend/hud/hud_states.h"
#include "frontend/hud/minimap_geometry.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/shell/game_shell.h"
#include "graphics/display_format.h"
#include "graphics/renderer.h"
#include "graphics/video_device.h"
#include "world/world.h"

namespace {

di_static *AsStatic(dialog_item *item) {
  return item->IsKindOf(DLG_Static) ? static_cast<di_static *>(item) : nullptr;
}

minimap_scale ScaleOf(const world &w) {
  return MinimapScale(w.Bounds, w.MiniMap.Width, w.MiniMap.Height);
}

// A keyed raw copy of the world's stored image; false when it has none or
// it cannot be had in that form.
bool CopyStoredImage(const world &w, sprite &picture) {
  if (!w.MiniMap.HasDrawablePixels() || w.MiniMap.PixelCount() == 0) return false;
  picture.Copy(w.MiniMap);
  if (picture.Format() != SPR_FormatKeyed && picture.Format() != SPR_FormatPlain &&
      picture.Convert(SPR_FormatKeyed) != 0)
    return false;
  picture.Flags = SPR_ColorKey;
  picture.SetKey(0);
  picture.RaiseVersion();
  return picture.HasDrawablePixels() && picture.DataCapacity >= picture.RawSize();
}

// The view rectangle: the display's size in picture pixels, a white frame
// on transparent pixels. None when the size has no width or height.
void MakeRect(minimap_state &s, const world &w, int displayWidth, int displayHeight) {
  s.RectMade = true;
  const minimap_extent e = ViewRectSize(ScaleOf(w), displayWidth, displayHeight);
  if (e.W < 1 || e.H < 1) return;
  s.Rect.Init("", e.W, e.H, 0, 0, SPR_ColorKey, 0, true);
  if (!s.Rect.Data) return;
  const uint16_t white = DisplayFormat().Color(255, 255, 255);
  auto set = [&](int x, int y) {
    std::memcpy(s.Rect.Data.get() + 2 * (std::size_t(y) * e.W + x), &white, 2);
  };
  for (int x = 0; x < e.W; ++x) {
    set(x, 0);
    set(x, e.H - 1);
  }
  for (int y = 0; y < e.H; ++y) {
    set(0, y);
    set(e.W - 1, y);
  }
}

void Attach(di_static &item) {
  auto s = std::make_unique<minimap_state>();
  s->OwnMain = item.MainSprite;
  if (world *w = HudWorld(item); w && ScaleOf(*w).Valid() && CopyStoredImage(*w, s->Picture)) {
    s->HasPicture = true;
    DrawMiniMap(s->Picture, *w);
    item.MainSprite = &s->Picture;
    if (game_shell *shell = HudShell(item))
      MakeRect(*s, *w, shell->Services().Video.Width, shell->Services().Video.Height);
  }
  item.State = std::move(s);
}

void Detach(di_static &item, minimap_state *s) {
  if (s && item.MainSprite == &s->Picture) item.MainSprite = s->OwnMain;
  item.State.reset();
}

void DrawViewRect(di_static &item, minimap_state &s, renderer &out) {
  di_game_view *view = HudView(item);
  world *w = HudWorld(item);
  if (!view || !w || !s.HasPicture) return;
  // Without a shell the display's size is the renderer's.
  if (!s.RectMade) MakeRect(s, *w, out.Width, out.Height);
  if (!s.Rect.Data) return;
  const minimap_scale scale = ScaleOf(*w);
  if (!scale.Valid()) return;
  const minimap_pixel at = ViewRectPlace(scale, {s.Rect.Width, s.Rect.Height}, view->CameraX, view->CameraY);
  out.DrawSprite(&s.Rect, item.X + at.Column, item.Y + at.Row, 1, nullptr, false);
}

// The world point of a click on picture pixel (a, b); false without a
// world or a scale.
bool ClickPoint(dialog_item &item, intptr_t a, intptr_t b, point2d &p) {
  world *w = HudWorld(item);
  if (!w) return false;
  const minimap_scale scale = ScaleOf(*w);
  if (!scale.Valid()) return false;
  p = MinimapToWorld(scale, int(a), int(b));
  return true;
}

} // namespace

int GI_SmallMap(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  di_static *map = AsStatic(item);
  if (!map) return dialog_item::DefaultWorkFunction(item, msg, a, b);
  minimap_state *s = StateOf<minimap_state>(*item);
  switch (msg) {
  case MSG_Attach:
    if (!s) Attach(*map);
    break;
  case MSG_Detach:
    Detach(*map, s);
    break;
  case MSG_Update:
    if (s && s->HasPicture && item->Owner && (item->Owner->UpdateCount & 31) == 0)
      if (world *w = HudWorld(*item)) DrawMiniMap(s->Picture, *w);
    return 0;
  case MSG_Draw:
    di_static::DefaultWorkFunction(item, msg, a, b);
    if (s && a) DrawViewRect(*map, *s, *reinterpret_cast<renderer *>(a));
    return 1;
  case MSG_LButtonDown: {
    point2d p;
    di_game_view *view = HudView(*item);
    if (view && ClickPoint(*item, a, b, p)) {
      view->CameraX = p.x;
      view->CameraY = p.y;
    }
    break;
  }
  case MSG_RButtonDown: {
    point2d p;
    game_controller *c = HudController(*item);
    if (c && ClickPoint(*item, a, b, p)) c->MoveTo(p);
    break;
  }
  }
  return di_static::DefaultWorkFunction(item, msg, a, b);
}
