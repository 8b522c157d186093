#pragma once
// The application object, the root of the program: it makes and owns the
// services of every layer for the life of the process and hands each what it
// uses. The one instance is reached through TheSystem. Members keep this
// order (construction order, and the order the shutdown reverses).
#include "dialogs/dialog_system.h"
#include "dialogs/progress_indicator.h"
#include "engine/config/config.h"
#include "engine/input_system.h"
#include "engine/text/text_table.h"
#include "engine/timer.h"
#include "graphics/text/font.h"
#include "platform/instance.h"

#include <memory>
#include <string>

class app_shell;
class audio_system;
class console;
class image_loader;
class script_interpreter;
class texture_source;
struct script_parts;
class video_device;
namespace platform {
class main_window;
struct window_event;
} // namespace platform

class game_system {
public:
  explicit game_system(const platform::instance &instance = {});
  // The shell goes first, then DeInit, then the members in reverse order.
  ~game_system();
  game_system(const game_system &) = delete;
  game_system &operator=(const game_system &) = delete;

  // RES_Ok when the program may run, RES_Fail on a start-up error (logged).
  int Init();
  // Makes the game shell on the system's services and runs its Init (the
  // interface script): RES_Ok, or RES_Fail before a successful Init.
  int StartShell();
  // Always RES_Ok. Runs once after Init; later calls (and the destructor's) do
  // nothing more.
  int DeInit();
  // RES_Ok, or RES_Fail when the window cannot be created (the reason is
  // logged).
  int CreateMainWindow();
  // One idle step: input, the dialogs' input pass and (when the main timer
  // advanced) their update and animation, the shell's tick, the frame.
  void RunFrame();
  // Draws the dialog layer and presents the frame. Also called by the
  // progress indicator while a level loads, without the main loop.
  void Render();
  // Activation (true) or deactivation of the application. Tolerates every
  // device missing: the first activation may come before they exist.
  void Activate(bool active);

  // What the program runs on: the desktop or headless (tests); every device
  // is made through it.
  platform::instance Instance;
  // The main window; null until created.
  std::unique_ptr<platform::main_window> Window;
  // The program's directory, no trailing separator; sized to the path.
  std::string ExeDirectory;
  // The settings of config.ini.
  config Config;
  // Every timer of the program.
  timer_list Timers;
  // The 32-units-per-second main timer; unbound until Init.
  delta_timer MainTimer;
  // The log; null until Init. LogPrint writes to it while it is open.
  std::unique_ptr<console> Console;
  // What the scripts reach of the application and the parts of the script
  // interface; made with the Lua host, and outliving it.
  std::unique_ptr<script_parts> ScriptParts;
  // The Lua host; null until Init.
  std::unique_ptr<script_interpreter> Script;
  input_system Input;
  // The display; null until Init.
  std::unique_ptr<video_device> Video;
  // The sound device; null until Init.
  std::unique_ptr<audio_system> Audio;
  // The interface texts, compiled into the program.
  text_table Texts;
  // The loaded bitmap fonts; DeInit releases them.
  font_list Fonts;
  // Every dialog item: menus, message boxes, the loading screen, the
  // in-game panel, the mouse cursor. DeInit deletes them.
  dialog_system Dialogs;
  // The loading bar; the loaders report to it while the system runs. Its
  // Enabled word is set while a level loads.
  progress_indicator Progress{Dialogs};
  // True while the application is the active one.
  bool Active = true;
  // The game shell; null until the program makes it.
  std::unique_ptr<app_shell> Shell;

private:
  // Init's phases, in the order Init runs them.
  void EnterProgramDirectory();
  void LoadSettings();
  void OpenConsole();
  void OpenScript();
  void OpenVideo();
  // False when there is no keyboard and mouse (logged).
  bool OpenInput();
  void OpenAudio();
  void StartMainTimer();
  void SeedRandomTable();
  // The error exit of Init: logged, nothing made so far is released.
  int InitError();

  // The image files sprites are built from and the running level's
  // textures, given to the video device (graphics/graphics_services.h).
  std::unique_ptr<image_loader> SourceImages;
  std::unique_ptr<texture_source> LevelTextures;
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
