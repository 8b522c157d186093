/*
 * Forwards window positions to the display last set, which is not owned here and must be unset
 * before it dies.
 */
#include "platform/display.h"

namespace platform {

namespace {
const display *MappingDisplay = nullptr;
}

void SetMouseMappingDisplay(const display *shown) {
  MappingDisplay = shown;
}

void DisplayWindowToPicture(int wx, int wy, int *px, int *py) {
  if (MappingDisplay) {
    MappingDisplay->WindowToPicture(wx, wy, px, py);
    return;
  }
  *px = wx;
  *py = wy;
}

} // namespace platform
