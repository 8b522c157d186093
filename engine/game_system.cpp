#include "engine/game_system.h"

#include "engine/audio/audio_system.h"
#include "engine/font_link.h"
#include "engine/log/console.h"
#include "engine/log/log.h"
#include "engine/log/platform_log_bridge.h"
#include "engine/memory/memory_manager.h"
#include "engine/random_table.h"
#include "engine/script/script_interpreter.h"
#include "engine/shell_link.h"
#include "engine/text/resource.h"
#include "engine/trig_tables.h"
#include "engine/video_link.h"
#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/input_device.h"
#include "platform/main_window.h"
#include "platform/sound_library.h"

game_system *TheSystem = nullptr;
shell_link TheShellLink;

// Print Screen released: a screenshot of the last frame.
static void TakeScreenshot() {
  if (TheSystem && TheSystem->Video && TheVideoLink.SaveScreenshot)
    TheVideoLink.SaveScreenshot(TheSystem->Video);
}

std::string ProgramDirectoryOf(const std::string &path) {
  std::string::size_type cut = path.rfind('/');
  if (cut == std::string::npos || cut == 0) return {};
  return path.substr(0, cut);
}

game_system::game_system(const platform::instance &instance) : Instance(instance) {}

game_system::~game_system() {
  DeInit();
  ReleaseFonts();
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

  // Step 3: config.ini over the defaults. Its result is not examined: a
  // missing or unreadable file leaves the defaults.
  Config.SetDefaults();
  Config.Load("config.ini");

  // Step 4: the console, and with it a fresh console.log. The platform
  // layer's lines go to it from here on.
  Console = new console(Config.LogFile());
  Console->SetLevels(Config.MinLevelUsed(), Config.MaxLevelUsed());
  ConnectPlatformLog();

  // Step 5.
  LogPrint(0, "game_system::Init : Begin Initialization");
  LogPrint(0, "game_system::Init : Init Script Interpreter");

  // Step 6: the Lua state, with the script interface the upper layers added.
  Script = new script_interpreter;
  Script->RegisterInterface();

  // Step 7.
  LogPrint(0, "game_system::Init : Load Texts");
  if (!Texts.LoadResource(RESOURCE_InterfaceTexts)) goto error;

  // Step 8.
  LogPrint(0, "game_system::Init : Init Main Window");
  if (CreateMainWindow() != 0) goto error;

  // Step 9. The window hides the system cursor itself.
  LogPrint(0, "game_system::Init : Init Video");
  if (TheVideoLink.Create) {
    // The outcome is not tested: without a display nothing is drawn.
    Video =
        TheVideoLink.Create(this, Config.WindowMode(), Config.ScreenWidthUsed(), Config.ScreenHeightUsed());
    if (Video) TheVideoLink.ClearPrimary(Video);
  }

  // Step 10.
  LogPrint(0, "game_system::Init : Init Input");
  {
    platform::input_device *device =
        Instance.Headless ? new platform::scripted_input : platform::CreateSdlInputDevice();
    if (Input.Init(device, 0, Config.ScreenWidthUsed() - 1, 0, Config.ScreenHeightUsed() - 1, 0, 10,
                   Config.WindowMode()) != 0) {
      LogPrint(3, "game_system::Init : no keyboard and mouse");
      goto error;
    }
    Input.ScreenshotHook = TakeScreenshot;
  }

  // Step 11.
  LogPrint(0, "game_system::Init : Init Audio");
  // The outcome is not tested: without a sound device everything plays
  // silently.
  Audio = Instance.Headless
              ? new audio_system(reinterpret_cast<intptr_t>(Window), platform::sound_backend::Silent)
              : new audio_system(reinterpret_cast<intptr_t>(Window));

  // Step 12: the main timer.
  {
    int id = Timers.FirstFreeId();
    Timers.Add(id, 32.0);
    MainTimer.Init(Timers, id);
  }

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
  desc.ClientWidth = Config.ScreenWidthUsed();
  desc.ClientHeight = Config.ScreenHeightUsed();
  desc.Windowed = Config.WindowMode();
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

void game_system::ReleaseFonts() {
  if (Fonts && TheFontLink.Destroy) TheFontLink.Destroy(Fonts);
  Fonts = nullptr;
}

int game_system::DeInit() {
  if (!Started) return 0;
  Started = false;

  // Step 1.
  LogPrint(0, "game_system::DeInit : Begin");
  // Step 2.
  Timers.RemoveAll();
  // Step 3.
  delete Audio;
  Audio = nullptr;
  // Step 4.
  Input.Release();
  // Step 5.
  if (Video && TheVideoLink.Destroy) TheVideoLink.Destroy(Video);
  Video = nullptr;
  // Step 6: [dialogs: DeleteAllItems]
  // Step 7: config.ini always lands in the program's directory.
  platform::SetCurrentDirectory(ExeDirectory);
  // Step 8: the result is not examined.
  Config.Save("config.ini");
  // Step 9: every font and its glyphs.
  ReleaseFonts();
  // Step 10.
  Texts.Clear();
  // Step 11: [profiler report: prints nothing while no profile records exist]
  // Step 12.
  LogPrint(0, "game_system::DeInit : End");
  // Step 13: the heap report.
  PrintMemoryInfo();
  // Step 14: closes the Lua state.
  delete Script;
  Script = nullptr;
  // Step 15.
  delete Console;
  Console = nullptr;
  return 0;
}

void game_system::RunFrame() {
  // Step 1: this frame's keyboard and mouse; the result is not examined.
  Input.Update();
  // Step 2: [dialogs: ProcessInput, every step]
  // Step 3: at most once per step, when at least one 1/32 s unit passed.
  if (MainTimer.Delta() != 0) {
    // [dialogs: Dialogs.Update(), then Dialogs.Animate()]
  }
  // Step 4: the shell's tick (the world and the music).
  if (TheShellLink.Tick) TheShellLink.Tick();
  // Step 5.
  Render();
}

void game_system::Render() {
  // [dialogs: Dialogs.Draw(Video->Renderer)]
  if (Video && TheVideoLink.Present) TheVideoLink.Present(Video);
}

void game_system::Activate(bool active) {
  Active = active;
  platform::sound_library *sound = platform::TheSoundLibrary();
  if (active) {
    if (sound) sound->Pause(0);
    if (Video && TheVideoLink.Invalidate) TheVideoLink.Invalidate(Video);
    // Time spent inactive is not caught up. Before Init binds the main timer
    // this finds no timer.
    MainTimer.Reset();
  } else {
    if (sound) sound->Pause(1);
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
