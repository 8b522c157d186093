#pragma once
// What the program runs on, and the one place that picks its backends: the
// desktop (SDL window, display and input; OpenAL sound) or headless (a
// window of memory, scripted input, no sound output), which is what tests
// use. game_system keeps one as its Instance and makes every device through
// it.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class display;
class input_device;
class main_window;
class sound_library;

struct instance {
  bool Headless = false;
  // Path of the program's file; empty: the running executable. Tests point
  // it into a temporary directory, which then becomes the program directory.
  std::string ModulePath;
  // Each makes one device in place of the backend Headless picks; empty:
  // that backend. Tests set them to keep hold of a device they script.
  std::function<std::unique_ptr<main_window>()> NewWindow;
  std::function<std::unique_ptr<display>(main_window &window)> NewDisplay;
  std::function<std::unique_ptr<input_device>()> NewInput;
  std::function<std::unique_ptr<sound_library>()> NewSound;
};

// The devices of the instance (the window's is NewMainWindow, main_window.h).
// The display shows its picture in the window; null when the backend cannot
// show it there.
std::unique_ptr<display> NewMainDisplay(const instance &inst, main_window &window);
// The keyboard and mouse; the window must exist.
std::unique_ptr<input_device> NewMainInput(const instance &inst);
// The sound library, not yet open; the desktop's plays silently when no
// audio device opens.
std::unique_ptr<sound_library> NewMainSound(const instance &inst);

} // namespace platform
