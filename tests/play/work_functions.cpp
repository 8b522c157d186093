// The front-end's work functions, apart from the application object's
// headers (the in-game screen's key names and the input system's meet
// otherwise).
#include "frontend/ingame/game_dialog.h"
#include "frontend/shell/game_shell.h"

class work_function_table;

namespace play {

void AddFrontEndWorkFunctions(work_function_table &table) {
  AddInGameWorkFunctions(table);
  AddShellWorkFunctions(table);
}

} // namespace play

namespace play {

game_controller *ControllerOfItems(dialog_system &dialogs) {
  return ControllerOf(dialogs);
}

} // namespace play
