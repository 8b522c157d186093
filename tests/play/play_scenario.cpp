#include "tests/play/play_scenario.h"

#include <algorithm>
#include <climits>

#include "app/game_system.h"
#include "dialogs/dialog_item.h"
#include "frontend/ingame/di_game_view.h"
#include "world/combat/combat_rules.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/world.h"

namespace play {

game_controller *ControllerOfItems(dialog_system &dialogs);

bool StartFirstLevel(headless_game &game) {
  game.Press(SCAN_G);
  game.Press(SCAN_N);
  game.Frames(2);
  DismissMessages(game);
  return game.World() && game.Item(700) && Controller(game) && game.RunState() == 1;
}

int DismissMessages(headless_game &game, int most) {
  int closed = 0;
  while (closed < most && game.Item(0x8000)) {
    game.Press(SCAN_Enter);
    game.Frames(1);
    ++closed;
  }
  return closed;
}

std::vector<world_object *> Objects(const headless_game &game, unsigned objectClass, int side) {
  std::vector<world_object *> found;
  world *w = game.World();
  if (!w) return found;
  for (std::size_t i = 0; i < w->Objects.ActiveSlots(); ++i) {
    world_object *obj = w->Objects.ActiveSlot(i);
    if (!obj || !obj->Type || IsDead(obj) || (obj->Flags & (OF_Removed | OF_Hidden))) continue;
    if (Class(obj->Type->Flags) != objectClass) continue;
    if (side >= 0 && obj->Side != side) continue;
    found.push_back(obj);
  }
  return found;
}

std::vector<world_object *> OwnSoldiers(const headless_game &game) {
  return game.World() ? Objects(game, CLASS_Infantry, game.World()->OwnSide) : std::vector<world_object *>{};
}

std::vector<world_object *> Enemies(const headless_game &game) {
  std::vector<world_object *> found;
  world *w = game.World();
  if (!w) return found;
  for (unsigned c : {unsigned(CLASS_Infantry), unsigned(CLASS_Vehicle)})
    for (world_object *obj : Objects(game, c, -1))
      if (obj->Side != w->OwnSide && obj->Side != 0) found.push_back(obj);
  return found;
}

namespace {

di_game_view *View(const headless_game &game) {
  dialog_item *item = game.Item(701);
  return item && item->GetKind() == DLG_GameView ? static_cast<di_game_view *>(item) : nullptr;
}

} // namespace

bool Spot(const headless_game &game, const world_object &obj, int &x, int &y) {
  di_game_view *view = View(game);
  if (!view || !game.World()) return false;
  int sx, sy;
  game.World()->ScreenPoint(obj.X + obj.SizeX / 2, obj.Y + obj.SizeY / 2, obj.Z, &sx, &sy);
  // The picture stands around and above its point: search outward from it.
  for (int r = 0; r <= 40; r += 2)
    for (int dy = -r; dy <= r; dy += 2)
      for (int dx = -r; dx <= r; dx += 2) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        const int px = sx + dx, py = sy + dy - 10;
        if (px < 0 || py < 0 || px >= view->W || py >= view->H) continue;
        if (view->ObjectAt(px, py) == &obj) {
          x = view->X + px;
          y = view->Y + py;
          return true;
        }
      }
  return false;
}

void LookAt(headless_game &game, const world_object &obj) {
  di_game_view *view = View(game);
  if (!view) return;
  view->MoveCamera(obj.X + obj.SizeX / 2, obj.Y + obj.SizeY / 2);
  game.Frames(2);
}

game_controller *Controller(const headless_game &game) {
  return game.System ? ControllerOfItems(game.System->Dialogs) : nullptr;
}

void SelectSquad(headless_game &game) {
  std::vector<world_object *> squad = OwnSoldiers(game);
  if (squad.empty()) return;
  LookAt(game, *squad[0]);
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (world_object *s : squad) {
    int sx, sy;
    game.World()->ScreenPoint(s->X + s->SizeX / 2, s->Y + s->SizeY / 2, s->Z, &sx, &sy);
    x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
  }
  const int viewH = game.Height - 192;
  game.Drag(std::max(2, x0 - 60), std::max(2, y0 - 80), std::min(game.Width - 2, x1 + 60),
            std::min(viewH - 2, y1 + 40));
}

void Type(headless_game &game, const char *text) {
  static const char *const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t firsts[] = {0x02, 0x10, 0x1E, 0x2C};
  for (const char *c = text; *c; ++c)
    for (int r = 0; r < 4; ++r)
      for (const char *k = rows[r]; *k; ++k)
        if (*k == *c) game.Press(uint8_t(firsts[r] + (k - rows[r])));
}

} // namespace play
