#pragma once
// The main window without a display, driven by a test: it queues the
// messages the test pushes, and calls the test's hooks where the real loop
// would find its queue empty.
#include "platform/main_window.h"

#include <deque>
#include <functional>

namespace platform {

class headless_window : public main_window {
public:
  bool Create(const window_desc &desc) override;
  void Destroy() override;
  bool Exists() const override { return Alive; }

  // With an empty queue Peek first calls OnIdle, which may push messages.
  bool Peek() override;
  // With an empty queue Get calls OnWait. When the queue is still empty the
  // real loop would sleep for ever; here Get sets Starved and answers false,
  // so a test that forgot to end its script ends rather than hangs.
  bool Get(window_event &event) override;

  void Push(const window_event &event) { Queue.push_back(event); }
  void PushActivate(bool active) { Push({WE_Activate, active ? 1 : 0}); }

  // Scripting.
  std::function<void(headless_window &)> OnIdle;
  std::function<void(headless_window &)> OnWait;
  bool FailCreate = false; // Create refuses, as a system without a display does

  // What happened.
  bool Created = false;
  bool Starved = false;
  int Waits = 0; // Get calls that found the queue empty

private:
  std::deque<window_event> Queue;
  bool Alive = false;
};

} // namespace platform
