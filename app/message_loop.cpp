#include "app/message_loop.h"

#include "app/game_system.h"
#include "platform/main_window.h"

void RunMessageLoop(game_system &system) {
  platform::main_window *window = system.Window.get();
  if (!window) return;
  for (;;) {
    if (system.Active && !window->Peek()) {
      system.RunFrame();
      continue;
    }
    platform::window_event event;
    if (!window->Get(event)) break;
    window->Dispatch(event);
  }
}
