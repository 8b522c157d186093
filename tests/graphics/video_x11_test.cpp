// The real window on a private X server: the frame the program composes is
// what the X display shows. The X server's own picture of the screen is
// compared with the program's screenshot of the same frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "draw_fixtures.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/renderer.h"
#include "graphics/video_device.h"
#include "platform/main_window.h"
#include "platform/sdl_display.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/x_server.h"

// Last: the X headers it brings define words such as None.
#include <SDL_syswm.h>

using namespace draw_fixtures;

using testing_support::private_x_server;

// On desktops of 24 and 16 bits the picture is converted and its colours
// stay; full screen, the 160 x 120 picture fills the 640 x 480 desktop four
// times enlarged, and the mouse is mapped back onto it.
struct x_case {
  int Depth;
  bool Windowed;
};

class VideoOnX : public ::testing::TestWithParam<x_case> {};

TEST_P(VideoOnX, TheWindowShowsTheProgramsFrame) {
  const int depth = GetParam().Depth;
  const bool windowed = GetParam().Windowed;
  if (std::system(
          "(command -v Xvfb && command -v xwd && command -v convert && command -v xdotool) >/dev/null") != 0)
    GTEST_SKIP() << "Xvfb, xwd, convert or xdotool missing";
  private_x_server x(depth);
  if (x.Display.empty()) GTEST_SKIP() << "Xvfb did not start";
  setenv("DISPLAY", x.Display.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();

  const int w = 160, h = 120;
  scoped_display_format format(DisplayFormat());
  testing_support::temp_dir dir;
  {
    SDL_Window *window = SDL_CreateWindow("Tarmolinde", 0, 0, w, h, SDL_WINDOW_BORDERLESS);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
      video_device video(platform::CreateSdlDisplay(window), windowed, w, h);
      ASSERT_NE(video.RenderTarget(), nullptr);
      // Stripes of pure and mixed colours, and a keyed sprite over them.
      std::vector<std::unique_ptr<sprite>> sprites;
      const uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0xFC10, 0x0000, 0x39E7};
      for (int i = 0; i < 8; ++i)
        sprites.push_back(SolidSprite(w / 8, h, colours[i]));
      sprites.push_back(MakeSprite(50, 40, SPR_FormatKeyed, [](int x, int y) {
        return (x / 5 + y / 5) % 2 ? uint16_t(0) : uint16_t(0xFFE0);
      }));
      auto frame = [&] {
        for (int i = 0; i < 8; ++i)
          video.Renderer->DrawSprite(sprites[i].get(), i * (w / 8), 0, 1, nullptr, false);
        video.Renderer->DrawSprite(sprites[8].get(), 55, 40, 1, nullptr, false);
        return video.Present();
      };
      ASSERT_TRUE(frame());
      ASSERT_EQ(video.WriteScreenshotIn(video.RenderTarget(), dir.Path()), RES_Ok);
      // The same frame while the server maps the window and draws it.
      for (int i = 0; i < 10; ++i) {
        SDL_PumpEvents();
        SDL_Delay(20);
        ASSERT_TRUE(frame());
      }
      if (!windowed) {
        // What a window manager does with a full-screen window: it covers
        // the screen (this server runs none, so the test does it).
        std::string resize =
            "DISPLAY=" + x.Display + " xdotool search --name '^Tarmolinde$' windowsize 640 480";
        ASSERT_EQ(std::system((resize + " >/dev/null 2>&1").c_str()), 0) << resize;
        for (int i = 0; i < 10; ++i) {
          SDL_PumpEvents();
          SDL_Delay(20);
          ASSERT_TRUE(frame());
        }
      }
      // The part of the X screen the picture covers, and its scale.
      int wx = 0, wy = 0, ww = w, wh = h;
      SDL_GetWindowPosition(window, &wx, &wy);
      if (!windowed) SDL_GetWindowSize(window, &ww, &wh);
      ASSERT_EQ(ww * h, wh * w) << "the test's desktop has the picture's shape";
      const int scale = ww / w;
      if (!windowed) {
        EXPECT_EQ(scale, 4);
        int px = -1, py = -1;
        video.WindowToScreen(ww / 2 + 1, wh / 2 + 1, &px, &py);
        EXPECT_EQ(px, w / 2);
        EXPECT_EQ(py, h / 2);
      }
      std::string cmd = "xwd -root -silent -display " + x.Display + " | convert xwd:- -crop " +
                        std::to_string(ww) + "x" + std::to_string(wh) + "+" + std::to_string(wx) + "+" +
                        std::to_string(wy) + " +repage -depth 8 rgb:-";
      std::string shown = testing_support::CommandOutput(cmd);
      ASSERT_EQ(shown.size(), static_cast<std::size_t>(ww) * wh * 3) << cmd;

      std::string bmp = testing_support::ReadFileBytes(dir.File("screenshot0.bmp"));
      const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
      ASSERT_EQ(bmp.size(), 54 + row * h);
      // The file keeps the 16-bit value's bits; the display fills the low
      // bits in, so a channel may be up to 7 brighter on screen. A 16-bit
      // desktop may also dither by one of its own steps either way.
      const int low = depth == 16 ? -8 : 0, high = depth == 16 ? 15 : 7;
      int outside = 0, bright = 0;
      for (int y = 0; y < wh; ++y)
        for (int xx = 0; xx < ww; ++xx) {
          const unsigned char *s = reinterpret_cast<const unsigned char *>(&shown[(y * ww + xx) * 3]);
          const unsigned char *b =
              reinterpret_cast<const unsigned char *>(&bmp[54 + row * (h - 1 - y / scale) + xx / scale * 3]);
          for (int c = 0; c < 3; ++c) {
            int d = s[c] - b[2 - c];
            outside += d < low || d > high;
          }
          bright += s[0] > 200;
        }
      EXPECT_EQ(outside, 0) << "the X display differs from the screenshot";
      EXPECT_GT(bright, ww * wh / 8) << "the window shows the frame, not a black screen";
    }
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Desktops, VideoOnX,
                         ::testing::Values(x_case{24, true}, x_case{16, true}, x_case{24, false}),
                         [](const auto &info) {
                           return (info.param.Windowed ? "Window" : "FullScreen") +
                                  std::to_string(info.param.Depth);
                         });

// The game's window is the one the player keeps seeing: making the display's
// renderer does not put another X window in its place.
TEST(GameWindowOnX, KeepsItsXWindowWhenTheRendererIsMade) {
  if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "Xvfb missing";
  private_x_server x(24);
  if (x.Display.empty()) GTEST_SKIP() << "Xvfb did not start";
  setenv("DISPLAY", x.Display.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  auto xWindow = [](SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
  };
  {
    std::unique_ptr<platform::main_window> game = platform::NewSdlWindow();
    platform::window_desc desc;
    desc.Title = "Tarmolinde";
    desc.ClientWidth = 320;
    desc.ClientHeight = 240;
    ASSERT_TRUE(game->Create(desc)) << game->Error();
    SDL_Window *window = static_cast<SDL_Window *>(game->NativeHandle());
    const unsigned long shown = xWindow(window);
    ASSERT_NE(shown, 0u) << SDL_GetError();
    std::unique_ptr<platform::display> display = platform::CreateSdlDisplay(window);
    ASSERT_EQ(display->SetCooperativeLevel(true), platform::DISPLAY_Ok);
    SDL_RendererInfo renderer{};
    SDL_GetRendererInfo(SDL_GetRenderer(window), &renderer);
    EXPECT_EQ(xWindow(window), shown) << "renderer " << (renderer.name ? renderer.name : "?");
    display.reset();
    game->Destroy();
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
