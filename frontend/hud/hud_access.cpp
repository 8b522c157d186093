#include "frontend/hud/hud_access.h"

#include "dialogs/dialog_system.h"
#include "engine/script/script_interpreter.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/ingame/game_dialog.h"
#include "frontend/shell/game_shell.h"
#include "graphics/renderer.h"
#include "world/types/object_type.h"

game_controller *HudController(dialog_item &item) {
  return item.Owner ? ControllerOf(*item.Owner) : nullptr;
}

di_game_view *HudView(dialog_item &item) {
  if (!item.Owner) return nullptr;
  dialog_item *view = item.Owner->FindItem(ID_GameView);
  return view && view->GetKind() == DLG_GameView ? static_cast<di_game_view *>(view) : nullptr;
}

world *HudWorld(dialog_item &item) {
  if (game_controller *c = HudController(item))
    if (c->World()) return c->World();
  di_game_view *view = HudView(item);
  return view ? view->World : nullptr;
}

game_shell *HudShell(dialog_item &item) {
  return ShellOf(item);
}

sprite *IconFrame(object_type *type) {
  if (!type) return nullptr;
  const anim_record *icon = type->FindAnimRecord(2);
  if (!icon || icon->FrameCount <= 0) return nullptr;
  sprite *frame = type->FrameSprite(icon->FirstFrame);
  return frame && frame->HasDrawablePixels() ? frame : nullptr;
}

void DrawScreenSprite(renderer &out, sprite *picture, int x, int y) {
  if (picture) out.DrawSprite(picture, x, y, 1, nullptr, false);
}

bank_range NamedRange(dialog_item &item, const char *first, const char *last) {
  script_interpreter *script = item.Owner ? item.Owner->Services.Script : nullptr;
  if (!script) return {};
  return {script->NameToSprite(first), script->NameToSprite(last)};
}
