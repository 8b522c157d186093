// The program's entry point.
#include "app/game_system.h"
#include "app/message_loop.h"
#include "engine/result.h"
#include "platform/instance_lock.h"
#include "platform/termination.h"

#include <cstdio>
#include <new>

int main() {
  // A second copy ends at once and silently, before it opens anything.
  platform::instance_lock lock;
  switch (lock.Acquire("TarmolindeDwerlipo")) {
  case platform::instance_lock::LOCK_Acquired:
    break;
  case platform::instance_lock::LOCK_HeldElsewhere:
    return 0;
  default:
    std::fprintf(stderr, "tarmolinde: %s\n", lock.Error().c_str());
    return 1;
  }
  // SIGTERM and SIGINT end the program through its ordinary shutdown.
  platform::InstallTerminationHandlers();

  TheSystem = new (std::nothrow) game_system(platform::instance{});
  if (!TheSystem) {
    std::fprintf(stderr, "tarmolinde: out of memory\n");
    return 1;
  }
  // A failed start-up has logged its reason; nothing is released.
  if (TheSystem->Init() != RES_Ok) return 1;
  // The front-end on the system's services; the system owns it.
  if (TheSystem->StartShell() != RES_Ok) return 1;

  RunMessageLoop(*TheSystem);

  // The system destroys the shell before its own services.
  delete TheSystem;
  TheSystem = nullptr;
  return 0;
}
