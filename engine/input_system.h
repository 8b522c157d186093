#pragma once
// Keyboard and mouse, polled once per idle step. Each of the 256 keys and
// the three mouse buttons keeps a four-state edge value; the mouse keeps a
// position clamped to a range (in full screen), its motion and the wheel.
#include <cstdint>
#include <memory>

#include "engine/scan_codes.h"
#include "platform/input_device.h"

enum : uint8_t {
  KEY_Up = 0,
  KEY_Released = 1, // went up during the last poll
  KEY_Held = 2,     // down now and at the poll before
  KEY_Pressed = 3,  // went down during the last poll
};

class input_system {
public:
  input_system() = default;
  ~input_system() { Release(); }
  input_system(const input_system &) = delete;
  input_system &operator=(const input_system &) = delete;

  // The device is the platform's keyboard and mouse; the input system owns
  // it from here on. RES_Ok, or RES_Fail when there is no device.
  int Init(std::unique_ptr<platform::input_device> device, int x0, int x1, int y0, int y1, int z0, int z1,
           bool windowed);
  int Update();
  int UpdateKeyboard();
  int UpdateMouse();
  // Safe to call twice.
  void Release();

  static char16_t ScanCodeToChar(int scanCode);

  // Next state of a key or button from its state and whether it is down.
  static uint8_t Transition(uint8_t state, bool down);

  std::unique_ptr<platform::input_device> Device;
  uint8_t Keys[256] = {};
  uint8_t Buttons[3] = {};
  struct {
    int x = 0, y = 0, z = 0;
  } Position, Motion;
  struct {
    int x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  } Range;
  bool Windowed = false;
};
