#pragma once
// An X server of its own for a test (Xvfb on a display number it picks
// itself, so tests running side by side never meet), and the output of a
// shell command such as xwd that reads its screen.
#include <string>
#include <sys/types.h>

namespace testing_support {

class private_x_server {
public:
  // A 640 x 480 screen of the depth; Display stays empty when the server
  // does not start.
  explicit private_x_server(int depth);
  // A screen of width x height at the depth.
  private_x_server(int depth, int width, int height);
  ~private_x_server();
  private_x_server(const private_x_server &) = delete;
  private_x_server &operator=(const private_x_server &) = delete;

  std::string Display; // ":<number>"

private:
  pid_t Pid = -1;
};

// What the command writes to its standard output.
std::string CommandOutput(const std::string &cmd);

} // namespace testing_support
