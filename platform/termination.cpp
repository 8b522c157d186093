#include "platform/termination.h"

#include <csignal>

namespace platform {

namespace {
volatile std::sig_atomic_t Requested = 0;

extern "C" void OnTerminationSignal(int) { Requested = 1; }
} // namespace

void InstallTerminationHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() { return Requested != 0; }
void RequestTermination() { Requested = 1; }
void ClearTermination() { Requested = 0; }

} // namespace platform
