#include "tests/testing/build_dirs.h"

#include "platform/directories.h"

#include <cstdlib>
#include <filesystem>

namespace testing_support {

std::string BinaryDir() {
  const char *dir = std::getenv("TARMO_BINARY_DIR");
  if (dir && *dir) return dir;
  return std::filesystem::path(platform::ExecutablePath()).parent_path().parent_path().string();
}

} // namespace testing_support
