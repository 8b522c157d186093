#include "platform/termination.h"

#include <SDL.h>
#include <csignal>

namespace platform {

namespace {
volatile std::sig_atomic_t Requested = 0;

extern "C" void OnTerminationSignal(int) {
  Requested = 1;
}
} // namespace

void InstallTerminationHandlers() {
  // SDL would otherwise install handlers of its own when its events start,
  // turning the signals into a quit event that the window ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() {
  return Requested != 0;
}
void RequestTermination() {
  Requested = 1;
}
void ClearTermination() {
  Requested = 0;
}

} // namespace platform
