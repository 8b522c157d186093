#pragma once
// The front-end's test bench: every service the game shell uses, headless
// (a headless display, input states set by hand, the silent sound library,
// the interface texts), a fake clock, a temporary program folder, every
// work function, and a game_shell on them; UseScriptInterface registers
// the script interface. A test writes its interface script and levels into
// the folder, sets key and mouse states and runs frames.
//
//   frontend_fixture::bench b;
//   b.WriteScript("function Shell_Init() end function Dlg_Game() end");
//   b.Shell->Init();
//   level_builder level("Test", 1024, 1024); ...
//   ASSERT_EQ(b.BuildLevel(level, "test.lvl"), RES_Ok);
//   ASSERT_EQ(b.Shell->StartLevel("test.lvl"), RES_Ok);
//   b.Frames(10);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_system.h"
#include "dialogs/progress_indicator.h"
#include "engine/audio/audio_system.h"
#include "engine/config/config.h"
#include "engine/input_system.h"
#include "engine/script/script_interpreter.h"
#include "engine/text/text_table.h"
#include "engine/timer.h"
#include "frontend/script/script_interface.h"
#include "frontend/shell/game_shell.h"
#include "graphics/display_format.h"
#include "graphics/images/image_loader.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "graphics/video_device.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "platform/silent_sound_library.h"
#include "tests/frontend/frontend_fixture_parts.h"
#include "tests/testing/temp_dir.h"

class level_builder;

namespace frontend_fixture {

// What the bench's scripts reach: its shell, its screen size; the exit is
// counted.
class bench_host : public script_host {
public:
  bench_host(std::unique_ptr<game_shell> &shell, video_device &video) : ShellSlot(shell), Video(video) {}
  game_shell *Shell() override { return ShellSlot.get(); }
  int ScreenWidth() override { return Video.Width; }
  int ScreenHeight() override { return Video.Height; }
  void ExitProgram() override { ++Exits; }
  int Exits = 0;

private:
  std::unique_ptr<game_shell> &ShellSlot;
  video_device &Video;
};

class bench {
public:
  static constexpr int BENCH_Width = 640, BENCH_Height = 480;

  // The services, then the shell (not yet Init). The clock starts at
  // startMs milliseconds.
  explicit bench(int width = BENCH_Width, int height = BENCH_Height, int64_t startMs = 1000);
  // The shell goes first (as in the program), then the items, then the
  // rest.
  ~bench();
  bench(const bench &) = delete;
  bench &operator=(const bench &) = delete;

  // The host path of a name inside the program folder (forward slashes).
  std::string File(const std::string &name) const { return Dir.File(name); }
  // Writes the bytes to the name inside the program folder, making its
  // folders; false on failure.
  bool WriteFile(const std::string &name, const std::string &bytes) const;
  // data/scripts/Interface.lua.
  bool WriteScript(const std::string &source) const {
    return WriteFile("data/scripts/Interface.lua", source);
  }
  // Writes the level into data/worlds: level_builder::Write's answer.
  int BuildLevel(level_builder &level, const char *levelFile) const;
  // A small level of SQUAD_Units soldiers of side 1 on open ground, the
  // first walking across the map, and posts (obstacles) in rows, into
  // data/worlds: RES_Ok or the failing step's code. With a sound, the
  // level's sound list names that file of data/worlds (which the caller
  // writes).
  static constexpr int SQUAD_Units = 4;
  int BuildSquadLevel(const char *levelFile, const char *baseName = "squad", int posts = 0,
                      const char *sound = nullptr) const;

  // Input of the next frame. Keys and buttons take KEY_ states; a key or
  // button pressed in one frame is held in the next, a released one up.
  void Key(int code, uint8_t state) { Input.Keys[code] = state; }
  void Button(int button, uint8_t state) { Input.Buttons[button] = state; }
  void Mouse(int x, int y);
  // A script that defines Shell_Init, Dlg_Game (item 700 with GameDialog,
  // which needs UseScriptInterface) and Shell_MainMenu (counting its calls
  // in the Lua global MainMenus), plus the extra source.
  bool WriteGameScript(const std::string &extra = "") const;
  // The value of a Lua global number (0 when it is none).
  int LuaNumber(const char *global);

  // A key pressed in one frame and released in the next.
  void TapKey(int code);
  // n main-loop passes: the clock moves on by stepMs, then the input pass,
  // the dialogs' update and animation, the shell's tick and the frame.
  void Frames(int n = 1, int64_t stepMs = 32);
  // The sound calls made since the last call ("Name arg ...").
  std::vector<std::string> TakeSounds();
  platform::silent_sound_library &Sounds();

  // The source images the bench's display hands the shell: those of the
  // loader a test points it at, none while it points nowhere.
  struct chosen_images : image_loader {
    std::unique_ptr<sprite> Load(const char *name, int frame, const char *archive, int *frameCount) override {
      return Chosen ? Chosen->Load(name, frame, archive, frameCount) : nullptr;
    }
    void CloseStreams() override {
      if (Chosen) Chosen->CloseStreams();
    }
    image_loader *Chosen = nullptr;
  };

  platform::fake_clock Clock;
  testing_support::temp_dir Dir;
  scoped_display_format Format{DisplayFormat()};
  chosen_images Images;
  platform::headless_display *Display;
  video_device Video;
  input_system Input;
  config Config;
  text_table Texts;
  font_list Fonts;
  timer_list Timers;
  script_interpreter Script;
  audio_system Audio{platform::CreateSoundLibrary(platform::sound_backend::Silent)};
  dialog_system Dialogs;
  progress_indicator Progress{Dialogs};
  std::unique_ptr<game_shell> Shell;
  // Registers the script interface on the bench's host (once, before any
  // script runs): the interface script can then build dialogs.
  void UseScriptInterface();

  // The script interface of UseScriptInterface.
  bench_host Host{Shell, Video};
  dialog_script_interface DialogPart{Dialogs, Host};
  shell_script_interface ShellPart{Dialogs, Host};

private:
  void ReleaseInput();
};

} // namespace frontend_fixture
