#pragma once
// The application object: owns every engine service for the life of the
// process. The one instance is reached through TheSystem; every subsystem
// reads its members directly. Members keep this order (construction order,
// and the order the shutdown reverses).
#include "engine/config/config.h"
#include "engine/input_system.h"
#include "engine/text/text_table.h"
#include "engine/timer.h"
#include "platform/instance.h"

#include <string>

class audio_system;
class console;
class font_list;
class script_interpreter;
class video_device;
namespace platform {
class main_window;
struct window_event;
} // namespace platform

class game_system {
public:
  explicit game_system(const platform::instance &instance = {});
  // DeInit, then the members go in reverse order.
  ~game_system();
  game_system(const game_system &) = delete;
  game_system &operator=(const game_system &) = delete;

  // 0 when the program may run, 255 on a start-up error (logged).
  int Init();
  // Always 0. Runs once after Init; later calls (and the destructor's) do
  // nothing more.
  int DeInit();
  // 0, or 255 when the window cannot be created (the reason is logged).
  int CreateMainWindow();
  // One idle step: input, dialogs, the shell's tick, the frame.
  void RunFrame();
  // Draws the dialog layer and presents the frame. Also called while a
  // level loads, without the main loop.
  void Render();
  // Activation (true) or deactivation of the application. Tolerates every
  // device missing: the first activation may come before they exist.
  void Activate(bool active);

  // What the program runs on: the desktop or headless (tests).
  platform::instance Instance;
  // The main window (owned); null until created.
  platform::main_window *Window = nullptr;
  // The program's directory, no trailing separator; sized to the path.
  std::string ExeDirectory;
  // The settings of config.ini.
  config Config;
  // Every timer of the program.
  timer_list Timers;
  // The 32-units-per-second main timer; unbound until Init.
  delta_timer MainTimer;
  // The log; null until Init.
  console *Console = nullptr;
  // [Progress: the loading bar, embedded]
  // The Lua host; null until Init.
  script_interpreter *Script = nullptr;
  input_system Input;
  // The display (graphics layer, engine/video_link.h); null until Init.
  video_device *Video = nullptr;
  // The sound device; null until Init.
  audio_system *Audio = nullptr;
  // The interface texts, compiled into the program.
  text_table Texts;
  // The loaded bitmap fonts (graphics layer, engine/font_link.h); null
  // until the first font is loaded, released by DeInit.
  font_list *Fonts = nullptr;
  // [Dialogs: all dialog items, embedded]
  // True while the application is the active one.
  bool Active = true;

private:
  void ReleaseFonts();
  // Init has run and DeInit has not.
  bool Started = false;
};

// Null until the program creates its application object.
extern game_system *TheSystem;

// The main window's procedure: what each window message does.
intptr_t MainWindowProc(const platform::window_event &event);

// The program directory of a program file path: everything before the last
// '/'. Empty when the path holds no '/' or only a leading one (the caller
// then uses the current directory).
std::string ProgramDirectoryOf(const std::string &path);
