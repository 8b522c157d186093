#pragma once
// The game shell lives above the engine. While it exists it plugs into the
// window procedure (activation) and the idle step (its tick) through these
// calls, set when the shell is created and cleared when it goes; both null
// while there is no shell.
struct shell_link {
  void (*Activate)(bool active) = nullptr;
  void (*Tick)() = nullptr;
};

extern shell_link TheShellLink;
