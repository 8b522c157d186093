#include "frontend/ingame/di_game_view.h"

#include <algorithm>

#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/world.h"

namespace {

// The screen position of an object's frame corner before its hot spot, in
// the view of the world's last draw: the isometric projection in fixed
// units, each sum divided toward zero.
struct frame_origin {
  int X, Y;
};

frame_origin FrameOrigin(const world &w, const world_object &obj) {
  const int64_t dx = int64_t(obj.X.Raw) - w.CameraX.Raw;
  const int64_t dy = int64_t(obj.Y.Raw) - w.CameraY.Raw;
  const int64_t halfW = int64_t(w.ViewWidth & ~1) * 128;
  const int64_t halfH = int64_t(w.ViewHeight & ~1) * 128;
  const int64_t sx = halfW + ((dx * 221) >> 8) - ((dy * 221) >> 8);
  const int64_t sy = halfH + ((dx * 128) >> 8) + ((dy * 128) >> 8) - obj.Z.Raw + w.CameraZ.Raw;
  return {int(sx / 256), int(sy / 256)};
}

// Active and shown: what both pickers consider at all.
bool Pickable(const world_object &obj) {
  return obj.Type && (obj.Type->Flags & TF_Active) && !(obj.Flags & OF_Hidden) && !(obj.Flags & OF_Removed);
}

} // namespace

di_game_view::di_game_view(world *shown, fixed x, fixed y, fixed z)
    : CameraX(x), CameraY(y), CameraZ(z), World(shown) {
  Params = VIEW_DefaultParams;
  WorkFunc = GameView;
  if (World) {
    World->CameraX = x;
    World->CameraY = y;
    World->CameraZ = z;
  }
}

std::unique_ptr<dialog_item> di_game_view::Clone() const {
  return std::unique_ptr<dialog_item>(new (std::nothrow) di_game_view(*this));
}

world_object *di_game_view::ObjectAt(int x, int y, object_array<world_object> &out) const {
  out.Clear();
  if (!World) return nullptr;
  world_object *last = nullptr;
  for (world_object *obj : World->Visible) {
    if (!obj || !Pickable(*obj) || Class(obj->Type->Flags) == CLASS_Scenery) continue;
    const sprite *frame = obj->Type->FrameSprite(obj->Frame);
    if (!frame || frame->Width <= 0 || frame->Height <= 0) continue;
    const frame_origin o = FrameOrigin(*World, *obj);
    const int sx = o.X - obj->Type->HotX;
    const int sy = o.Y - obj->Type->HotY;
    // Strictly inside the box: its left and top edges do not hit.
    if (!(sx < x && x < sx + frame->Width && sy < y && y < sy + frame->Height)) continue;
    if (!frame->IsOpaque(unsigned(x - sx), unsigned(y - sy))) continue;
    // Each object once (the few hits are searched).
    if (std::find(out.begin(), out.end(), obj) == out.end() && out.PushBack(obj)) last = obj;
  }
  return last;
}

world_object *di_game_view::ObjectAt(int x, int y) const {
  object_array<world_object> hits;
  return ObjectAt(x, y, hits);
}

int di_game_view::ObjectsInRect(const screen_rect &rect, object_array<world_object> &out) const {
  out.Clear();
  if (!World) return 0;
  for (world_object *obj : World->Visible) {
    if (!obj || !Pickable(*obj)) continue;
    const sprite *frame = obj->Type->FrameSprite(obj->Frame);
    const int fw = frame ? frame->Width : 0;
    const int fh = frame ? frame->Height : 0;
    const frame_origin o = FrameOrigin(*World, *obj);
    const int cx = o.X + fw / 2 - obj->Type->HotX;
    const int cy = o.Y + fh / 2 - obj->Type->HotY;
    if (cx < rect.X1 || cx > rect.X2 || cy < rect.Y1 || cy > rect.Y2) continue;
    // The visible list holds each object once (the grid lists an object
    // in the one cell where its box ends), so each is appended once.
    out.PushBack(obj);
  }
  return int(out.Size());
}

point2d di_game_view::WorldPoint(int x, int y) const {
  const int dx = x - W / 2;
  const int dy = y - H / 2;
  return point2d(CameraX + fixed::FromRaw(147 * dx + 256 * dy),
                 CameraY + fixed::FromRaw(-147 * dx + 256 * dy));
}

bool di_game_view::MoveCamera(fixed x, fixed y) {
  if (World) {
    x = std::clamp(x, World->Bounds.x0, std::max(World->Bounds.x0, World->Bounds.x1));
    y = std::clamp(y, World->Bounds.y0, std::max(World->Bounds.y0, World->Bounds.y1));
  }
  const bool moved = x != CameraX || y != CameraY;
  CameraX = x;
  CameraY = y;
  return moved;
}

int GameView(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_Draw && a && item->IsKindOf(DLG_GameView)) {
    auto *view = static_cast<di_game_view *>(item);
    if (view->World)
      view->World->Draw(*reinterpret_cast<renderer *>(a), view->CameraX, view->CameraY, view->CameraZ,
                        view->W, view->H);
  }
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}
