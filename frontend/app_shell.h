#pragma once
// The game shell as the application object drives it. The application
// object owns the shell once the program has made it (game_system::Shell)
// and destroys it first at shutdown; the window procedure passes every
// activation on to it, and every idle step ticks it (the running session's
// world, then the music).
class app_shell {
public:
  virtual ~app_shell() = default;
  // The application became active (true) or inactive.
  virtual void Activate(bool active) = 0;
  // One idle step of the shell.
  virtual void Tick() = 0;
};
