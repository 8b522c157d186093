#include "platform/directories.h"

#include "platform/path_resolver.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace platform {

std::string ExecutablePath() {
  // realpath sizes its result itself, so a path of any length fits.
  char *real = realpath("/proc/self/exe", nullptr);
  if (!real) return {};
  std::string path(real);
  std::free(real);
  return path;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

// The program names folders the Windows way ("data\\worlds", "save").
bool SetCurrentDirectory(const std::string &dir) {
  std::string path = ResolvePath(dir.c_str());
  return !path.empty() && chdir(path.c_str()) == 0;
}

} // namespace platform
