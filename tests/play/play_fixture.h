#pragma once
// The whole game in one test process: the application object made headless
// (a headless window and display, scripted keyboard and mouse, the silent
// sound library, a fake clock) in a program folder of its own, holding a copy
// of the data the build made (Data.arh, data/...) and a config.ini, so that
// the real interface script, pictures, fonts and levels run as a player
// would see them.
//
//   play::headless_game game;
//   ASSERT_EQ(game.Start(), RES_Ok); // the main menu stands
//   game.Click(400, 300);            // a press and a release over two frames
//   game.Frames(10);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/testing/temp_dir.h"

class dialog_item;
class game_shell;
class game_system;
class world;
namespace platform {
class scripted_input;
class headless_display;
} // namespace platform

namespace play {

constexpr int PLAY_Width = 800, PLAY_Height = 600;

// The lines joined with new lines (for failure messages).
std::string Joined(const std::vector<std::string> &lines);
// The error lines of a console.log: those of the error level, up to the
// end of the shutdown (the heap report after it shares the level).
std::vector<std::string> ErrorLines(const std::string &consoleLog);

// The build's data copied into dir, a config.ini for a window of
// width x height and an empty save folder. False when the build has not made
// the data.
bool InstallGame(const std::string &dir, int width, int height);

class headless_game {
public:
  explicit headless_game(int width = PLAY_Width, int height = PLAY_Height);
  ~headless_game();
  headless_game(const headless_game &) = delete;
  headless_game &operator=(const headless_game &) = delete;

  // Init (the interface script builds the main menu) and one frame.
  // RES_Ok, or RES_Fail when the data is missing or the start-up failed.
  int Start();
  // The program folder (Dir unless UseFolder named another).
  const std::string &Folder() const { return ProgramDir; }
  // Start runs in this folder, installed already, instead of Dir.
  void UseFolder(const std::string &dir) { ProgramDir = dir; }

  // Main-loop passes, the clock moving on by stepMs before each.
  void Frames(int n = 1, int64_t stepMs = 32);
  // The mouse moves to (x, y) in one frame.
  void MoveMouse(int x, int y);
  // A button (0 left, 1 right) pressed at (x, y) in one frame and released
  // in the next.
  void Click(int x, int y, int button = 0);
  // Left button down at (x0, y0), moved to (x1, y1), up there.
  void Drag(int x0, int y0, int x1, int y1);
  // A key pressed in one frame and released in the next; with a modifier
  // held around it when given.
  void Press(uint8_t code, uint8_t modifier = 0);
  void Hold(uint8_t code);
  void Release(uint8_t code);

  // The last presented frame, one 16-bit display word per pixel.
  const std::vector<uint16_t> &Frame() const;
  // The console log so far (read from console.log).
  std::vector<std::string> Log() const;
  // The log's error lines: those of the error level (the heap report's
  // lines, of the same level, not counted).
  std::vector<std::string> Errors() const;

  game_shell *Shell() const;
  world *World() const;
  // The running world's state hash; 0 without a world.
  uint64_t Hash() const;
  // The positions of the program's random table, which the hash takes in.
  struct random_positions {
    int First, Second;
  };
  random_positions Random() const;
  // The hash as it would be with the random table at those positions.
  uint64_t HashAt(random_positions at) const;
  // The live dialog item with the id, or null.
  dialog_item *Item(int id) const;
  // True when the item exists and is visible.
  bool Shown(int id) const;
  int RunState() const;
  // The loading screen: how many times the indicator drew it, and the frame
  // it drew first at CaptureAt percent or more (empty until then).
  int LoadingRenders = 0;
  float CaptureAt = 50.0f;
  std::vector<uint16_t> LoadingFrame;
  // False once the main window is gone (the program ends then).
  bool WindowOpen() const;
  // A file of the program folder exists.
  bool HasFile(const std::string &name) const;

  testing_support::temp_dir Dir;
  int Width, Height;
  platform::fake_clock Clock{1000 * 1000};
  game_system *System = nullptr;
  platform::scripted_input *Input = nullptr;

private:
  class loading_capture;
  std::string ProgramDir = Dir.Path();
  testing_support::scoped_cwd KeepCwd{Dir.Path()};
  std::unique_ptr<game_system> Owned;
};

} // namespace play
