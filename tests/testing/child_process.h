#pragma once
// A program started by a test, with its own environment and directory. The
// object ends the program (SIGKILL) if it still runs when the object goes.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class child_process {
public:
  child_process() = default;
  ~child_process();
  child_process(const child_process &) = delete;
  child_process &operator=(const child_process &) = delete;

  // argv[0] is the program's path. set: "NAME=value" entries added to this
  // process's environment; unset: names removed from it. stdout and stderr
  // go to the file output when given.
  bool Start(const std::vector<std::string> &argv, const std::vector<std::string> &set = {},
             const std::vector<std::string> &unset = {}, const std::string &cwd = {},
             const std::string &output = {});
  void Signal(int sig);
  // Waits at most timeoutMs. The exit code (128 + n for a death by signal
  // n), or -1 when the program still runs.
  int Wait(int timeoutMs);
  bool Running();
  pid_t Pid() const { return Child; }

private:
  pid_t Child = -1;
  int Status = -1;
};

// Runs a shell command and answers its standard output (empty on failure).
std::string ShellOutput(const std::string &command);

// Polls check every 50 ms until it is true or timeoutMs passed.
template <typename F> bool WaitFor(F check, int timeoutMs);

} // namespace testing_support

#include <chrono>
#include <thread>

template <typename F> bool testing_support::WaitFor(F check, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (check()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
