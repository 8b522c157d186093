/*
 * Starts a program with fork and execve and follows it by polling waitpid. Running is where the
 * exit is collected and stored in Status; Signal, Wait and the destructor ask it first, so a
 * process already collected is not signalled.
 */
#include "tests/testing/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testing_support {

child_process::~child_process() {
  if (Running()) {
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
  }
}

bool child_process::Start(const std::vector<std::string> &argv, const std::vector<std::string> &set,
                          const std::vector<std::string> &unset, const std::string &cwd,
                          const std::string &output) {
  // Child is never reset, so an object starts one program at most, even after that program has
  // ended.
  if (argv.empty() || Child > 0) return false;
  // Everything the child needs is prepared before the fork.
  std::vector<std::string> env;
  // Names about to be set are dropped as well as the unset ones, so the child sees no name twice.
  for (char **e = environ; *e; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const std::string &u : unset)
      drop |= (u == name);
    for (const std::string &s : set)
      drop |= (s.substr(0, s.find('=')) == name);
    if (!drop) env.push_back(entry);
  }
  for (const std::string &s : set)
    env.push_back(s);
  // These pointers lead into env and argCopy, which must stay unchanged until execve.
  std::vector<char *> envp, args;
  for (std::string &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (std::string &a : argCopy)
    args.push_back(a.data());
  args.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // _exit skips the exit handlers and stdio buffers copied from the test process.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    if (!output.empty()) {
      int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
      }
    }
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  Child = pid;
  Status = -1;
  return true;
}

void child_process::Signal(int sig) {
  if (Running()) kill(Child, sig);
}

bool child_process::Running() {
  // A Status of 0 or more means the exit was collected, and a second waitpid would fail.
  if (Child <= 0 || Status >= 0) return false;
  int st = 0;
  pid_t r = waitpid(Child, &st, WNOHANG);
  if (r == 0) return true;
  // Death by SIGTERM (15) gives 143; a failed waitpid is recorded as 255.
  if (r == Child)
    Status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  else
    Status = 255;
  return false;
}

int child_process::Wait(int timeoutMs) {
  if (Child <= 0) return -1;
  WaitFor([this] { return !Running(); }, timeoutMs);
  return Running() ? -1 : Status;
}

std::string ShellOutput(const std::string &command) {
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

} // namespace testing_support
