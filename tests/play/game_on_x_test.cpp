// The real program in a real window on a private X server, played with real
// X input (xdotool): menu clicks, a new game, a selection, a move, Esc to
// the game menu and the way out. What the window shows is compared with the
// headless game's frames of the same steps; the program must end with code
// 0 and leave a console.log without errors.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/dialog_item.h"
#include "engine/result.h"
#include "tests/play/frame_pictures.h"
#include "tests/play/play_scenario.h"
#include "tests/testing/build_dirs.h"
#include "tests/testing/child_process.h"
#include "tests/testing/console_log.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/x_server.h"

namespace fs = std::filesystem;
using testing_support::ShellOutput;
using testing_support::WaitFor;

namespace {

constexpr int X_Width = play::PLAY_Width, X_Height = play::PLAY_Height;
// Bounds against a hang; nothing here measures speed.
constexpr int X_StartMs = 30000, X_StepMs = 10000;

struct x_game {
  std::string Display;
  std::string Window;

  std::string Tool(const std::string &args) const {
    return ShellOutput("DISPLAY=" + Display + " xdotool " + args + " 2>/dev/null");
  }
  // The screen as R, G, B bytes.
  std::vector<uint8_t> Screen() const {
    const std::string shot =
        ShellOutput("xwd -root -silent -display " + Display + " | convert xwd:- -crop " +
                    std::to_string(X_Width) + "x" + std::to_string(X_Height) + "+0+0 +repage -depth 8 rgb:-");
    return std::vector<uint8_t>(shot.begin(), shot.end());
  }
};

// The pixels of the headless frame that the window does not show alike, the
// mouse cursor's square left out: the display fills in the low bits of each
// 16-bit channel, so a channel may be up to 7 brighter on screen.
struct region {
  int X0, Y0, X1, Y1;
};
int Differing(const std::vector<uint8_t> &shown, const std::vector<uint16_t> &expected, region where,
              region cursor) {
  if (shown.size() != std::size_t(X_Width) * X_Height * 3) return X_Width * X_Height;
  const std::vector<uint8_t> want = play::FrameRgb(expected);
  int differing = 0;
  for (int y = where.Y0; y < where.Y1; ++y)
    for (int x = where.X0; x < where.X1; ++x) {
      if (x >= cursor.X0 && x < cursor.X1 && y >= cursor.Y0 && y < cursor.Y1) continue;
      const std::size_t i = (std::size_t(y) * X_Width + x) * 3;
      for (int c = 0; c < 3; ++c) {
        const int d = int(shown[i + c]) - int(want[i + c] & (c == 1 ? 0xFC : 0xF8));
        if (d < 0 || d > 7) {
          ++differing;
          break;
        }
      }
    }
  return differing;
}

region Whole() {
  return {0, 0, X_Width, X_Height};
}
region CursorAt(int x, int y) {
  return {x, y, x + 33, y + 33};
}

// Waits until the window shows the headless frame in the region (all but
// `allowed` pixels of it).
::testing::AssertionResult Shows(const x_game &x, const std::vector<uint16_t> &expected, region where, int mx,
                                 int my, const char *what, int allowed = 0) {
  int last = -1;
  std::vector<uint8_t> shown;
  const bool ok = WaitFor(
      [&] {
        shown = x.Screen();
        last = Differing(shown, expected, where, CursorAt(mx, my));
        return last <= allowed;
      },
      X_StepMs);
  if (ok) return ::testing::AssertionSuccess();
  const std::string out = testing_support::BinaryDir() + "/play_golden/x_" + what + ".png";
  if (shown.size() == std::size_t(X_Width) * X_Height * 3) play::WritePng(out, shown, X_Width, X_Height);
  return ::testing::AssertionFailure()
         << what << ": " << last << " pixels differ from the headless frame; the "
         << "screen is in " << out;
}

// A press held long enough for the program's polling to see it.
std::string ClickAt(int x, int y, int button = 1) {
  return "mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown " + std::to_string(button) +
         " sleep 0.15 mouseup " + std::to_string(button) + " sleep 0.1";
}
std::string KeyPress(const std::string &key) {
  return "keydown " + key + " sleep 0.15 keyup " + key + " sleep 0.1";
}

TEST(GameOnX, MenuNewGameSelectionMoveGameMenuAndExit) {
  if (ShellOutput("command -v Xvfb && command -v xdotool && command -v xwd && command -v convert").empty())
    GTEST_SKIP() << "Xvfb, xdotool, xwd or convert missing";
  testing_support::private_x_server server(24, X_Width, X_Height);
  if (server.Display.empty()) GTEST_SKIP() << "Xvfb did not start";

  // The headless game goes through the same steps first; its frames are
  // what the window must show.
  play::headless_game headless;
  ASSERT_EQ(headless.Start(), RES_Ok);
  const int mx = X_Width / 2, my = X_Height / 2;
  headless.MoveMouse(mx, my);
  headless.Frames(3);
  const std::vector<uint16_t> menu = headless.Frame();
  dialog_item *gameButton = headless.Item(141);
  ASSERT_NE(gameButton, nullptr);
  const int gx = gameButton->X + gameButton->W / 2, gy = gameButton->Y + gameButton->H / 2;
  headless.Click(gx, gy);
  headless.Frames(3);
  const std::vector<uint16_t> gameMenu = headless.Frame();
  ASSERT_TRUE(play::StartFirstLevel(headless));
  headless.MoveMouse(mx, my);
  headless.Frames(2);
  const std::vector<uint16_t> level = headless.Frame();
  dialog_item *menuButton = headless.Item(2014);
  ASSERT_NE(menuButton, nullptr);
  const region button{menuButton->X, menuButton->Y, menuButton->X + menuButton->W,
                      menuButton->Y + menuButton->H};
  headless.Press(play::SCAN_Esc);
  headless.Frames(3);
  const std::vector<uint16_t> ingameMenu = headless.Frame();
  dialog_item *menuWindow = headless.Item(801);
  ASSERT_NE(menuWindow, nullptr);
  // The window's inside: its corners let the game show through.
  const region inside{menuWindow->X + 12, menuWindow->Y + 12, menuWindow->X + menuWindow->W - 12,
                      menuWindow->Y + menuWindow->H - 12};
  dialog_item *quit = headless.Item(845);
  ASSERT_NE(quit, nullptr);
  const int qx = quit->X + quit->W / 2, qy = quit->Y + quit->H / 2;

  testing_support::temp_dir root;
  const std::string dir = root.File("game");
  ASSERT_TRUE(play::InstallGame(dir, X_Width, X_Height));
  fs::copy_file(testing_support::BinaryDir() + "/tarmolinde", dir + "/tarmolinde");
  fs::create_directories(root.File("run"));
  testing_support::child_process run;
  ASSERT_TRUE(run.Start({dir + "/tarmolinde"},
                        {"XDG_RUNTIME_DIR=" + root.File("run"), "DISPLAY=" + server.Display,
                         "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"},
                        {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, dir, root.File("run.out")));
  x_game x{server.Display, ""};
  ASSERT_TRUE(WaitFor(
      [&] {
        x.Window = x.Tool("search --onlyvisible --name '^Tarmolinde$'");
        if (!x.Window.empty() && x.Window.back() == '\n') x.Window.pop_back();
        return !x.Window.empty() && x.Window.find('\n') == std::string::npos;
      },
      X_StartMs))
      << testing_support::ReadFileBytes(root.File("run.out"));
  x.Tool("windowfocus " + x.Window);
  x.Tool("mousemove " + std::to_string(mx) + " " + std::to_string(my));
  EXPECT_TRUE(Shows(x, menu, Whole(), mx, my, "main_menu"));

  // The game button opens the game menu; N starts the first level.
  x.Tool(ClickAt(gx, gy));
  EXPECT_TRUE(Shows(x, gameMenu, Whole(), gx, gy, "game_menu"));
  x.Tool(KeyPress("n"));
  // The level stands once the panel shows its menu button; Enter closes
  // its briefing.
  ASSERT_TRUE(Shows(x, level, button, mx, my, "level"));
  x.Tool(KeyPress("Return"));

  // A rectangle over the middle of the view, a right click on the ground.
  x.Tool("mousemove 200 80 mousedown 1 sleep 0.1 mousemove 400 200 sleep 0.1 mousemove 600 340 sleep 0.15 "
         "mouseup 1 sleep 0.1");
  x.Tool(ClickAt(500, 250, 3));

  // Esc opens the game menu, as the headless game shows it. The window lets
  // a little of the world through, and the world has run in real time
  // there: one pixel in a hundred may differ.
  x.Tool("mousemove " + std::to_string(mx) + " " + std::to_string(my));
  x.Tool(KeyPress("Escape"));
  const int area = (inside.X1 - inside.X0) * (inside.Y1 - inside.Y0);
  EXPECT_TRUE(Shows(x, ingameMenu, inside, mx, my, "ingame_menu", area / 100));

  // Its exit button opens the exit dialog, whose exit button asks; Enter
  // answers yes and the program ends in order.
  x.Tool(ClickAt(qx, qy));
  x.Tool(KeyPress("q"));
  x.Tool(KeyPress("Return"));
  EXPECT_EQ(run.Wait(X_StepMs), 0) << testing_support::ReadFileBytes(root.File("run.out"));
  EXPECT_EQ(play::ErrorLines(dir + "/console.log"), std::vector<std::string>{});
}

} // namespace
