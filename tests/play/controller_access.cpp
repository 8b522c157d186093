// The in-game screen's controller, reached apart from the application
// object's headers (the in-game screen's key names and the input system's
// meet otherwise).
#include "frontend/ingame/game_dialog.h"

namespace play {

game_controller *ControllerOfItems(dialog_system &dialogs) {
  return ControllerOf(dialogs);
}

} // namespace play
