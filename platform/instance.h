#pragma once
// What the program runs on. game_system keeps one as its Instance; the main
// window and the devices made after it pick their backend by it: the
// desktop (SDL, OpenAL) or headless (no display, no sound output), which is
// what tests use.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class main_window;

struct instance {
  bool Headless = false;
  // Path of the program's file; empty: the running executable. Tests point
  // it into a temporary directory, which then becomes the program directory.
  std::string ModulePath;
  // Makes the main window; empty: the backend Headless picks.
  std::function<std::unique_ptr<main_window>()> NewWindow;
};

} // namespace platform
