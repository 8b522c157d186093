#include "engine/game_system.h"

#include "engine/console.h"
#include "engine/log.h"
#include "engine/random_table.h"
#include "engine/shell_link.h"
#include "engine/trig_tables.h"
#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/input_device.h"
#include "platform/main_window.h"

game_system *TheSystem = nullptr;
shell_link TheShellLink;

namespace {

// The settings the start-up steps read. They are config.ini's defaults; the
// config (step 3) supplies them once config.ini is read.
struct start_settings {
  bool LogFile = true;
  unsigned MinLevel = 0;
  unsigned MaxLevel = 10;
  bool WindowMode = false;
  int ScreenWidth = 800;
  int ScreenHeight = 600;
};
const start_settings KSettings;

} // namespace

std::string ProgramDirectoryOf(const std::string &path) {
  std::string::size_type cut = path.rfind('/');
  if (cut == std::string::npos || cut == 0) return {};
  return path.substr(0, cut);
}

game_system::game_system(const platform::instance &instance) : Instance(instance) {}

game_system::~game_system() {
  DeInit();
  delete Window;
  Window = nullptr;
}

int game_system::Init() {
  Started = true;

  // Step 1: the program's directory becomes the current directory.
  {
    std::string path = Instance.ModulePath.empty() ? platform::ExecutablePath() : Instance.ModulePath;
    ExeDirectory = ProgramDirectoryOf(path);
    if (!ExeDirectory.empty())
      platform::SetCurrentDirectory(ExeDirectory);
    else
      ExeDirectory = platform::CurrentDirectory();
  }

  // Step 2: sine and cosine tables.
  BuildTrigTables();

  // Step 3: [config: SetDefaults, then Load "config.ini" from the current
  // directory; its result is not examined]

  // Step 4: the console, and with it a fresh console.log.
  Console = new console(KSettings.LogFile);
  Console->SetLevels(KSettings.MinLevel, KSettings.MaxLevel);

  // Step 5.
  LogPrint(0, "game_system::Init : Begin Initialization");
  LogPrint(0, "game_system::Init : Init Script Interpreter");

  // Step 6: [script: Script = new script_interpreter; RegisterInterface]

  // Step 7.
  LogPrint(0, "game_system::Init : Load Texts");
  // [texts: Texts.LoadResource(102); false: goto error]

  // Step 8.
  LogPrint(0, "game_system::Init : Init Main Window");
  if (CreateMainWindow() != 0) goto error;

  // Step 9. The window hides the system cursor itself.
  LogPrint(0, "game_system::Init : Init Video");
  // [video: Video = new video_device(this, WindowMode, ScreenWidth,
  // ScreenHeight); Video->ClearPrimary(); the outcome is not tested]

  // Step 10.
  LogPrint(0, "game_system::Init : Init Input");
  {
    platform::input_device *device =
        Instance.Headless ? new platform::scripted_input : platform::CreateSdlInputDevice();
    if (Input.Init(device, 0, KSettings.ScreenWidth - 1, 0, KSettings.ScreenHeight - 1, 0, 10,
                   KSettings.WindowMode) != 0) {
      LogPrint(3, "game_system::Init : no keyboard and mouse");
      goto error;
    }
  }

  // Step 11.
  LogPrint(0, "game_system::Init : Init Audio");
  // [audio: Audio = new audio_system(Window); the outcome is not tested]

  // Step 12: [main timer: id = Timers.FirstFreeId(); Timers.Add(id, 32.0);
  // MainTimer.Init(id)]

  // Step 13: the random table's two positions, from two separate reads.
  random_index = int(PlatformTimeMs() & 255);
  random_index2 = int(PlatformTimeMs() & 255);

  // Step 14.
  LogPrint(0, "game_system::Init : End Initialization");
  return 0;

error:
  // Nothing already made is released: the process ends.
  LogPrint(0, "game_system::Init : Initialization Error!");
  return 255;
}

int game_system::CreateMainWindow() {
  std::unique_ptr<platform::main_window> window = platform::NewMainWindow(Instance);
  platform::window_desc desc;
  desc.Title = "Tarmolinde";
  desc.ClientWidth = KSettings.ScreenWidth;
  desc.ClientHeight = KSettings.ScreenHeight;
  desc.Windowed = KSettings.WindowMode;
  desc.Procedure = MainWindowProc;
  // The window may deliver its first activation while it is being shown.
  Window = window.get();
  if (!window || !window->Create(desc)) {
    Window = nullptr;
    LogPrint(3, "game_system::CreateMainWindow : %s", window ? window->Error().c_str() : "no window");
    return 255;
  }
  window.release();
  return 0;
}

int game_system::DeInit() {
  if (!Started) return 0;
  Started = false;

  // Step 1.
  LogPrint(0, "game_system::DeInit : Begin");
  // Step 2: [timers: remove every timer]
  // Step 3: [audio: delete Audio; Audio = null]
  // Step 4.
  Input.Release();
  // Step 5: [video: delete Video; Video = null]
  // Step 6: [dialogs: DeleteAllItems]
  // Step 7: config.ini always lands in the program's directory.
  platform::SetCurrentDirectory(ExeDirectory);
  // Step 8: [config: Save "config.ini"; the result is not examined]
  // Step 9: [fonts: remove every font]
  // Step 10: [texts: Clear]
  // Step 11: [profiler report]
  // Step 12.
  LogPrint(0, "game_system::DeInit : End");
  // Step 13: [memory report: PrintMemoryInfo]
  // Step 14: [script: delete Script; Script = null]
  // Step 15.
  delete Console;
  Console = nullptr;
  return 0;
}

void game_system::RunFrame() {
  // Step 1: this frame's keyboard and mouse; the result is not examined.
  Input.Update();
  // Step 2: [dialogs: ProcessInput, every step]
  // Step 3: [main timer: when MainTimer.Delta() != 0, Dialogs.Update(), then
  // Dialogs.Animate()]
  // Step 4: the shell's tick (the world and the music).
  if (TheShellLink.Tick) TheShellLink.Tick();
  // Step 5.
  Render();
}

void game_system::Render() {
  // [dialogs: Dialogs.Draw(Video->Renderer)]
  // [video: Video->Present()]
}

void game_system::Activate(bool active) {
  Active = active;
  if (active) {
    // [sound: resume all sound]
    // [video: when Video is set, Video->Invalidate()]
    // [main timer: MainTimer.Reset(); finds no timer before Init bound one]
  } else {
    // [sound: pause all sound]
  }
}

intptr_t MainWindowProc(const platform::window_event &event) {
  game_system *system = TheSystem;
  switch (event.Type) {
  case platform::WE_Destroy:
    // The window is gone: the message loop ends.
    if (system && system->Window) system->Window->PostQuit();
    return 0;
  case platform::WE_Activate: {
    bool active = event.Param != 0;
    if (system) system->Activate(active);
    if (TheShellLink.Activate) TheShellLink.Activate(active);
    return 0;
  }
  case platform::WE_Close:
    // Close box, Alt+F4, the window menu: ignored. Only the exits offered by
    // the menus end the program.
    return 1;
  case platform::WE_Terminate:
    // SIGTERM or SIGINT: the program ends as through its own exit.
    LogPrint(0, "MainWindowProc : termination requested");
    if (system && system->Window) system->Window->Destroy();
    return 0;
  default:
    return 0;
  }
}
