#include "tests/testing/x_server.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

private_x_server::private_x_server(int depth) : private_x_server(depth, 640, 480) {}

private_x_server::private_x_server(int depth, int width, int height) {
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  int fds[2];
  if (pipe(fds) != 0) return;
  Pid = fork();
  if (Pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (Pid < 0) {
    close(fds[0]);
    return;
  }
  // The number and its new line come in two writes; the server gives up
  // when the second finds the pipe closed, so read up to the new line.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (!number.empty()) Display = ":" + number;
}

private_x_server::~private_x_server() {
  if (Pid > 0) {
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
  }
}

std::string CommandOutput(const std::string &cmd) {
  std::FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  pclose(p);
  return out;
}

} // namespace testing_support
