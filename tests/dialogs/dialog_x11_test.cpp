// The dialog items in a real window on a private X server: what the X
// display shows is the frame the same items make on the headless display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sdl_display.h"
#include "tests/dialogs/golden_scenes.h"
#include "tests/testing/x_server.h"

using namespace dialog_fixtures;

TEST(DialogsOnX, TheWindowShowsTheHeadlessFrame) {
  if (std::system("(command -v Xvfb && command -v xwd && command -v convert) >/dev/null") != 0)
    GTEST_SKIP() << "Xvfb, xwd or convert missing";
  testing_support::private_x_server x(24);
  if (x.Display.empty()) GTEST_SKIP() << "Xvfb did not start";
  setenv("DISPLAY", x.Display.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const int w = scene::SCENE_Width, h = scene::SCENE_Height;
  for (const golden_scene &g : GoldenScenes()) {
    SCOPED_TRACE(g.Name);
    std::vector<uint16_t> expected;
    {
      scene headless;
      g.Build(headless);
      expected = headless.Frame();
    }
    SDL_Window *window = SDL_CreateWindow("Tarmolinde", 0, 0, w, h, SDL_WINDOW_BORDERLESS);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
      scene s(platform::CreateSdlDisplay(window));
      g.Build(s);
      // The same frame again while the server maps the window and draws it.
      for (int i = 0; i < 10; ++i) {
        SDL_PumpEvents();
        SDL_Delay(20);
        s.Frame();
      }
      int wx = 0, wy = 0;
      SDL_GetWindowPosition(window, &wx, &wy);
      const std::string cmd = "xwd -root -silent -display " + x.Display + " | convert xwd:- -crop " +
                              std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(wx) + "+" +
                              std::to_string(wy) + " +repage -depth 8 rgb:-";
      const std::string shown = testing_support::CommandOutput(cmd);
      ASSERT_EQ(shown.size(), static_cast<std::size_t>(w) * h * 3) << cmd;
      // The display fills in the bits below the 16-bit value's, so a channel
      // may be up to 7 brighter on screen.
      int outside = 0;
      for (int i = 0; i < w * h; ++i) {
        const uint16_t v = expected[static_cast<std::size_t>(i)];
        const int want[3] = {(v >> 11) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3};
        for (int c = 0; c < 3; ++c) {
          const int d = static_cast<unsigned char>(shown[static_cast<std::size_t>(i) * 3 + c]) - want[c];
          outside += d < 0 || d > 7;
        }
      }
      EXPECT_EQ(outside, 0) << "the X display differs from the headless frame";
    }
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
