// The key state the panel reads.
#include "dialogs/dialog_system.h"
#include "engine/input_system.h"
#include "frontend/hud/hud_access.h"

bool ShiftHeld(const dialog_item &item) {
  const input_system *input = item.Owner ? item.Owner->Services.Input : nullptr;
  return input && (input->Keys[SCAN_LeftShift] == KEY_Held || input->Keys[SCAN_RightShift] == KEY_Held);
}
