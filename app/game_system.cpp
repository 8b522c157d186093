#include "app/game_system.h"

#include "engine/audio/audio_system.h"
#include "engine/log/console.h"
#include "engine/log/log.h"
#include "engine/log/platform_log_bridge.h"
#include "engine/memory/memory_manager.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "engine/script/script_interpreter.h"
#include "engine/text/resource.h"
#include "engine/trig_tables.h"
#include "frontend/app_shell.h"
#include "frontend/hud/hud.h"
#include "frontend/ingame/game_dialog.h"
#include "frontend/menus/menu_work_functions.h"
#include "frontend/script/script_interface.h"
#include "frontend/shell/game_shell.h"
#include "graphics/effects/texture_source.h"
#include "graphics/images/image_loader.h"
#include "graphics/renderer.h"
#include "graphics/video_device.h"
#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/input_device.h"
#include "platform/main_window.h"
#include "platform/sound_library.h"

#include <new>

game_system *TheSystem = nullptr;

std::string ProgramDirectoryOf(const std::string &path) {
  std::string::size_type cut = path.rfind('/');
  if (cut == std::string::npos || cut == 0) return {};
  return path.substr(0, cut);
}

namespace {

// The progress indicator draws into the display's renderer and shows the
// frame through the application's render step.
class render_step : public progress_output {
public:
  explicit render_step(game_system &system) : System(system) {}
  renderer *Target() override { return System.Video ? System.Video->Renderer.get() : nullptr; }
  int ScreenWidth() override { return System.Video ? System.Video->Width : 0; }
  int ScreenHeight() override { return System.Video ? System.Video->Height : 0; }
  void Render() override { System.Render(); }

private:
  game_system &System;
};

// The texture effect's textures: the running level's, through the shell
// once the program has made it.
class shell_textures : public texture_source {
public:
  explicit shell_textures(game_system &system) : System(system) {}
  const sprite_array *PickTexture() override { return System.Shell ? System.Shell->PickTexture() : nullptr; }

private:
  game_system &System;
};

// What the scripts reach of the application.
class script_access : public script_host {
public:
  explicit script_access(game_system &system) : System(system) {}
  game_shell *Shell() override { return dynamic_cast<game_shell *>(System.Shell.get()); }
  int ScreenWidth() override { return System.Video ? System.Video->Width : 0; }
  int ScreenHeight() override { return System.Video ? System.Video->Height : 0; }
  void ExitProgram() override {
    if (System.Window) System.Window->Destroy();
  }

private:
  game_system &System;
};

} // namespace

struct script_parts {
  explicit script_parts(game_system &system)
      : Host(system), Dialogs(system.Dialogs, Host), Shell(system.Dialogs, Host) {}
  script_access Host;
  dialog_script_interface Dialogs;
  shell_script_interface Shell;
};

game_system::game_system(const platform::instance &instance) : Instance(instance) {
  // Every front-end module's work functions, before any script sees the
  // table.
  AddShellWorkFunctions(Dialogs.WorkFunctions);
  AddInGameWorkFunctions(Dialogs.WorkFunctions);
  AddHudWorkFunctions(Dialogs.WorkFunctions);
  AddMenuWorkFunctions(Dialogs.WorkFunctions);
  Dialogs.Services.Input = &Input;
  Dialogs.Services.Texts = &Texts;
  Dialogs.Services.Fonts = &Fonts;
  Dialogs.Services.Config = &Config;
  Progress.SetOutput(std::make_unique<render_step>(*this));
}

game_system::~game_system() {
  // The shell is destroyed before the system's own services.
  Shell.reset();
  DeInit();
  Fonts.Clear();
}

int game_system::Init() {
  Started = true;
  EnterProgramDirectory();
  BuildTrigTables();
  LoadSettings();
  OpenConsole();

  LogPrint(LOG_StartUp, "game_system::Init : Begin Initialization");
  LogPrint(LOG_StartUp, "game_system::Init : Init Script Interpreter");
  OpenScript();

  LogPrint(LOG_StartUp, "game_system::Init : Load Texts");
  if (!Texts.LoadResource(RESOURCE_InterfaceTexts)) return InitError();

  LogPrint(LOG_StartUp, "game_system::Init : Init Main Window");
  if (CreateMainWindow() != RES_Ok) return InitError();

  LogPrint(LOG_StartUp, "game_system::Init : Init Video");
  OpenVideo();

  LogPrint(LOG_StartUp, "game_system::Init : Init Input");
  if (!OpenInput()) return InitError();

  LogPrint(LOG_StartUp, "game_system::Init : Init Audio");
  OpenAudio();
  Dialogs.Services.Audio = Audio.get();

  StartMainTimer();
  SeedRandomTable();
  LogPrint(LOG_StartUp, "game_system::Init : End Initialization");
  return RES_Ok;
}

int game_system::StartShell() {
  if (!Started || !Script || !Video || !Audio) {
    LogPrint(LOG_Error, "game_system::StartShell : the system is not started");
    return RES_Fail;
  }
  auto shell =
      std::make_unique<game_shell>(shell_services{Dialogs, *Script, *Video, *Audio, Fonts, Texts, Config,
                                                  Progress, Input, Timers, ExeDirectory, Window.get()});
  game_shell &made = *shell;
  Shell = std::move(shell);
  return made.Init();
}

int game_system::InitError() {
  // Nothing already made is released: the process ends.
  LogPrint(LOG_StartUp, "game_system::Init : Initialization Error!");
  return RES_Fail;
}

// The program's directory becomes the current directory; at the root, or
// without a directory in the path, the current one is the program's.
void game_system::EnterProgramDirectory() {
  std::string path = Instance.ModulePath.empty() ? platform::ExecutablePath() : Instance.ModulePath;
  ExeDirectory = ProgramDirectoryOf(path);
  if (!ExeDirectory.empty())
    platform::SetCurrentDirectory(ExeDirectory);
  else
    ExeDirectory = platform::CurrentDirectory();
}

// config.ini over the defaults. Its result is not examined: a missing or
// unreadable file leaves the defaults.
void game_system::LoadSettings() {
  Config.SetDefaults();
  Config.Load("config.ini");
}

// The console, and with it a fresh console.log. Every line logged from here
// on goes to it, the platform layer's too.
void game_system::OpenConsole() {
  Console.reset(new (std::nothrow) console(Config.LogFile()));
  Console->SetLevels(Config.MinLevelUsed(), Config.MaxLevelUsed());
  SetLogConsole(Console.get());
  ConnectPlatformLog();
}

// The Lua state, with the script interface: each layer's part is named here
// (static registrations would be dropped from the static libraries), the
// dialogs' first, then the shell's.
void game_system::OpenScript() {
  if (!ScriptParts) ScriptParts = std::make_unique<script_parts>(*this);
  Script.reset(new (std::nothrow) script_interpreter);
  Script->RegisterInterface({&ScriptParts->Dialogs, &ScriptParts->Shell});
  Dialogs.Services.Script = Script.get();
}

int game_system::CreateMainWindow() {
  // Held before it is made: the window may deliver its first activation
  // while it is being shown.
  Window = platform::NewMainWindow(Instance);
  if (!Window) {
    LogPrint(LOG_Error, "game_system::CreateMainWindow : %s", "no window");
    return RES_Fail;
  }
  platform::window_desc desc;
  desc.Title = "Tarmolinde";
  desc.ClientWidth = Config.ScreenWidthUsed();
  desc.ClientHeight = Config.ScreenHeightUsed();
  desc.Windowed = Config.WindowMode();
  desc.Procedure = MainWindowProc;
  if (!Window->Create(desc)) {
    LogPrint(LOG_Error, "game_system::CreateMainWindow : %s", Window->Error().c_str());
    Window.reset();
    return RES_Fail;
  }
  return RES_Ok;
}

// The display on the main window, cleared; the window hides the system
// cursor itself. The outcome is not tested: without a display nothing is
// drawn. The device hands whatever loads graphics for the screen its
// services: the image files sprites build their pixels from, the loading
// bar and the running level's textures.
void game_system::OpenVideo() {
  SourceImages.reset(new (std::nothrow) image_file_loader);
  LevelTextures.reset(new (std::nothrow) shell_textures(*this));
  Video.reset(new (std::nothrow) video_device(
      platform::NewMainDisplay(Instance, *Window), Config.WindowMode(), Config.ScreenWidthUsed(),
      Config.ScreenHeightUsed(), graphics_services{SourceImages.get(), &Progress, LevelTextures.get()}));
  if (Video) Video->ClearPrimary();
}

bool game_system::OpenInput() {
  if (Input.Init(platform::NewMainInput(Instance), 0, Config.ScreenWidthUsed() - 1, 0,
                 Config.ScreenHeightUsed() - 1, 0, 10, Config.WindowMode()) != RES_Ok) {
    LogPrint(LOG_Error, "game_system::Init : no keyboard and mouse");
    return false;
  }
  return true;
}

// The outcome is not tested: without a sound device everything plays
// silently.
void game_system::OpenAudio() {
  Audio.reset(new (std::nothrow) audio_system(platform::NewMainSound(Instance),
                                              reinterpret_cast<intptr_t>(Window.get()), &Config));
}

void game_system::StartMainTimer() {
  int id = Timers.FirstFreeId();
  Timers.Add(id, 32.0);
  MainTimer.Init(Timers, id);
}

// The random table's two positions, from two separate reads of the clock.
void game_system::SeedRandomTable() {
  random_index = int(PlatformTimeMs() & 255);
  random_index2 = int(PlatformTimeMs() & 255);
}

int game_system::DeInit() {
  if (!Started) return RES_Ok;
  Started = false;

  LogPrint(LOG_StartUp, "game_system::DeInit : Begin");
  Timers.RemoveAll();
  Dialogs.Services.Audio = nullptr;
  Audio.reset();
  Input.Release();
  Video.reset();
  SourceImages.reset();
  LevelTextures.reset();
  Dialogs.DeleteAllItems();
  // config.ini always lands in the program's directory; the result is not
  // examined.
  platform::SetCurrentDirectory(ExeDirectory);
  Config.Save("config.ini");
  // Every font and its glyphs.
  Fonts.Clear();
  Texts.Clear();
  LogPrint(LOG_StartUp, "game_system::DeInit : End");
  PrintMemoryInfo();
  // Closes the Lua state.
  Dialogs.Services.Script = nullptr;
  Script.reset();
  if (LogConsole() == Console.get()) SetLogConsole(nullptr);
  Console.reset();
  return RES_Ok;
}

void game_system::RunFrame() {
  // This frame's keyboard and mouse; the result is not examined.
  Input.Update();
  // Print Screen released: a screenshot of the last frame, beside the
  // program.
  if (Input.Keys[SCAN_PrintScreen] == KEY_Released && Video) Video->SaveScreenshot(ExeDirectory);
  // The frame's mouse and key changes become item messages on every step.
  Dialogs.ProcessInput();
  // Once per step in which at least one 1/32 s unit passed, however many.
  if (MainTimer.Delta() != 0) {
    Dialogs.Update();
    Dialogs.Animate();
  }
  // The shell's tick: the world and the music.
  if (Shell) Shell->Tick();
  Render();
}

void game_system::Render() {
  if (!Video) return;
  if (Video->Renderer) Dialogs.Draw(*Video->Renderer);
  Video->Present();
}

void game_system::Activate(bool active) {
  Active = active;
  platform::sound_library *sound = platform::TheSoundLibrary();
  if (active) {
    if (sound) sound->Pause(0);
    if (Video) Video->Invalidate();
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
    if (system) {
      system->Activate(active);
      if (system->Shell) system->Shell->Activate(active);
    }
    return 0;
  }
  case platform::WE_Close:
    // Close box, Alt+F4, the window menu: ignored. Only the exits offered by
    // the menus end the program.
    return 1;
  case platform::WE_Terminate:
    // SIGTERM or SIGINT: the program ends as through its own exit.
    LogPrint(LOG_StartUp, "MainWindowProc : termination requested");
    if (system && system->Window) system->Window->Destroy();
    return 0;
  default:
    return 0;
  }
}
