/*
 * Turns raw keyboard and mouse readings into edge states, a position and a motion, and maps scan
 * codes to characters. Init has to hand over a device first; without one the polls leave
 * everything as it was and report success. Each poll passes its readings through Transition, which
 * builds on the state stored by the poll before, so polling twice in one step would age a press to
 * held before anyone saw it.
 */
#include "engine/input_system.h"

#include "engine/result.h"

#include <cstring>

namespace {

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Characters of the keys for text entry: U.S. layout, capitals, no shift.
struct char_table {
  char16_t Chars[256];
  constexpr char_table() : Chars{} {
    for (char16_t &c : Chars)
      c = u'?';
    auto run = [this](int first, const char16_t *text) {
      for (int i = 0; text[i]; ++i)
        Chars[first + i] = text[i];
    };
    // Each run fills consecutive codes from its first one: here '1' lands at 0x02 and '0' at 0x0B.
    // Codes that no run or blank list covers keep '?'.
    run(0x02, u"1234567890-=");
    run(0x10, u"QWERTYUIOP[]");
    run(0x1E, u"ASDFGHJKL:'*");
    run(0x2B, u"\\ZXCVBNM,./");
    run(0x37, u"*");
    run(0x47, u"789-456+1230.");
    const int blanks[] = {0x01, 0x0E, 0x0F, 0x1C, 0x1D, 0x2A, 0x36, 0x38, 0x39,
                          0x57, 0x58, 0x9C, 0x9D, 0xB8, 0xC5, 0xCB, 0xCD};
    for (int b : blanks)
      Chars[b] = u' ';
    for (int b = 0x3B; b <= 0x46; ++b)
      Chars[b] = u' ';
    for (int b = 0x64; b <= 0x66; ++b)
      Chars[b] = u' ';
    for (int b = 0xC7; b <= 0xC9; ++b)
      Chars[b] = u' ';
    for (int b = 0xCF; b <= 0xD3; ++b)
      Chars[b] = u' ';
  }
};

constexpr char_table SCAN_CharTable;

} // namespace

// Relies on the numeric order of the KEY_ values: up to KEY_Released counts as up, the rest as
// down. A key held for two polls goes 0, 3, 2, then 1 and 0 after it is let go. Values above 3
// come back unchanged.
uint8_t input_system::Transition(uint8_t state, bool down) {
  if (state > KEY_Pressed) return state;
  if (state <= KEY_Released) return down ? KEY_Pressed : KEY_Up;
  return down ? KEY_Held : KEY_Released;
}

int input_system::Init(std::unique_ptr<platform::input_device> device, int x0, int x1, int y0, int y1, int z0,
                       int z1, bool windowed) {
  Windowed = windowed;
  if (!device) return RES_Fail;
  Device = std::move(device);
  std::memset(Keys, 0, sizeof Keys);
  Range.x0 = x0;
  Range.x1 = x1;
  Range.y0 = y0;
  Range.y1 = y1;
  Range.z0 = z0;
  Range.z1 = z1;
  std::memset(Buttons, 0, sizeof Buttons);
  if (windowed) {
    // Starting from the real cursor keeps the first poll from reporting a jump from 0,0 as motion.
    Device->CursorPosition(Position.x, Position.y);
    Position.z = 0;
  } else {
    Position.x = (x0 + x1) / 2;
    Position.y = (y0 + y1) / 2;
    Position.z = (z0 + z1) / 2;
  }
  Motion.x = Motion.y = Motion.z = 0;
  return RES_Ok;
}

int input_system::Update() {
  int k = UpdateKeyboard();
  int m = UpdateMouse();
  return (k != RES_Ok || m != RES_Ok) ? RES_Fail : RES_Ok;
}

int input_system::UpdateKeyboard() {
  if (!Device) return RES_Ok;
  uint8_t state[256];
  if (!Device->ReadKeyboard(state)) {
    // The device lost its acquisition (focus went away): keys held then
    // are simply up now, without a released edge.
    Device->AcquireKeyboard();
    std::memset(Keys, 0, sizeof Keys);
  } else {
    // The top bit of each state byte says that the key is down.
    for (int i = 0; i < 256; ++i)
      Keys[i] = Transition(Keys[i], (state[i] & 0x80) != 0);
  }
  return RES_Ok;
}

int input_system::UpdateMouse() {
  if (!Device) return RES_Ok;
  platform::mouse_state m;
  if (!Device->ReadMouse(m)) {
    Device->AcquireMouse();
    std::memset(Buttons, 0, sizeof Buttons);
    return RES_Ok;
  }
  // In a window, motion is the difference between two cursor positions, and m supplies only the
  // buttons.
  if (Windowed) {
    int x, y;
    Device->CursorPosition(x, y);
    Motion.x = x - Position.x;
    Motion.y = y - Position.y;
    Position.x = x;
    Position.y = y;
    Position.z = 0;
    Motion.z = 0;
  } else {
    // Only the position is clamped: at x = 639 in a range of 0 to 639, a DX of 5 still gives a
    // motion of 5.
    Motion.x = m.DX;
    Motion.y = m.DY;
    Motion.z = m.DZ;
    Position.x = Clamp(Position.x + Motion.x, Range.x0, Range.x1);
    Position.y = Clamp(Position.y + Motion.y, Range.y0, Range.y1);
    Position.z = Clamp(Position.z + Motion.z, Range.z0, Range.z1);
  }
  for (int b = 0; b < 3; ++b)
    Buttons[b] = Transition(Buttons[b], m.Buttons[b] != 0);
  return RES_Ok;
}

void input_system::Release() {
  Device.reset();
}

char16_t input_system::ScanCodeToChar(int scanCode) {
  // The mask keeps any int inside the 256 entries; 0x102 reads the entry of 0x02.
  return SCAN_CharTable.Chars[scanCode & 0xFF];
}
