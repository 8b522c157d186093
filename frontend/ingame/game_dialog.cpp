#include "frontend/ingame/game_dialog.h"

#include "dialogs/dialog_system.h"
#include "dialogs/work_function_table.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"

namespace {

// The world the screen shows: the one of its game view item.
world *ShownWorld(dialog_item &item) {
  dialog_item *view = item.Owner ? item.Owner->FindItem(ID_GameView) : nullptr;
  return view && view->IsKindOf(DLG_GameView) ? static_cast<di_game_view *>(view)->World : nullptr;
}

} // namespace

int GameDialog(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  switch (msg) {
  case MSG_Attach:
    item->State = std::make_unique<game_controller>(*item, ShownWorld(*item));
    item->SetFocus();
    break;
  case MSG_Detach:
    item->State.reset();
    break;
  default:
    break;
  }
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

game_controller *ControllerOf(dialog_system &dialogs) {
  dialog_item *item = dialogs.FindItem(ID_GameScreen);
  return item ? StateOf<game_controller>(*item) : nullptr;
}

void AddInGameWorkFunctions(work_function_table &table) {
  table.Add("GameDialog", GameDialog, DLG_Item);
  table.Add("GameView", GameView, DLG_GameView);
}
