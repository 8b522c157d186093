#include "platform/input_device.h"

#include <cstring>

namespace platform {

bool scripted_input::ReadKeyboard(uint8_t keys[256]) {
  if (LoseKeyboard) {
    LoseKeyboard = false;
    return false;
  }
  std::memcpy(keys, Keys, 256);
  return true;
}

bool scripted_input::ReadMouse(mouse_state &state) {
  if (LoseMouse) {
    LoseMouse = false;
    return false;
  }
  state = Mouse;
  // Motion is consumed by the read, as a real device reports it once.
  Mouse.DX = Mouse.DY = Mouse.DZ = 0;
  return true;
}

} // namespace platform
