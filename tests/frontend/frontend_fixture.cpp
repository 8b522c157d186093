#include "tests/frontend/frontend_fixture.h"

#include <filesystem>

#include "engine/text/resource.h"
#include "tools/level_builder/level_builder.h"

namespace frontend_fixture {

bench::bench(int width, int height, int64_t startMs)
    : Clock(startMs * 1000), Display(nullptr),
      Video(
          [this] {
            auto d = std::make_unique<platform::headless_display>(false);
            Display = d.get();
            return d;
          }(),
          true, width, height, graphics_services{nullptr, &Progress, nullptr}) {
  Config.SetDefaults();
  Texts.LoadResource(RESOURCE_InterfaceTexts);
  Dialogs.Services.Input = &Input;
  Dialogs.Services.Texts = &Texts;
  Dialogs.Services.Fonts = &Fonts;
  Dialogs.Services.Script = &Script;
  Dialogs.Services.Audio = &Audio;
  Dialogs.Services.Config = &Config;
  Shell = std::make_unique<game_shell>(shell_services{Dialogs, Script, Video, Audio, Fonts, Texts, Config,
                                                      Progress, Input, Timers, Dir.Path()});
}

bench::~bench() {
  Shell.reset();
  Dialogs.DeleteAllItems();
}

bool bench::WriteFile(const std::string &name, const std::string &bytes) const {
  const std::filesystem::path path = File(name);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return testing_support::WriteFileBytes(path.string(), bytes);
}

int bench::BuildLevel(level_builder &level, const char *levelFile) const {
  std::error_code ec;
  std::filesystem::create_directories(File("data/worlds"), ec);
  return level.Write(File("data/worlds"), levelFile);
}

void bench::Mouse(int x, int y) {
  Input.Motion.x = x - Input.Position.x;
  Input.Motion.y = y - Input.Position.y;
  Input.Position.x = x;
  Input.Position.y = y;
}

void bench::TapKey(int code) {
  Key(code, KEY_Pressed);
  Frames(1);
  Key(code, KEY_Released);
  Frames(1);
}

void bench::Frames(int n, int64_t stepMs) {
  for (int i = 0; i < n; ++i) {
    Clock.AdvanceMs(stepMs);
    Dialogs.ProcessInput();
    Dialogs.Update();
    Dialogs.Animate();
    if (Shell) Shell->Tick();
    Dialogs.Draw(*Video.Renderer);
    Video.Present();
    ReleaseInput();
  }
}

void bench::ReleaseInput() {
  Input.Motion.x = Input.Motion.y = Input.Motion.z = 0;
  for (uint8_t &b : Input.Buttons)
    b = b == KEY_Pressed ? uint8_t(KEY_Held) : b == KEY_Released ? uint8_t(KEY_Up) : b;
  for (uint8_t &k : Input.Keys)
    k = k == KEY_Pressed ? uint8_t(KEY_Held) : k == KEY_Released ? uint8_t(KEY_Up) : k;
}

platform::silent_sound_library &bench::Sounds() {
  return static_cast<platform::silent_sound_library &>(*Audio.Library());
}

std::vector<std::string> bench::TakeSounds() {
  std::vector<std::string> calls = Sounds().Calls();
  Sounds().ClearCalls();
  return calls;
}

} // namespace frontend_fixture
