// The SDL keyboard and mouse on SDL's window-less video driver: a press that
// is released again before the next read still reads as down once.
#include "platform/input_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace platform;

namespace {

class SdlInput : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
    Input = CreateSdlInputDevice();
    // The first reads fail: the device is not acquired yet.
    mouse_state m;
    uint8_t keys[256];
    Input->ReadMouse(m);
    Input->ReadKeyboard(keys);
  }
  void TearDown() override {
    Input.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  static void Push(Uint32 type, Uint8 button, SDL_Scancode key = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
      e.button.button = button;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    } else {
      e.key.keysym.scancode = key;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
  }

  std::unique_ptr<input_device> Input;
};

} // namespace

TEST_F(SdlInput, AClickOrATapBetweenTwoReadsReadsAsDownOnce) {
  struct button_case {
    Uint8 Button;
    int Index;
  } buttons[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}};
  for (const button_case &c : buttons) {
    SCOPED_TRACE(int(c.Button));
    Push(SDL_MOUSEBUTTONDOWN, c.Button);
    Push(SDL_MOUSEBUTTONUP, c.Button);
    mouse_state m;
    ASSERT_TRUE(Input->ReadMouse(m));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(m.Buttons[i] != 0, i == c.Index) << i;
    ASSERT_TRUE(Input->ReadMouse(m));
    EXPECT_EQ(m.Buttons[c.Index], 0) << "released by the next read";
  }

  Push(SDL_KEYDOWN, 0, SDL_SCANCODE_G);
  Push(SDL_KEYUP, 0, SDL_SCANCODE_G);
  uint8_t keys[256];
  const uint8_t g = ScanCodeFromSdl(SDL_SCANCODE_G);
  ASSERT_NE(g, 0);
  ASSERT_TRUE(Input->ReadKeyboard(keys));
  EXPECT_EQ(keys[g], 0x80);
  ASSERT_TRUE(Input->ReadKeyboard(keys));
  EXPECT_EQ(keys[g], 0);
}
