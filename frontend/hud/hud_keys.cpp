// The key state the panel reads, apart from the in-game screen's key names.
#include "dialogs/dialog_system.h"
#include "engine/input_system.h"
#include "frontend/hud/hud_access.h"

namespace {
constexpr int SCAN_ShiftLeft = 0x2A, SCAN_ShiftRight = 0x36;
} // namespace

bool ShiftHeld(const dialog_item &item) {
  const input_system *input = item.Owner ? item.Owner->Services.Input : nullptr;
  return input && (input->Keys[SCAN_ShiftLeft] == KEY_Held || input->Keys[SCAN_ShiftRight] == KEY_Held);
}
