#include "tests/play/play_fixture.h"

#include <filesystem>
#include <string>

#include "app/game_system.h"
#include "dialogs/dialog_item.h"
#include "dialogs/progress_indicator.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "frontend/shell/game_shell.h"
#include "graphics/video_device.h"
#include "platform/headless_display.h"
#include "platform/input_device.h"
#include "platform/main_window.h"
#include "tests/testing/build_dirs.h"
#include "tests/testing/console_log.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace play {

namespace {

// config.ini is UTF-16LE with its byte-order mark.
std::string Utf16(const std::string &ascii) {
  std::string out = "\xff\xfe";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

} // namespace

bool InstallGame(const std::string &dir, int width, int height) {
  const fs::path build = testing_support::BinaryDir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::exists(build / "Data.arh") || !fs::exists(build / "data" / "scripts" / "Interface.lua"))
    return false;
  fs::copy_file(build / "Data.arh", fs::path(dir) / "Data.arh", fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  fs::copy(build / "data", fs::path(dir) / "data",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  fs::create_directories(fs::path(dir) / "save", ec);
  const std::string ini = "Video.WindowMode = on\r\nVideo.ScreenWidth = " + std::to_string(width) +
                          "\r\nVideo.ScreenHeight = " + std::to_string(height) + "\r\n";
  return testing_support::WriteFileBytes(dir + "/config.ini", Utf16(ini));
}

// The application's render step for the loading screen, passed on to the
// system, keeping the frame it draws at the chosen percentage.
class headless_game::loading_capture : public progress_output {
public:
  explicit loading_capture(headless_game &game) : Game(game) {}
  renderer *Target() override { return Game.System->Video ? Game.System->Video->Renderer.get() : nullptr; }
  int ScreenWidth() override { return Game.System->Video ? Game.System->Video->Width : 0; }
  int ScreenHeight() override { return Game.System->Video ? Game.System->Video->Height : 0; }
  void Render() override {
    Game.System->Render();
    ++Game.LoadingRenders;
    if (Game.LoadingFrame.empty() && Game.System->Progress.Value() >= Game.CaptureAt)
      Game.LoadingFrame = Game.Frame();
  }

private:
  headless_game &Game;
};

headless_game::headless_game(int width, int height) : Width(width), Height(height) {}

headless_game::~headless_game() {
  Owned.reset();
  if (TheSystem == System) TheSystem = nullptr;
}

int headless_game::Start() {
  if (ProgramDir == Dir.Path() && !InstallGame(Dir.Path(), Width, Height)) return RES_Fail;
  platform::instance inst;
  inst.Headless = true;
  inst.ModulePath = ProgramDir + "/tarmolinde";
  inst.NewInput = [this]() {
    auto in = std::make_unique<platform::scripted_input>();
    Input = in.get();
    return std::unique_ptr<platform::input_device>(std::move(in));
  };
  Owned = std::make_unique<game_system>(inst);
  System = Owned.get();
  TheSystem = System;
  System->Progress.SetOutput(std::make_unique<loading_capture>(*this));
  if (System->Init() != RES_Ok || System->StartShell() != RES_Ok) return RES_Fail;
  Input->CursorX = Width / 2;
  Input->CursorY = Height / 2;
  Frames(1);
  return Shell() ? RES_Ok : RES_Fail;
}

void headless_game::Frames(int n, int64_t stepMs) {
  for (int i = 0; i < n; ++i) {
    Clock.AdvanceMs(stepMs);
    System->RunFrame();
  }
}

void headless_game::MoveMouse(int x, int y) {
  Input->CursorX = x;
  Input->CursorY = y;
  Frames(1);
}

void headless_game::Click(int x, int y, int button) {
  // The mouse rests a frame first, as a hand does: the in-game screen
  // takes the object under the cursor from the frame before the press.
  MoveMouse(x, y);
  Frames(1);
  Input->Mouse.Buttons[button] = 0x80;
  Frames(1);
  Input->Mouse.Buttons[button] = 0;
  Frames(1);
}

void headless_game::Drag(int x0, int y0, int x1, int y1) {
  MoveMouse(x0, y0);
  Frames(1);
  Input->Mouse.Buttons[0] = 0x80;
  Frames(1);
  MoveMouse((x0 + x1) / 2, (y0 + y1) / 2);
  MoveMouse(x1, y1);
  Input->Mouse.Buttons[0] = 0;
  Frames(1);
}

void headless_game::Press(uint8_t code, uint8_t modifier) {
  if (modifier) Hold(modifier);
  Hold(code);
  Release(code);
  if (modifier) Release(modifier);
}

void headless_game::Hold(uint8_t code) {
  Input->Press(code);
  Frames(1);
}

void headless_game::Release(uint8_t code) {
  Input->Release(code);
  Frames(1);
}

const std::vector<uint16_t> &headless_game::Frame() const {
  return static_cast<platform::headless_display &>(*System->Video->Display).Presented();
}

std::vector<std::string> headless_game::Log() const {
  return testing_support::ReadConsoleLog(ProgramDir + "/console.log");
}

std::vector<std::string> headless_game::Errors() const {
  return ErrorLines(ProgramDir + "/console.log");
}

std::string Joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &l : lines)
    all += l + "\n";
  return all;
}

std::vector<std::string> ErrorLines(const std::string &consoleLog) {
  // A line of the error level is indented by six blanks.
  std::vector<std::string> errors;
  for (const std::string &line : testing_support::ReadConsoleLog(consoleLog)) {
    if (line.find("DeInit : End") != std::string::npos) break;
    if (line.size() > 6 && line.compare(0, 6, "      ") == 0 && line[6] != ' ')
      errors.push_back(line.substr(6));
  }
  return errors;
}

game_shell *headless_game::Shell() const {
  return System ? dynamic_cast<game_shell *>(System->Shell.get()) : nullptr;
}

world *headless_game::World() const {
  game_shell *shell = Shell();
  return shell && shell->Session() ? shell->Session()->World() : nullptr;
}

uint64_t headless_game::Hash() const {
  world *w = World();
  return w ? w->StateHash() : 0;
}

dialog_item *headless_game::Item(int id) const {
  return System->Dialogs.FindItem(id);
}

bool headless_game::Shown(int id) const {
  dialog_item *item = Item(id);
  return item && (item->Flags & IF_Visible);
}

headless_game::random_positions headless_game::Random() const {
  return {random_index, random_index2};
}

uint64_t headless_game::HashAt(random_positions at) const {
  const random_positions now = Random();
  random_index = at.First;
  random_index2 = at.Second;
  const uint64_t h = Hash();
  random_index = now.First;
  random_index2 = now.Second;
  return h;
}

int headless_game::RunState() const {
  game_shell *shell = Shell();
  return shell && shell->Session() ? shell->Session()->RunState() : 0;
}

} // namespace play

namespace play {

bool headless_game::WindowOpen() const {
  return System && System->Window && System->Window->Exists();
}

bool headless_game::HasFile(const std::string &name) const {
  return fs::exists(ProgramDir + "/" + name);
}

} // namespace play
