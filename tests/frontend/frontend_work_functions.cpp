// Apart from the bench itself: the in-game screen's key names and the
// input system's key states share spellings.
#include "frontend/ingame/game_dialog.h"
#include "frontend/shell/game_shell.h"
#include "tests/frontend/frontend_fixture_parts.h"

namespace frontend_fixture {

void AddFrontendWorkFunctions(work_function_table &table) {
  AddShellWorkFunctions(table);
  AddInGameWorkFunctions(table);
}

} // namespace frontend_fixture
