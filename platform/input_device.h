#pragma once
// The keyboard and mouse as the input system polls them: a 256-byte key
// snapshot indexed by the classic PC scan codes (bit 7 set = down), the
// mouse's relative motion and buttons, and the cursor in window pixels.
// A read fails once after the window lost the focus (the device lost its
// acquisition); the caller re-acquires and clears its states.
#include <cstdint>
#include <memory>

namespace platform {

struct mouse_state {
  int32_t DX = 0, DY = 0, DZ = 0; // motion since the last read; DZ is 120 per wheel notch
  uint8_t Buttons[4] = {};        // non-zero = down: left, right, middle, fourth
};

class input_device {
public:
  virtual ~input_device() = default;
  virtual bool ReadKeyboard(uint8_t keys[256]) = 0;
  virtual void AcquireKeyboard() = 0;
  virtual bool ReadMouse(mouse_state &state) = 0;
  virtual void AcquireMouse() = 0;
  // The cursor in the window's client pixels (may lie outside it).
  virtual void CursorPosition(int &x, int &y) = 0;
};

// The real keyboard and mouse, read through SDL (the window must exist).
std::unique_ptr<input_device> CreateSdlInputDevice();

// Scan code of an SDL scancode (0 for keys the game has no code for).
uint8_t ScanCodeFromSdl(int sdlScancode);

// Input scripted by a test: it sets the state of each frame before the poll.
class scripted_input : public input_device {
public:
  uint8_t Keys[256] = {};
  mouse_state Mouse;
  int CursorX = 0, CursorY = 0;
  // The next read of the device fails (focus was lost meanwhile).
  bool LoseKeyboard = false;
  bool LoseMouse = false;
  int KeyboardAcquires = 0, MouseAcquires = 0;

  void Press(uint8_t scanCode) { Keys[scanCode] = 0x80; }
  void Release(uint8_t scanCode) { Keys[scanCode] = 0; }

  bool ReadKeyboard(uint8_t keys[256]) override;
  void AcquireKeyboard() override { ++KeyboardAcquires; }
  bool ReadMouse(mouse_state &state) override;
  void AcquireMouse() override { ++MouseAcquires; }
  void CursorPosition(int &x, int &y) override {
    x = CursorX;
    y = CursorY;
  }
};

} // namespace platform
