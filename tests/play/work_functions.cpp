// The front-end's work functions, apart from the application object's
// headers (the in-game screen's key names and the input system's meet
// otherwise).
#include "dialogs/work_function_table.h"
#include "frontend/hud/hud.h"
#include "frontend/ingame/game_dialog.h"
#include "frontend/menus/menu_work_functions.h"
#include "frontend/shell/game_shell.h"

namespace play {

// Those of each module that the program has not added itself.
void AddFrontEndWorkFunctions(work_function_table &table) {
  if (!table.HandleOf("GameDialog")) AddInGameWorkFunctions(table);
  if (!table.HandleOf("MB_Main")) AddShellWorkFunctions(table);
  if (!table.HandleOf("MM_Main")) AddMenuWorkFunctions(table);
  if (!table.HandleOf("GI_MoveButton")) AddHudWorkFunctions(table);
}

game_controller *ControllerOfItems(dialog_system &dialogs) {
  return ControllerOf(dialogs);
}

} // namespace play
