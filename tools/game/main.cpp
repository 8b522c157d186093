// The program's entry point.
#include "engine/game_system.h"
#include "engine/message_loop.h"
#include "graphics/video_link.h"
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

  InstallVideoLink();
  TheSystem = new (std::nothrow) game_system(platform::instance{});
  if (!TheSystem) {
    std::fprintf(stderr, "tarmolinde: out of memory\n");
    return 1;
  }
  // A failed start-up has logged its reason; nothing is released.
  if (TheSystem->Init() != 0) return 1;

  // [shell: TheShell = new game_shell; a non-zero game_shell::Init ends the
  // program with exit code 1 the same way]

  RunMessageLoop(*TheSystem);

  // [shell: delete TheShell before the system]
  delete TheSystem;
  TheSystem = nullptr;
  return 0;
}
