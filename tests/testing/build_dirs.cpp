/*
 * Looks for each directory in the environment first and falls back to the compiled-in path; a
 * variable set to an empty string counts as unset.
 */
#include "tests/testing/build_dirs.h"

#include <cstdlib>

namespace testing_support {

namespace {
std::string FromEnvironment(const char *name, const char *built) {
  const char *dir = std::getenv(name);
  return dir && *dir ? dir : built;
}
} // namespace

std::string SourceDir() {
  return FromEnvironment("TARMO_SOURCE_DIR", TARMO_SOURCE_DIR_PATH);
}
std::string BinaryDir() {
  return FromEnvironment("TARMO_BINARY_DIR", TARMO_BINARY_DIR_PATH);
}

} // namespace testing_support
