/*
 * Makes the window the instance asks for, and turns the quit and termination flags into answers
 * for Peek and Get.
 */
#include "platform/main_window.h"

#include "platform/termination.h"

namespace platform {

std::unique_ptr<main_window> NewMainWindow(const instance &inst) {
  if (inst.NewWindow) return inst.NewWindow();
  return inst.Headless ? NewHeadlessWindow() : NewSdlWindow();
}

bool main_window::InternalPending() const {
  return QuitPosted || (TerminationRequested() && !TerminateSent);
}

int main_window::TakeInternal(window_event &event) {
  // Quit goes first and is used up; a termination request waits for the next call.
  if (QuitPosted) {
    QuitPosted = false;
    return -1;
  }
  if (TerminationRequested() && !TerminateSent) {
    TerminateSent = true;
    event = {WE_Terminate, 0};
    return 1;
  }
  return 0;
}

} // namespace platform
