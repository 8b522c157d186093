/*
 * Serves a window's messages from memory: Peek and Get try the base class's internal messages
 * first, then the queue, with the hooks giving a test its chance to act.
 */
#include "platform/headless_window.h"

namespace platform {

std::unique_ptr<main_window> NewHeadlessWindow() {
  return std::make_unique<headless_window>();
}

bool headless_window::Create(const window_desc &desc) {
  if (FailCreate) {
    Reason = "no display";
    return false;
  }
  Desc = desc;
  Alive = true;
  Created = true;
  return true;
}

void headless_window::Destroy() {
  if (!Alive) return;
  // Cleared before the dispatch, so a procedure that calls Destroy again returns at once.
  Alive = false;
  Dispatch({WE_Destroy, 0});
}

bool headless_window::Peek() {
  if (InternalPending()) return true;
  if (Queue.empty() && OnIdle) OnIdle(*this);
  return !Queue.empty() || InternalPending();
}

bool headless_window::Get(window_event &event) {
  for (int round = 0; round < 2; ++round) {
    int internal = TakeInternal(event);
    if (internal != 0) return internal > 0;
    if (!Queue.empty()) {
      event = Queue.front();
      Queue.pop_front();
      return true;
    }
    // Only the first round waits; the second looks again at what OnWait left.
    if (round == 0) {
      ++Waits;
      if (OnWait) OnWait(*this);
    }
  }
  Starved = true;
  return false;
}

} // namespace platform
