// The real executable, started as a user would start it: each test copies it
// into a directory of its own (the program keeps config.ini and console.log
// beside itself) and gives it a private lock directory.
#include "platform/sound_probe.h"
#include "tests/testing/build_dirs.h"
#include "tests/testing/child_process.h"
#include "tests/testing/console_log.h"
#include "tests/testing/temp_dir.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::child_process;
using testing_support::ReadConsoleLog;
using testing_support::ShellOutput;
using testing_support::WaitFor;

namespace {

// Generous bounds against a hang; nothing here measures speed.
constexpr int PROC_StartMs = 30000;
constexpr int PROC_EndMs = 30000;

std::string GameBinary() {
  return testing_support::BinaryDir() + "/tarmolinde";
}

// The game copied into dir; answers the copy's path.
std::string InstallGame(const std::string &dir) {
  fs::create_directories(dir);
  std::string path = dir + "/tarmolinde";
  fs::copy_file(GameBinary(), path, fs::copy_options::overwrite_existing);
  return path;
}

bool LogHas(const std::string &log, const std::string &line) {
  for (const std::string &l : ReadConsoleLog(log))
    if (l == line) return true;
  return false;
}

// The shutdown ran in order: DeInit's first and last lines, in this order
// (only the heap report follows the last).
bool ShutDownInOrder(const std::string &log) {
  std::vector<std::string> lines = ReadConsoleLog(log);
  std::size_t begin = lines.size(), end = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "game_system::DeInit : Begin") begin = i;
    if (lines[i] == "game_system::DeInit : End") end = i;
  }
  return begin < end && end < lines.size();
}

class GameProcess : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(GameBinary())) << GameBinary();
    fs::create_directories(LockDir);
  }
  testing_support::temp_dir Root;
  std::string LockDir = Root.File("run");
};

} // namespace

TEST_F(GameProcess, SecondInstanceEndsAtOnceWithNoWindow) {
  // The first copy lies deep below a long install path and runs on SDL's
  // invisible display driver, so no display is needed.
  std::string deep = Root.Path();
  for (int i = 0; i < 8; ++i)
    deep += "/" + std::string(70, char('a' + i));
  std::string first = InstallGame(deep);
  std::string second = InstallGame(Root.File("second"));
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + LockDir, "SDL_VIDEODRIVER=offscreen"};
  std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY"};

  child_process one;
  ASSERT_TRUE(one.Start({first}, env, unset, Root.Path(), Root.File("one.out")));
  std::string log = deep + "/console.log";
  ASSERT_TRUE(WaitFor([&] { return LogHas(log, "game_system::Init : End Initialization"); }, PROC_StartMs))
      << testing_support::ReadFileBytes(Root.File("one.out"));

  child_process two;
  ASSERT_TRUE(two.Start({second}, env, unset, Root.Path(), Root.File("two.out")));
  EXPECT_EQ(two.Wait(PROC_EndMs), 0);
  // It ended before start-up: no console, so no console.log beside it.
  EXPECT_FALSE(fs::exists(Root.File("second/console.log")));
  EXPECT_TRUE(one.Running());

  one.Signal(SIGTERM);
  EXPECT_EQ(one.Wait(PROC_EndMs), 0);
  EXPECT_TRUE(ShutDownInOrder(log));
}

TEST_F(GameProcess, TerminationSignalsEndThroughTheOrdinaryShutdown) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    std::string dir = Root.File("game" + std::to_string(sig));
    std::string game = InstallGame(dir);
    child_process run;
    ASSERT_TRUE(run.Start({game}, {"XDG_RUNTIME_DIR=" + LockDir, "SDL_VIDEODRIVER=offscreen"},
                          {"DISPLAY", "WAYLAND_DISPLAY"}, Root.Path(), dir + "/run.out"));
    ASSERT_TRUE(
        WaitFor([&] { return LogHas(dir + "/console.log", "game_system::Init : End Initialization"); },
                PROC_StartMs));
    run.Signal(sig);
    EXPECT_EQ(run.Wait(PROC_EndMs), 0);
    EXPECT_TRUE(ShutDownInOrder(dir + "/console.log"));
    // The settings are written back beside the program.
    EXPECT_TRUE(fs::exists(dir + "/config.ini"));
  }
}

TEST_F(GameProcess, WithoutADisplayStartUpFailsWithTheReason) {
  std::string game = InstallGame(Root.File("game"));
  child_process run;
  ASSERT_TRUE(run.Start({game}, {"XDG_RUNTIME_DIR=" + LockDir},
                        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, Root.Path(),
                        Root.File("run.out")));
  EXPECT_EQ(run.Wait(PROC_EndMs), 1);
  std::vector<std::string> lines = ReadConsoleLog(Root.File("game/console.log"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "game_system::Init : Initialization Error!");
  EXPECT_NE(lines[lines.size() - 2].find("game_system::CreateMainWindow : no display"), std::string::npos)
      << lines[lines.size() - 2];
  // A run that never started does not write its settings back.
  EXPECT_FALSE(fs::exists(Root.File("game/config.ini")));
}

namespace {

// A private X server on a display number it picks itself.
class xvfb {
public:
  bool Start(const std::string &dir) {
    std::string numberFile = dir + "/display";
    if (!Server.Start({"/bin/sh", "-c",
                       "exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>'" + numberFile + "'"},
                      {}, {}, dir, dir + "/xvfb.out"))
      return false;
    return WaitFor(
        [&] {
          std::string text = testing_support::ReadFileBytes(numberFile);
          if (text.empty() || text.back() != '\n') return false;
          Display = ":" + text.substr(0, text.size() - 1);
          return true;
        },
        PROC_StartMs);
  }
  ~xvfb() {
    Server.Signal(SIGTERM);
    Server.Wait(PROC_EndMs);
  }
  std::string Display;

private:
  child_process Server;
};

// The mapped (visible) windows of that exact name.
std::vector<std::string> WindowsNamed(const std::string &display, const std::string &name) {
  std::string out =
      ShellOutput("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
  std::vector<std::string> ids;
  std::string id;
  for (char c : out) {
    if (c == '\n') {
      if (!id.empty()) ids.push_back(id);
      id.clear();
    } else {
      id += c;
    }
  }
  return ids;
}

} // namespace

TEST_F(GameProcess, ShowsItsWindowOnADisplayAndEndsInOrder) {
  if (ShellOutput("command -v Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  xvfb server;
  ASSERT_TRUE(server.Start(Root.Path())) << testing_support::ReadFileBytes(Root.File("xvfb.out"));
  std::string game = InstallGame(Root.File("game"));
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + LockDir, "DISPLAY=" + server.Display};
  std::vector<std::string> unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

  child_process run;
  ASSERT_TRUE(run.Start({game}, env, unset, Root.Path(), Root.File("run.out")));
  // The window is looked at once start-up is over: making the renderer may
  // replace the first window with one of another visual.
  std::vector<std::string> windows;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!run.Running()) return true;
        if (!LogHas(Root.File("game/console.log"), "game_system::Init : End Initialization")) return false;
        windows = WindowsNamed(server.Display, "Tarmolinde");
        return !windows.empty();
      },
      PROC_StartMs));
  ASSERT_EQ(windows.size(), 1u) << testing_support::ReadFileBytes(Root.File("run.out"));

  // The client area is the configured screen size.
  std::string info = ShellOutput("xwininfo -display " + server.Display + " -id " + windows[0]);
  EXPECT_NE(info.find("Width: 800"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 600"), std::string::npos) << info;
  EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;
  std::string wmClass = ShellOutput("xprop -display " + server.Display + " -id " + windows[0] + " WM_CLASS");
  EXPECT_NE(wmClass.find("\"QZ_GAME_WIN_CLASS\""), std::string::npos) << wmClass;

  std::string shot = Root.File("screen.xwd");
  ShellOutput("xwd -display " + server.Display + " -root -silent -out '" + shot + "'");
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 1024u * 768u * 3u);

  // A second copy on the same display ends at once and adds no window.
  child_process again;
  ASSERT_TRUE(again.Start({InstallGame(Root.File("again"))}, env, unset, Root.Path()));
  EXPECT_EQ(again.Wait(PROC_EndMs), 0);
  EXPECT_EQ(WindowsNamed(server.Display, "Tarmolinde").size(), 1u);

  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(PROC_EndMs), 0);
  EXPECT_TRUE(ShutDownInOrder(Root.File("game/console.log")));
}

namespace {

constexpr const char *SOUND_SilentLine = "sound: no audio device, sound is silent";

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The game started on the invisible display with OpenAL on ALSA and the
// given runtime directory, run until start-up is over and ended; answers
// what it wrote on the terminal.
std::string TerminalOfARun(const std::string &dir, const std::string &runtime) {
  std::string game = InstallGame(dir);
  child_process run;
  EXPECT_TRUE(run.Start({game},
                        {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=alsa"},
                        {"DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER"}, dir, dir + "/run.out"));
  EXPECT_TRUE(WaitFor([&] { return LogHas(dir + "/console.log", "game_system::Init : End Initialization"); },
                      PROC_StartMs));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(PROC_EndMs), 0);
  return testing_support::ReadFileBytes(dir + "/run.out");
}

bool FromTheLibraries(const std::string &line) {
  return line.rfind("ALSA lib", 0) == 0 || line.rfind("AL lib", 0) == 0;
}

} // namespace

TEST_F(GameProcess, WithoutASoundOutputOneLineSaysSoundIsSilent) {
  if (platform::SoundOutputPresent({"/dev", LockDir, ""})) GTEST_SKIP() << "this machine has a sound output";
  std::string dir = Root.File("game");
  std::vector<std::string> terminal = Lines(TerminalOfARun(dir, LockDir));
  EXPECT_EQ(std::count(terminal.begin(), terminal.end(), SOUND_SilentLine), 1);
  EXPECT_EQ(std::count_if(terminal.begin(), terminal.end(), FromTheLibraries), 0);
  EXPECT_TRUE(LogHas(dir + "/console.log", SOUND_SilentLine));
}

TEST_F(GameProcess, ASoundOutputThatFailsShowsWhatTheLibrariesSaid) {
  if (platform::SoundOutputPresent({"/dev", "", ""})) GTEST_SKIP() << "this machine's sound card may open";
  // A sound server's socket that nothing answers: an output that fails.
  fs::create_directories(LockDir + "/pulse");
  ASSERT_TRUE(testing_support::WriteFileBytes(LockDir + "/pulse/native", ""));
  std::string dir = Root.File("game");
  std::vector<std::string> terminal = Lines(TerminalOfARun(dir, LockDir));
  EXPECT_EQ(std::count(terminal.begin(), terminal.end(), SOUND_SilentLine), 1);
  // Every other line is the libraries', and the log has it too.
  std::vector<std::string> log = ReadConsoleLog(dir + "/console.log");
  int others = 0;
  for (const std::string &line : terminal) {
    if (line == SOUND_SilentLine) continue;
    ++others;
    bool logged = false;
    for (const std::string &l : log)
      logged = logged || l.find("sound: " + line) != std::string::npos;
    EXPECT_TRUE(logged) << line;
  }
  EXPECT_GT(others, 0);
}
