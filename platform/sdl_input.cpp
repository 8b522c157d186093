#include "platform/display.h"
#include "platform/input_device.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace platform {

namespace {

// Reads SDL's keyboard state and mouse. Wheel notches, relative motion and
// focus losses arrive as events; an event watch collects them whoever
// pumps the queue. It also keeps every key and button that went down since
// the last read, so that a press released again before the read (a quick
// click, a tap) is still read as down once.
class sdl_input final : public input_device {
public:
  sdl_input() {
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_AddEventWatch(&sdl_input::Watch, this);
  }
  ~sdl_input() override { SDL_DelEventWatch(&sdl_input::Watch, this); }

  bool ReadKeyboard(uint8_t keys[256]) override {
    if (KeyboardLost.exchange(false)) {
      for (std::atomic<uint64_t> &word : KeysPressed)
        word = 0;
      return false;
    }
    int count = 0;
    const Uint8 *state = SDL_GetKeyboardState(&count);
    std::memset(keys, 0, 256);
    for (int sc = 0; sc < count; ++sc)
      if (state[sc])
        if (uint8_t code = ScanCodeFromSdl(sc)) keys[code] = 0x80;
    for (int word = 0; word < 4; ++word) {
      const uint64_t pressed = KeysPressed[word].exchange(0);
      for (int bit = 0; bit < 64; ++bit)
        if (pressed >> bit & 1) keys[word * 64 + bit] = 0x80;
    }
    return true;
  }
  void AcquireKeyboard() override {}

  bool ReadMouse(mouse_state &out) override {
    if (MouseLost.exchange(false)) {
      DX = DY = DZ = 0;
      ButtonsPressed = 0;
      return false;
    }
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr) | ButtonsPressed.exchange(0);
    out.DX = DX.exchange(0);
    out.DY = DY.exchange(0);
    out.DZ = DZ.exchange(0);
    out.Buttons[0] = (buttons & SDL_BUTTON_LMASK) ? 0x80 : 0;
    out.Buttons[1] = (buttons & SDL_BUTTON_RMASK) ? 0x80 : 0;
    out.Buttons[2] = (buttons & SDL_BUTTON_MMASK) ? 0x80 : 0;
    out.Buttons[3] = (buttons & SDL_BUTTON_X1MASK) ? 0x80 : 0;
    return true;
  }
  void AcquireMouse() override {}

  // In picture pixels: a scaled picture (full screen) maps the cursor back.
  void CursorPosition(int &x, int &y) override {
    SDL_GetMouseState(&x, &y);
    DisplayWindowToPicture(x, y, &x, &y);
  }

private:
  static int SDLCALL Watch(void *self, SDL_Event *e) {
    auto *in = static_cast<sdl_input *>(self);
    switch (e->type) {
    case SDL_MOUSEWHEEL: {
      int notches = e->wheel.y;
      if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      in->DZ += notches * 120; // one notch of a PC wheel
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      in->ButtonsPressed |= SDL_BUTTON(e->button.button);
      break;
    case SDL_KEYDOWN:
      if (uint8_t code = ScanCodeFromSdl(e->key.keysym.scancode))
        in->KeysPressed[code >> 6] |= uint64_t(1) << (code & 63);
      break;
    case SDL_MOUSEMOTION:
      in->DX += e->motion.xrel;
      in->DY += e->motion.yrel;
      break;
    case SDL_WINDOWEVENT:
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        in->KeyboardLost = true;
        in->MouseLost = true;
      }
      break;
    default:
      break;
    }
    return 1;
  }

  std::atomic<int> DX{0}, DY{0}, DZ{0};
  // Buttons (SDL's button masks) and keys (bits by scan code) that went
  // down since the last read.
  std::atomic<Uint32> ButtonsPressed{0};
  std::atomic<uint64_t> KeysPressed[4] = {};
  std::atomic<bool> KeyboardLost{true}, MouseLost{true}; // not acquired yet
};

} // namespace

std::unique_ptr<input_device> CreateSdlInputDevice() {
  return std::make_unique<sdl_input>();
}

} // namespace platform
