/*
 * Chooses each device in the same order: the instance's own factory if set, then the backend for
 * Headless, so a factory wins whatever Headless says.
 */
#include "platform/instance.h"

#include "platform/headless_display.h"
#include "platform/input_device.h"
#include "platform/main_window.h"
#include "platform/sdl_display.h"
#include "platform/sound_library.h"

namespace platform {

std::unique_ptr<display> NewMainDisplay(const instance &inst, main_window &window) {
  if (inst.NewDisplay) return inst.NewDisplay(window);
  if (inst.Headless) return std::make_unique<headless_display>();
  return CreateSdlDisplay(static_cast<SDL_Window *>(window.NativeHandle()));
}

std::unique_ptr<input_device> NewMainInput(const instance &inst) {
  if (inst.NewInput) return inst.NewInput();
  if (inst.Headless) return std::make_unique<scripted_input>();
  return CreateSdlInputDevice();
}

std::unique_ptr<sound_library> NewMainSound(const instance &inst) {
  if (inst.NewSound) return inst.NewSound();
  // Both cases share one constructor; Headless only decides which backend it is asked for.
  return CreateSoundLibrary(inst.Headless ? sound_backend::Silent : sound_backend::Automatic);
}

} // namespace platform
